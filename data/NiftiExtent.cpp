#include "data/NiftiExtent.h"

#include "data/MetaImageExtent.h"
#include "data/NiftiStoredType.h"
#include "data/ReadableFile.h"

namespace {

using decoder::StoredType;

// The integer types of the NIfTI header's datatype field; None for the others.
StoredType IntegerTypeOf(int16_t datatype)
{
  switch (datatype) {
  case 2: return StoredType::UInt8;
  case 256: return StoredType::Int8;
  case 4: return StoredType::Int16;
  case 512: return StoredType::UInt16;
  case 8: return StoredType::Int32;
  case 768: return StoredType::UInt32;
  default: return StoredType::None;
  }
}

// How the file stores its header and voxels: its first field, the header's size, read in
// either byte order. False for a compressed file or one that cannot be read.
bool StoredByteOrder(const std::string& path, bool& bigEndian)
{
  std::string head;
  if (!readable::ReadHead(path, 4, head) || head.size() < 4)
    return false;
  const auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(head[i])); };
  const uint32_t little = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
  const uint32_t big = byte(3) | byte(2) << 8 | byte(1) << 16 | byte(0) << 24;
  bigEndian = little != 348 && little != 540;
  return little == 348 || little == 540 || big == 348 || big == 540;
}

}  // namespace

bool FindNiftiExtent(const itk::ImageIOBase& io, const std::string& path, decoder::VoxelExtent& extent)
{
  NiftiStorage storage;
  bool bigEndian = false;
  if (io.GetNumberOfDimensions() != 3 || io.GetNumberOfComponents() != 1 || !ReadNiftiStorage(path, storage) ||
      !storage.oneFile || !StoredByteOrder(path, bigEndian))
    return false;
  decoder::VoxelExtent found;
  found.bigEndian = bigEndian;
  found.type = StoredTypeOf(io.GetComponentType(), io.GetComponentSize());
  if (found.type == StoredType::None || found.type != IntegerTypeOf(storage.datatype))
    return false;
  found.count = io.GetImageSizeInPixels();
  found.offset = storage.dataOffset;
  const uint64_t bytes = found.count * decoder::StoredSize(found.type);
  if (!decoder::IdentifyFile(readable::NameToOpen(path), found.file) || found.file.size < found.offset ||
      found.file.size - found.offset < bytes)
    return false;
  extent = found;
  return true;
}
