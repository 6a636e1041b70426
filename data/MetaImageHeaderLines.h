#pragma once
// The "key = value" lines of a MetaImage header's text, read up to the line that sets
// ElementDataFile: that line ends every header, and the voxels, or the names of their files,
// follow it.
#include <cstdint>
#include <functional>
#include <string>

struct MetaImageHeaderLine {
  std::string key;    // without the blanks around it
  std::string value;  // the same
  uint64_t start = 0; // where the line starts in the text
  uint64_t next = 0;  // where what follows the line starts; 0 when the line does not end
};

// The text without the blanks (spaces, tabs, carriage returns) at its ends.
std::string TrimmedHeaderText(const std::string& text);

// Calls `visit` with each line of `head` that holds "=", before the one that sets
// ElementDataFile; true with that line in `dataLine`, false when the text holds none.
bool ReadMetaImageHeaderLines(const std::string& head, const std::function<void(const MetaImageHeaderLine&)>& visit,
                              MetaImageHeaderLine& dataLine);
