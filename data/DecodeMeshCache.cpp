#include "data/DecodeMeshCache.h"

#include "data/BinaryReader.h"
#include "data/LMesh.h"
#include "data/MappedVoxels.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace decoder {

int DecodeMeshCache(const std::string& path, DecodedRecord& record)
{
  std::string text;
  std::vector<float> millimetres;
  std::vector<int32_t> indices;
  if (!binary::ReadWholeFile(path, text) || !LMesh::ParseCacheText(text, millimetres, indices))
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
