#pragma once
// The decoder helper's reading of a label mesh's cache file: its points (in millimetres) and
// its triangles' vertex numbers go into the shared memory file one after the other, so that
// the program need not parse the text itself while it reads other files (see DecodeWire.h).
#include "data/DecodeWire.h"

#include <string>

namespace decoder {

// Parses the cache file at `path` into the record and the shared file; -1 when it holds no
// valid triangle mesh or the result cannot be handed over.
int DecodeMeshCache(const std::string& path, DecodedRecord& record);

}  // namespace decoder
