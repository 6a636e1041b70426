#include "data/DecodeMeshCache.h"

#include "data/LMesh.h"
#include "data/MappedVoxels.h"
#include "data/ReadableFile.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace decoder {

namespace {

constexpr uint64_t kReadPiece = uint64_t(1) << 20;

// The cache's text, read a piece at a time. The helper parses a cache before the program
// knows the bound its labels set, so a planted file could be far larger than any mesh: a
// cache is text, and a file of zeros (sparse, it costs its planter nothing) is refused at its
// first piece instead of being held whole.
bool ReadCacheText(const std::string& path, std::string& text)
{
  const readable::ReadableFile file = readable::Open(path);
  if (!file.IsOpen())
    return false;
  for (uint64_t at = 0; at < file.size;) {
    const size_t start = text.size();
    const size_t piece = size_t(std::min(kReadPiece, file.size - at));
    text.resize(start + piece);
    if (!readable::ReadAt(file.descriptor, text.data() + start, piece, at) ||
        std::memchr(text.data() + start, 0, piece))
      return false;
    at += piece;
  }
  return true;
}

}  // namespace

int DecodeMeshCache(const std::string& path, DecodedRecord& record)
{
  std::string text;
  std::vector<float> millimetres;
  std::vector<int32_t> indices;
  if (!ReadCacheText(path, text) || !LMesh::ParseCacheText(text, millimetres, indices))
    return -1;
  const size_t pointBytes = millimetres.size() * sizeof(float);
  const size_t indexBytes = indices.size() * sizeof(int32_t);
  record.fileBytes = text.size();
  record.meshPoints = millimetres.size() / 3;
  record.meshIndices = indices.size();
  record.sharedBytes = pointBytes + indexBytes;
  if (::ftruncate(kSharedFd, static_cast<off_t>(record.sharedBytes)) != 0)
    return -1;
  if (record.sharedBytes == 0)
    return 0;
  const MemoryMapping mapping = MemoryMapping::Map(kSharedFd, record.sharedBytes, false);
  if (!mapping.Data())
    return -1;
  std::memcpy(mapping.Data(), millimetres.data(), pointBytes);
  std::memcpy(static_cast<char*>(mapping.Data()) + pointBytes, indices.data(), indexBytes);
  return 0;
}

}  // namespace decoder
