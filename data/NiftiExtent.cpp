#include "data/NiftiExtent.h"

#include "data/MetaImageExtent.h"
#include "data/NiftiStoredType.h"
#include "data/ReadableFile.h"

#include <cmath>

namespace {

using decoder::StoredType;

// The types of the header's datatype field read here; None for the others.
StoredType StoredTypeOfDatatype(int16_t datatype)
{
  switch (datatype) {
  case 2: return StoredType::UInt8;
  case 256: return StoredType::Int8;
  case 4: return StoredType::Int16;
  case 512: return StoredType::UInt16;
  case 8: return StoredType::Int32;
  case 768: return StoredType::UInt32;
  case 16: return StoredType::Float32;
  case 64: return StoredType::Float64;
  default: return StoredType::None;
  }
}

// Whether the open file begins as gzip data do.
bool Gzipped(const FileDescriptor& file)
{
  unsigned char magic[2] = {0, 0};
  return readable::ReadAt(file, magic, sizeof magic, 0) && magic[0] == 0x1f && magic[1] == 0x8b;
}

// How the file stores its header and voxels: its first field, the header's size, read in
// either byte order from the content (inflated when the file is compressed). False when it
// cannot be read.
bool StoredByteOrder(const std::string& path, bool& bigEndian, bool& compressed)
{
  const readable::GzipStream stream = readable::OpenGzip(path);
  unsigned char head[4] = {0, 0, 0, 0};
  if (!stream || gzread(stream.get(), head, sizeof head) != int(sizeof head))
    return false;
  compressed = gzdirect(stream.get()) == 0;
  const uint32_t little = head[0] | head[1] << 8 | head[2] << 16 | uint32_t(head[3]) << 24;
  const uint32_t big = head[3] | head[2] << 8 | head[1] << 16 | uint32_t(head[0]) << 24;
  bigEndian = little != 348 && little != 540;
  return little == 348 || little == 540 || big == 348 || big == 540;
}

}  // namespace

bool FindNiftiExtent(const itk::ImageIOBase& io, const std::string& path, const FileDescriptor* dataBeside,
                     decoder::VoxelExtent& extent)
{
  NiftiStorage storage;
  bool bigEndian = false;
  bool compressed = false;
  if (io.GetNumberOfDimensions() != 3 || io.GetNumberOfComponents() != 1 || !ReadNiftiStorage(path, storage) ||
      storage.oneFile == (dataBeside != nullptr) || !StoredByteOrder(path, bigEndian, compressed))
    return false;
  decoder::VoxelExtent found;
  found.bigEndian = bigEndian;
  found.type = StoredTypeOfDatatype(storage.datatype);
  // The toolkit reports the stored type unless it scales the values; then 32-bit floating
  // point, which holds every value of the types scaled here exactly before the scale.
  const StoredType reported = StoredTypeOf(io.GetComponentType(), io.GetComponentSize());
  found.scaled = !storage.Unscaled();
  const bool scalable = found.type == StoredType::UInt8 || found.type == StoredType::Int8 ||
                        found.type == StoredType::UInt16 || found.type == StoredType::Int16 ||
                        found.type == StoredType::Float32;
  if (found.scaled) {
    found.scaleSlope = storage.scaleSlope;
    found.scaleIntercept = storage.scaleIntercept;
    if (!storage.nifti || !scalable || reported != StoredType::Float32 || !std::isfinite(storage.scaleSlope) ||
        storage.scaleSlope == 0.0 || !std::isfinite(storage.scaleIntercept))
      return false;
  } else if (found.type == StoredType::None || found.type != reported) {
    return false;
  }
  found.count = io.GetImageSizeInPixels();
  found.offset = storage.dataOffset;
  if (dataBeside)
    compressed = Gzipped(*dataBeside);
  found.compressed = compressed;
  const uint64_t bytes = found.count * decoder::StoredSize(found.type);
  // Compressed content was measured with the header.
  if (!compressed) {
    const bool identified = dataBeside ? decoder::IdentifyOpenFile(*dataBeside, found.file)
                                       : decoder::IdentifyFile(readable::NameToOpen(path), found.file);
    if (!identified || found.file.size < found.offset || found.file.size - found.offset < bytes)
      return false;
  }
  extent = found;
  return true;
}

bool NiftiDataCompressed(const std::string& path, const FileDescriptor* dataBeside)
{
  if (dataBeside)
    return Gzipped(*dataBeside);
  const readable::ReadableFile file = readable::Open(path);
  return !file.IsOpen() || Gzipped(file.descriptor);
}
