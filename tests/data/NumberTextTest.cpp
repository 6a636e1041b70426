/*
 * Tests the numtext helpers. ParseInt and ParseDouble are held to atoi and atof behaviour, and
 * Format and the Append helpers to C-locale digits even while a decimal-comma locale is active.
 * The token parsers must accept a text only when all of it is a number, and their acceptance and
 * bits must match std::from_chars over fixed and pseudo-random texts.
 */
#include "data/NumberText.h"
#include "fixtures/CommaLocale.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(NumberText, ParseIntFollowsAtoi)
{
  const struct { const char* text; int expected; } cases[] = {
    {"42", 42}, {"  -17", -17}, {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"", 0},
    {"\t\n 7", 7}, {"3.9", 3}, {"- 5", 0}, {"99999999999", 2147483647},
    {"-99999999999", -2147483647 - 1}, {"0x10", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numtext::ParseInt(c.text), c.expected);
  }
}

TEST(NumberText, ParseDoubleFollowsAtof)
{
  const struct { const char* text; double expected; } cases[] = {
    {"0.5", 0.5}, {"  -2.25e2", -225.0}, {"1e-3mm", 0.001}, {".5", 0.5}, {"5.", 5.0},
    {"abc", 0.0}, {"", 0.0}, {"0x1p3", 8.0}, {"1,5", 1.0}, {"+3", 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(numtext::ParseDouble(c.text), c.expected);
  }
  // Infinity, NaN and an overflowing exponent yield non-finite values rather than 0.
  EXPECT_TRUE(std::isinf(numtext::ParseDouble("inf")));
  EXPECT_TRUE(std::isnan(numtext::ParseDouble("nan")));
  EXPECT_TRUE(std::isinf(numtext::ParseDouble("1e999")));
}

TEST(NumberText, RoundTripIgnoresACommaLocale)
{
  const CommaLocale comma;
  // Without a decimal-comma locale this test would pass without proving anything, so it fails
  // instead.
  ASSERT_TRUE(comma.Active()) << "no locale with a decimal comma is installed";
  ASSERT_EQ(std::string(localeconv()->decimal_point), ",");

  EXPECT_EQ(numtext::Format("%f", 0.5), "0.500000");
  EXPECT_EQ(numtext::Format("%.3f %d %s", 0.0117188, 3, "mm"), "0.012 3 mm");
  // %g keeps six significant digits, so 1234567 becomes 1.23457e+06.
  EXPECT_EQ(numtext::Format("%g", 1234567.0), "1.23457e+06");
  EXPECT_DOUBLE_EQ(numtext::ParseDouble("0.0039"), 0.0039);
  const float value = 0.011718750f;
  // Nine significant digits are enough to bring any float back unchanged, so the round trip must
  // compare exactly equal.
  EXPECT_EQ(static_cast<float>(numtext::ParseDouble(numtext::Format("%.9g", value))), value);
  // The helpers leave the process's locale as they found it.
  EXPECT_EQ(std::string(localeconv()->decimal_point), ",");
}

TEST(NumberText, TokensParseWholeOrNotAtAll)
{
  const struct { const char* text; bool ok; float value; } floats[] = {
    {"0.5", true, 0.5f}, {"-2.25e2", true, -225.0f}, {"+3", true, 3.0f}, {".5", true, 0.5f},
    {"1.5abc", false, 0}, {"1,5", false, 0}, {"", false, 0}, {"+", false, 0}, {"+-1", false, 0},
    {"1e999", false, 0}};
  for (const auto& c : floats) {
    SCOPED_TRACE(c.text);
    float value = 0;
    EXPECT_EQ(numtext::ParseFloatToken(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  long long whole = 0;
  EXPECT_TRUE(numtext::ParseIntToken("-42", whole));
  EXPECT_EQ(whole, -42);
  EXPECT_FALSE(numtext::ParseIntToken("3.0", whole));
  // Twenty digits exceed the range of long long, so the token is refused.
  EXPECT_FALSE(numtext::ParseIntToken("99999999999999999999", whole));

  const CommaLocale comma;
  std::string out;
  numtext::AppendFixed(out, 0.0234375, 6);
  out += ' ';
  numtext::AppendFixed(out, -1.0, 6);
  out += ' ';
  numtext::AppendInt(out, -17);
  // Six places round 0.0234375 to 0.023438.
  EXPECT_EQ(out, "0.023438 -1.000000 -17") << "the same digits as printf(\"%f\") in the C locale";
}

// Tokens read the quick way for plain digits give the very float and integer the full
// conversion gives: the float nearest the text, also where the text lies next to a point
// halfway between two floats (the first four here), or where a double rounds to one.
TEST(NumberText, PlainTokensReadAsTheFullConversionReadsThem)
{
  std::vector<std::string> texts = {"8.48125410079956", "73.1943473815918", "19.7423677444458", "55.3439998626709",
                                    "0.000000", "-0.000000", "5.", "-.5", "007", "-12", "123456789012345",
                                    "1234567890123456", "0.1", "16777217", "16777217.000001", "-3.999999999999999",
                                    "999999999999999999", "9999999999999999999", "4.", "1.2.3", "--1", "1-"};
  // A fixed seed makes every run check the same texts.
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1664525u + 1013904223u;
    float spread = 0.0f;
    // Reinterpreting the generator's bits as a float spreads values over many exponents.
    // Infinities, NaNs and magnitudes of 1e9 or more are then skipped.
    std::memcpy(&spread, &state, sizeof spread);
    if (std::isfinite(spread) && std::fabs(spread) < 1e9f)
      texts.push_back(numtext::Format(i % 2 ? "%.6f" : "%.3f", static_cast<double>(spread)));
    texts.push_back(std::to_string(state % 1000000));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    float expected = 0.0f, value = 0.0f;
    const auto full = std::from_chars(text.data(), text.data() + text.size(), expected);
    // from_chars is the reference: a text is valid only if it is consumed to its end without
    // error.
    const bool whole = full.ec == std::errc() && full.ptr == text.data() + text.size();
    ASSERT_EQ(numtext::ParseFloatToken(text, value), whole);
    if (whole) {
      // A bitwise comparison also tells -0.0 from 0.0, which "-0.000000" exercises.
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
    }
    long long number = 0, expectedNumber = 0;
    const auto fullNumber = std::from_chars(text.data(), text.data() + text.size(), expectedNumber);
    // Integer parsing stops at a dot, so texts such as "5." or "0.1" must be refused as integer
    // tokens.
    const bool wholeNumber = fullNumber.ec == std::errc() && fullNumber.ptr == text.data() + text.size();
    ASSERT_EQ(numtext::ParseIntToken(text, number), wholeNumber);
    if (wholeNumber) {
      ASSERT_EQ(number, expectedNumber);
    }
  }
}

TEST(NumberText, FormatsLongTexts)
{
  const std::string long_text(5000, 'x');
  // The 5000-character output must come back whole, and an empty result must stay empty.
  EXPECT_EQ(numtext::Format("%s%d", long_text.c_str(), 1), long_text + "1");
  EXPECT_EQ(numtext::Format("%s", ""), "");
}

}  // namespace
