// Parsing a mesh cache file's text (ASCII VTK polydata, legacy format 3.0): apart from the
// rest of LMesh, so that the decoder helper that parses it ahead links nothing else.
#include "data/LMesh.h"

#include "data/NumberText.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks the file's text line by line, or token by token across lines.
class VtkText {
public:
  explicit VtkText(std::string_view text) : m_Text(text) {}

  bool NextLine(std::string_view& line)
  {
    if (m_Pos >= m_Text.size())
      return false;
    const size_t end = m_Text.find('\n', m_Pos);
    const size_t stop = end == std::string_view::npos ? m_Text.size() : end;
    line = m_Text.substr(m_Pos, stop - m_Pos);
    m_Pos = stop == m_Text.size() ? stop : stop + 1;
    return true;
  }

  bool NextToken(std::string_view& token)
  {
    while (m_Pos < m_Text.size() && IsSeparator(m_Text[m_Pos]))
      ++m_Pos;
    const size_t begin = m_Pos;
    while (m_Pos < m_Text.size() && !IsSeparator(m_Text[m_Pos]))
      ++m_Pos;
    token = m_Text.substr(begin, m_Pos - begin);
    return !token.empty();
  }

  void SkipRestOfLine()
  {
    const size_t end = m_Text.find('\n', m_Pos);
    m_Pos = end == std::string_view::npos ? m_Text.size() : end + 1;
  }

  size_t Remaining() const { return m_Text.size() - m_Pos; }

private:
  std::string_view m_Text;
  size_t m_Pos = 0;
};

// The second blank-separated token of a section line as a count; -1 when there is none.
long long SectionCount(std::string_view line)
{
  VtkText words(line);
  std::string_view keyword, count;
  long long value = -1;
  if (!words.NextToken(keyword) || !words.NextToken(count) || !numtext::ParseIntToken(count, value))
    return -1;
  return value;
}

// A count is plausible only when its numbers, one character and a separator each, fit
// into what is left of the file; checked before anything is allocated.
bool FitsInFile(long long count, int numbersEach, size_t remaining)
{
  return count >= 0 && static_cast<uint64_t>(count) <= (remaining / 2 + 1) / static_cast<uint64_t>(numbersEach);
}

bool ReadPoints(VtkText& text, long long count, std::vector<float>& millimetres)
{
  if (!FitsInFile(count, 3, text.Remaining()) || count > INT32_MAX)
    return false;  // vertex numbers are 32-bit
  millimetres.resize(3 * static_cast<size_t>(count));
  for (float& value : millimetres) {
    std::string_view token;
    if (!text.NextToken(token) || !numtext::ParseFloatToken(token, value) || !std::isfinite(value))
      return false;
  }
  if (count > 0)
    text.SkipRestOfLine();  // the last point's line; without points the next line is a section's
  return true;
}

bool ReadTriangles(VtkText& text, long long count, size_t vertexCount, std::vector<int32_t>& indices)
{
  if (!FitsInFile(count, 4, text.Remaining()))
    return false;
  indices.resize(3 * static_cast<size_t>(count));
  for (size_t t = 0; t < static_cast<size_t>(count); ++t) {
    std::string_view token;
    long long value = 0;
    if (!text.NextToken(token) || !numtext::ParseIntToken(token, value) || value != 3)
      return false;  // only triangles
    for (size_t c = 0; c < 3; ++c) {
      if (!text.NextToken(token) || !numtext::ParseIntToken(token, value) || value < 0 ||
          static_cast<uint64_t>(value) >= vertexCount)
        return false;
      indices[3 * t + c] = static_cast<int32_t>(value);
    }
  }
  return true;
}

}  // namespace

bool LMesh::ParseCacheText(std::string_view contents, std::vector<float>& millimetres, std::vector<int32_t>& indices)
{
  VtkText text(contents);
  bool havePoints = false;
  std::string_view line;
  while (text.NextLine(line)) {
    if (line.find("POINTS") != std::string_view::npos) {
      if (!ReadPoints(text, SectionCount(line), millimetres))
        return false;
      havePoints = true;
    } else if (line.find("POLYGONS") != std::string_view::npos) {
      return havePoints && ReadTriangles(text, SectionCount(line), millimetres.size() / 3, indices);
    }
  }
  return false;  // no triangles section: not a mesh
}

