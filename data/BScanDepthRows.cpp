#include "data/BScanDepthRows.h"

#include "data/XmlFile.h"

namespace {

constexpr std::string_view kBScanTag = "<bscan";
constexpr std::string_view kBScanEnd = "</bscan>";
constexpr std::string_view kYOpen = "<y>";
constexpr std::string_view kYClose = "</y>";
// Nine digits at most: every such number is the same int however it is read.
constexpr size_t kMaxDigits = 9;

// The characters the XML parser takes into an element name.
bool IsNameChar(char c)
{
  const auto u = static_cast<unsigned char>(c);
  return u >= 128 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == ':' ||
         c == '_' || c == '.' || c == '-';
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the text at `at` begins with `what`: compared in line, as a call to the C library per
// tag costs more than the tag's few characters.
inline bool StartsWith(const char* at, const char* end, std::string_view what)
{
  if (size_t(end - at) < what.size())
    return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (at[i] != what[i])
      return false;
  return true;
}

// Reads the plain content of a B-scan whose "<bscan>" ends just before `at`: its depths are
// appended and the position just after its "</bscan>" is returned; 0 (depths as they were)
// when the content is anything else.
size_t ReadPlainBScan(std::string_view text, size_t at, std::vector<int32_t>& depths)
{
  const size_t before = depths.size();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + at;
  for (;;) {
    while (p < end && IsBlank(*p))
      ++p;
    if (depths.size() > before && StartsWith(p, end, kBScanEnd))
      return size_t(p - begin) + kBScanEnd.size();
    if (!StartsWith(p, end, kYOpen))
      break;
    p += kYOpen.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    int64_t value = 0;
    size_t digits = 0;
    for (; p < end && *p >= '0' && *p <= '9' && digits <= kMaxDigits; ++p, ++digits)
      value = value * 10 + (*p - '0');
    if (digits == 0 || digits > kMaxDigits || !StartsWith(p, end, kYClose))
      break;
    p += kYClose.size();
    depths.push_back(static_cast<int32_t>(negative ? -value : value));
  }
  depths.resize(before);
  return 0;
}

// Every element of the tree in document order.
template <typename Visit>
void VisitElements(const tinyxml2::XMLNode& node, Visit& visit)
{
  for (const tinyxml2::XMLElement* e = node.FirstChildElement(); e; e = e->NextSiblingElement()) {
    visit(*e);
    VisitElements(*e, visit);
  }
}

}  // namespace

std::string BScanDepthRows::TakeRows(std::string_view text)
{
  Clear();
  std::string compact;
  size_t copied = 0;
  for (size_t tag = text.find(kBScanTag); tag != std::string_view::npos; tag = text.find(kBScanTag, tag + 1)) {
    const size_t afterName = tag + kBScanTag.size();
    if (afterName < text.size() && IsNameChar(text[afterName]))
      continue;  // another element whose name begins the same way
    Taken bscan;
    if (afterName < text.size() && text[afterName] == '>') {
      bscan.first = m_Depths.size();
      if (const size_t end = ReadPlainBScan(text, afterName + 1, m_Depths)) {
        bscan.taken = true;
        bscan.count = m_Depths.size() - bscan.first;
        if (compact.empty())
          compact.reserve(text.size() / 8);
        compact.append(text.substr(copied, tag - copied));
        compact.append("<bscan/>");
        copied = end;
        tag = end - 1;
      }
    }
    m_BScans.push_back(bscan);
  }
  compact.append(text.substr(copied));
  return compact;
}

bool BScanDepthRows::Bind(const tinyxml2::XMLDocument& document)
{
  m_Elements.clear();
  size_t next = 0;
  bool matches = true;
  auto visit = [&](const tinyxml2::XMLElement& element) {
    if (std::string_view(element.Name()) != "bscan")
      return;
    if (next >= m_BScans.size()) {
      matches = false;
      return;
    }
    if (m_BScans[next].taken)
      m_Elements.emplace(&element, next);
    ++next;
  };
  VisitElements(document, visit);
  if (matches && next == m_BScans.size())
    return true;
  Clear();
  return false;
}

BScanDepthRows::Row BScanDepthRows::RowOf(const tinyxml2::XMLElement* bscan) const
{
  const auto found = m_Elements.find(bscan);
  if (found == m_Elements.end())
    return {};
  const Taken& taken = m_BScans[found->second];
  return {m_Depths.data() + taken.first, taken.count};
}

void BScanDepthRows::Clear()
{
  m_Depths.clear();
  m_BScans.clear();
  m_Elements.clear();
}

int LoadTakingDepthRows(tinyxml2::XMLDocument& document, const std::string& path, BScanDepthRows& rows,
                        uint64_t largest)
{
  try {
    std::string compact;
    {
      std::string text;
      // A file that cannot be read is refused here, with why; only what the parse makes of
      // its text is left to the plain load below.
      if (const int read = xmlfile::ReadText(path, largest, text); read != 0)
        return read;
      compact = rows.TakeRows(text);
    }
    if (!compact.empty() && document.Parse(compact.data(), compact.size()) == tinyxml2::XML_SUCCESS &&
        rows.Bind(document))
      return 0;
  } catch (const std::bad_alloc&) {
  }
  // Whatever went wrong, the plain load reads the file again and says why it fails, in the
  // words it always used.
  rows.Clear();
  document.Clear();
  return xmlfile::Load(document, path, largest);
}
