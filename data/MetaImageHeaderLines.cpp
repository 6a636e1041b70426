/*
 * Splits header text at each newline, keeps only lines that hold "=", trims the key and the value
 * around the first "=", and passes each such line to the visitor. Reading stops at the
 * ElementDataFile line. Lines without "=" are skipped.
 */
#include "data/MetaImageHeaderLines.h"

std::string TrimmedHeaderText(const std::string& text)
{
  const char* blanks = " \t\r";
  const size_t first = text.find_first_not_of(blanks);
  // Once a non-blank character exists, find_last_not_of also finds one, so "  a\t" yields "a".
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

bool ReadMetaImageHeaderLines(const std::string& head, const std::function<void(const MetaImageHeaderLine&)>& visit,
                              MetaImageHeaderLine& dataLine)
{
  for (size_t start = 0; start < head.size();) {
    const size_t end = head.find('\n', start);
    const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      MetaImageHeaderLine found;
      found.key = TrimmedHeaderText(line.substr(0, equals));
      found.value = TrimmedHeaderText(line.substr(equals + 1));
      found.start = start;
      found.next = end == std::string::npos ? 0 : end + 1;
      // That line is stored, not visited, and reading ends there, so whatever follows it, such as
      // voxel bytes, is never scanned as text.
      if (found.key == "ElementDataFile") {
        dataLine = std::move(found);
        return true;
      }
      visit(found);
    }
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return false;
}
