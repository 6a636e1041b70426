#include "data/NumberText.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace numtext {
namespace {

locale_t CLocale()
{
  // Created once and kept for the life of the process.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Switches this thread to the "C" locale for the guard's lifetime.
class ScopedCLocale {
public:
  ScopedCLocale() : m_Previous(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(m_Previous); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
  locale_t m_Previous;
};

}  // namespace

int ParseInt(std::string_view text)
{
  const std::string copy(text);  // strtol needs a terminated string
  const long value = strtol_l(copy.c_str(), nullptr, 10, CLocale());
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

double ParseDouble(std::string_view text)
{
  const std::string copy(text);
  return strtod_l(copy.c_str(), nullptr, CLocale());
}

bool ParseLeadingInt(std::string_view text, long long& value)
{
  const std::string copy(text);
  char* end = nullptr;
  value = strtoll_l(copy.c_str(), &end, 10, CLocale());
  return end != copy.c_str();
}

bool ParseLeadingDouble(std::string_view text, double& value)
{
  const std::string copy(text);
  char* end = nullptr;
  value = strtod_l(copy.c_str(), &end, CLocale());
  return end != copy.c_str();
}

std::string Format(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::string out = FormatList(format, args);
  va_end(args);
  return out;
}

std::string FormatList(const char* format, va_list args)
{
  const ScopedCLocale inC;
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string out;
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    out.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(again);
  return out;
}

namespace {

std::string_view WithoutPlus(std::string_view token)
{
  if (token.size() > 1 && token[0] == '+' && token[1] != '-')
    token.remove_prefix(1);
  return token;
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals)
{
  // Room for the 309 integer digits of the largest double, sign, point and the decimals.
  char buffer[330 + 32];
  const int places = decimals < 0 ? 0 : decimals > 32 ? 32 : decimals;
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  out.append(buffer, result.ptr);
}

void AppendInt(std::string& out, long long value)
{
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

namespace {

// Powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Most numbers in bulk text (a mesh cache, say) are plain: digits, with a point between
// digits, and a sign at most. Such a token of up to 15 digits is a whole number a double
// holds exactly, divided by an exact power of ten: one rounding to a double and one to a
// float, which gives the float nearest the text's value, as from_chars does, unless the
// double falls exactly halfway between two floats (only then can the first rounding decide
// the second). False for every other token, and that one.
bool ParsePlainFloat(std::string_view token, float& value)
{
  const bool negative = !token.empty() && token[0] == '-';
  uint64_t whole = 0;
  int digits = 0;
  int decimals = -1;  // none before a point
  for (size_t i = negative ? 1 : 0; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '.' && decimals < 0 && digits > 0) {
      decimals = 0;
      continue;
    }
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (digit > 9 || ++digits > 15)
      return false;
    whole = whole * 10 + digit;
    decimals += decimals >= 0 ? 1 : 0;
  }
  if (digits == 0 || decimals == 0)
    return false;
  const double exact = static_cast<double>(whole) / kExactPowersOfTen[decimals < 0 ? 0 : decimals];
  // Halfway: the 29 bits a float does not keep are exactly one half of its last place. Every
  // value here but 0 lies between 1e-15 and 1e15, where a float is normal.
  uint64_t bits = 0;
  std::memcpy(&bits, &exact, sizeof bits);
  constexpr uint64_t kDropped = (uint64_t(1) << 29) - 1;
  if ((bits & kDropped) == (uint64_t(1) << 28))
    return false;
  const float rounded = static_cast<float>(exact);
  value = negative ? -rounded : rounded;
  return true;
}

// Up to 18 digits alone: a value a long long holds.
bool ParsePlainInt(std::string_view token, long long& value)
{
  if (token.empty() || token.size() > 18)
    return false;
  long long whole = 0;
  for (const char c : token) {
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (digit > 9)
      return false;
    whole = whole * 10 + digit;
  }
  value = whole;
  return true;
}

}  // namespace

bool ParseFloatToken(std::string_view token, float& value)
{
  if (ParsePlainFloat(token, value))
    return true;
  token = WithoutPlus(token);
  const char* end = token.data() + token.size();
  const auto result = std::from_chars(token.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseIntToken(std::string_view token, long long& value)
{
  if (ParsePlainInt(token, value))
    return true;
  token = WithoutPlus(token);
  const char* end = token.data() + token.size();
  const auto result = std::from_chars(token.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace numtext
