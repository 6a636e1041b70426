#include "data/DecodeVolume.h"

#include "data/DataFileFolder.h"
#include "data/ItkVolumeExtent.h"
#include "data/MappedVoxels.h"
#include "data/ReadableFile.h"
#include "data/ScanRoute.h"
#include "data/ToolkitInput.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace decoder {

namespace {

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

// The voxels of the stretch put into the shared file: inflated from a compressed stream, or,
// for labels, read with only the voxels that are not 0 written, so that the shared file holds
// only the pages that have any (the others stay holes, which read as 0).
bool ReadIntoShared(readable::ReadableFile file, const std::string& path, DecodedRecord& record)
{
  const uint64_t bytes = record.extent.count * sizeof(uint16_t);
  if (::ftruncate(kSharedFd, static_cast<off_t>(bytes)) != 0)
    return false;
  errno = 0;
  const MemoryMapping mapping = MemoryMapping::Map(kSharedFd, bytes, false);
  // Room the helper may not take ends as any allocation beyond its limit does.
  if (!mapping.Data() && errno == ENOMEM)
    throw std::bad_alloc();
  if (!mapping.Data())
    return false;
  auto* voxels = static_cast<uint16_t*>(mapping.Data());
  const bool compressed = record.extent.compressed != 0;
  if (compressed ? !InflateVoxelExtent(std::move(file), path, record.extent, voxels)
                 : !ReadVoxelExtent(std::move(file), path, record.extent, voxels, VoxelWrites::NonZero))
    return false;
  record.sharedBytes = bytes;
  record.sparse = compressed ? 0 : 1;
  record.extent = VoxelExtent();
  return true;
}

// A MetaImage, NIfTI or Analyze volume whose voxels lie as one stretch of one data file: its
// header in the record and the stretch for the program to read (read here into the shared
// file, when the file is compressed or holds labels). kNoVoxelExtent for every other file.
int DescribeStretch(const std::string& path, VoxelUse use, DecodedRecord& record, std::string& dataPath)
{
  const ScanRoute route = RouteOfFile(path);
  if (route != ScanRoute::MetaImage && route != ScanRoute::NIfTI && route != ScanRoute::Analyze)
    return kNoVoxelExtent;
  LOCTVolume header;
  readable::ReadableFile dataFile;
  const int described =
      DescribeVoxelExtent(path, header, record.extent, dataPath, dataFile, ToolkitVolumeFormat(route));
  if (described != kScanOk)
    return described;
  RecordFields(header, record);
  if (!record.extent.compressed && use == VoxelUse::Scan) {
    record.dataPathBytes = static_cast<uint32_t>(dataPath.size());
    return kScanOk;
  }
  // Read here, the voxels come in the shared file: the record names no data file.
  const std::string readPath = dataPath.empty() ? path : DataFilePath(path, dataPath);
  dataPath.clear();
  return ReadIntoShared(std::move(dataFile), readPath, record) ? kScanOk : kScanOpenFailed;
}

}  // namespace

int DecodeVolume(const std::string& path, VoxelUse use, DecodedRecord& record, std::string& dataPath,
                 VolumeReader read)
{
  // Names the toolkit needs go into the folder the program made for them and removes.
  ToolkitInput::UseHandedFolder(kFolderFd);
  if (const int described = DescribeStretch(path, use, record, dataPath); described != kNoVoxelExtent)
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
  const ScanFormat format = ToolkitVolumeFormat(RouteOfFile(path));
  return format == FormatNA ? UnsupportedScan() : volume.ReadItkVolume(path, format);
}

}  // namespace decoder
