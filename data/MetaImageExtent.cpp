#include "data/MetaImageExtent.h"

#include "data/MetaImageHeaderLines.h"
#include "data/ReadableFile.h"

#include <strings.h>
#include <metaImage.h>

namespace {

using decoder::StoredType;

// The longest header searched for the line that ends it.
constexpr size_t kLongestHeader = size_t(1) << 20;

// The spellings of "LOCAL" the toolkit takes for data in the header file itself.
bool NamesHeaderItself(const std::string& name)
{
  return name == "LOCAL" || name == "Local" || name == "local";
}

// Names the toolkit reads as something other than one data file.
bool NamesOtherLayout(const std::string& name)
{
  return name.empty() || ::strcasecmp(name.c_str(), "local") == 0 || name.rfind("LIST", 0) == 0 ||
         name.find('%') != std::string::npos || TrimmedHeaderText(name) != name;
}

}  // namespace

decoder::StoredType StoredTypeOf(itk::IOComponentEnum component, size_t size)
{
  using Component = itk::IOComponentEnum;
  switch (component) {
  case Component::UCHAR: return StoredType::UInt8;
  case Component::CHAR: return StoredType::Int8;
  case Component::USHORT: return StoredType::UInt16;
  case Component::SHORT: return StoredType::Int16;
  case Component::UINT:
  case Component::ULONG:
  case Component::ULONGLONG: return size == 4 ? StoredType::UInt32 : size == 8 ? StoredType::UInt64 : StoredType::None;
  case Component::INT:
  case Component::LONG:
  case Component::LONGLONG: return size == 4 ? StoredType::Int32 : size == 8 ? StoredType::Int64 : StoredType::None;
  case Component::FLOAT: return size == 4 ? StoredType::Float32 : StoredType::None;
  case Component::DOUBLE: return size == 8 ? StoredType::Float64 : StoredType::None;
  default: return StoredType::None;
  }
}

MetaImageHeaderEnd FindMetaImageHeaderEnd(const std::string& headerPath)
{
  std::string head;
  if (!readable::ReadHead(headerPath, kLongestHeader, head))
    return {};
  MetaImageHeaderLine dataLine;
  if (!ReadMetaImageHeaderLines(head, [](const MetaImageHeaderLine&) {}, dataLine))
    return {};
  return {true, dataLine.start, dataLine.next};  // without a line end no data follow
}

bool FindMetaImageExtent(itk::MetaImageIO& io, const std::string& headerPath, const MetaImageData& data,
                         decoder::VoxelExtent& extent, std::string& dataName)
{
  const MetaImage& meta = *io.GetMetaImagePointer();
  const StoredType type = StoredTypeOf(io.GetComponentType(), io.GetComponentSize());
  if (io.GetNumberOfDimensions() != 3 || io.GetNumberOfComponents() != 1 ||
      io.GetFileType() != itk::IOFileEnum::Binary || type == StoredType::None)
    return false;
  decoder::VoxelExtent found;
  found.type = type;
  found.count = io.GetImageSizeInPixels();
  // The toolkit's own byte order field stays unset for MetaImage: MetaIO swaps by its own.
  found.bigEndian = meta.BinaryDataByteOrderMSB();
  // Compressed data begin where the data would begin stored; the content holds nothing
  // before the voxels. Skipped bytes before compressed data are left to the toolkit.
  found.compressed = meta.CompressedData();
  if (found.compressed && meta.HeaderSize() != 0)
    return false;
  const uint64_t bytes = found.count * decoder::StoredSize(type);
  const std::string name = meta.ElementDataFileName();
  uint64_t start = 0;
  if (NamesHeaderItself(name)) {
    // Data that do not fill the rest of the header file exactly are left to the toolkit,
    // which finds their start by its own reading of the header.
    start = FindMetaImageHeaderEnd(headerPath).dataStart;
    if (meta.HeaderSize() != 0 || start == 0 ||
        !decoder::IdentifyFile(readable::NameToOpen(headerPath), found.file) ||
        !(found.compressed || found.file.size == start + bytes))
      return false;
  } else {
    // A header size of -1 places the data at the end of the file, which is for the toolkit.
    if (NamesOtherLayout(name) || meta.HeaderSize() < 0 || data.files.size() != 1)
      return false;
    start = uint64_t(meta.HeaderSize());
    if (!decoder::IdentifyOpenFile(data.files.front(), found.file) ||
        !(found.compressed || (found.file.size >= start && found.file.size - start >= bytes)))
      return false;
  }
  (found.compressed ? found.streamStart : found.offset) = start;
  extent = found;
  dataName = NamesHeaderItself(name) ? std::string() : name;
  return true;
}
