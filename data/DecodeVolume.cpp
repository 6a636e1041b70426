#include "data/DecodeVolume.h"

#include "data/DataFileFolder.h"
#include "data/ItkVolumeExtent.h"
#include "data/MappedVoxels.h"
#include "data/ReadableFile.h"
#include "data/ScanRoute.h"
#include "data/ToolkitInput.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace decoder {

namespace {

// The route LOCTVolume::ReadScanFile takes for the file.
ScanRoute RouteOf(const std::string& path)
{
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(readable::NameToOpen(path), error);
  return ClassifyScanPath(path, error ? 0 : uint64_t(size));
}

// Puts `bytes` bytes into the shared file, unless the reader decoded into it already.
bool Share(const void* data, size_t bytes)
{
  if (::ftruncate(kSharedFd, static_cast<off_t>(bytes)) != 0)
    return false;
  const MemoryMapping mapping = MemoryMapping::Map(kSharedFd, bytes, false);
  if (bytes > 0 && !mapping.Data())
    return false;
  if (bytes > 0)
    std::memcpy(mapping.Data(), data, bytes);
  return true;
}

// The volume's fields and its image's geometry.
void RecordFields(const LOCTVolume& volume, DecodedRecord& record)
{
  record.size[0] = volume.sizeX;
  record.size[1] = volume.sizeY;
  record.size[2] = volume.sizeZ;
  record.format = volume.format;
  record.spacing[0] = volume.spacingX;
  record.spacing[1] = volume.spacingY;
  record.spacing[2] = volume.spacingZ;
  record.bytesPerVoxel = volume.bytesPerVoxel;
  record.laterality = volume.laterality;
  record.centerType = volume.centerType;
  const LOCTVolume::ImageType& image = *volume.image;
  for (unsigned i = 0; i < 3; ++i) {
    record.imageSpacing[i] = image.GetSpacing()[i];
    record.origin[i] = image.GetOrigin()[i];
    for (unsigned j = 0; j < 3; ++j)
      record.direction[3 * i + j] = image.GetDirection()(i, j);
  }
}

bool ShareVolume(const LOCTVolume& volume, DecodedRecord& record)
{
  RecordFields(volume, record);
  const LOCTVolume::ImageType& image = *volume.image;
  record.sharedBytes = volume.VoxelCount() * sizeof(unsigned short);
  const auto* voxels = dynamic_cast<const MappedVoxels*>(image.GetPixelContainer());
  return (voxels && voxels->IsMapped() && voxels->Size() == volume.VoxelCount()) ||
         Share(volume.Voxels(), record.sharedBytes);
}

// The voxels of a stretch in a compressed stream's content, inflated into the shared file.
bool InflateIntoShared(readable::ReadableFile file, const std::string& path, DecodedRecord& record)
{
  const uint64_t bytes = record.extent.count * sizeof(uint16_t);
  if (::ftruncate(kSharedFd, static_cast<off_t>(bytes)) != 0)
    return false;
  const MemoryMapping mapping = MemoryMapping::Map(kSharedFd, bytes, false);
  if (!mapping.Data() || !InflateVoxelExtent(std::move(file), path, record.extent, static_cast<uint16_t*>(mapping.Data())))
    return false;
  record.sharedBytes = bytes;
  record.extent = VoxelExtent();
  return true;
}

// A MetaImage, NIfTI or Analyze volume whose voxels lie as one stretch of one data file: its header in
// the record and the stretch for the program to read (inflated into the shared file here,
// when the file is compressed). kNoVoxelExtent for every other file.
int DescribeStretch(const std::string& path, DecodedRecord& record, std::string& dataPath)
{
  const ScanRoute route = RouteOf(path);
  if (route != ScanRoute::MetaImage && route != ScanRoute::NIfTI && route != ScanRoute::Analyze)
    return kNoVoxelExtent;
  LOCTVolume header;
  readable::ReadableFile dataFile;
  const int described =
      DescribeVoxelExtent(path, header, record.extent, dataPath, dataFile, ToolkitVolumeFormat(route));
  if (described != kScanOk)
    return described;
  RecordFields(header, record);
  if (!record.extent.compressed) {
    record.dataPathBytes = static_cast<uint32_t>(dataPath.size());
    return kScanOk;
  }
  // Inflated here, the voxels come in the shared file: the record names no data file.
  const std::string inflatedPath = dataPath.empty() ? path : DataFilePath(path, dataPath);
  dataPath.clear();
  return InflateIntoShared(std::move(dataFile), inflatedPath, record) ? kScanOk : kScanOpenFailed;
}

}  // namespace

int DecodeVolume(const std::string& path, DecodedRecord& record, std::string& dataPath, VolumeReader read)
{
  // Names the toolkit needs go into the folder the program made for them and removes.
  ToolkitInput::UseHandedFolder(kFolderFd);
  if (const int described = DescribeStretch(path, record, dataPath); described != kNoVoxelExtent)
    return described;
  MappedVoxels::ServeEveryImage();
  MappedVoxels::PlaceNextBufferIn(kSharedFd);
  LOCTVolume volume;
  const int result = read(volume, path);
  if (result != kScanOk)
    return result;
  return ShareVolume(volume, record) ? kScanOk : kScanOpenFailed;
}

int ReadToolkitVolume(LOCTVolume& volume, const std::string& path)
{
  const ScanFormat format = ToolkitVolumeFormat(RouteOf(path));
  return format == FormatNA ? UnsupportedScan() : volume.ReadItkVolume(path, format);
}

}  // namespace decoder
