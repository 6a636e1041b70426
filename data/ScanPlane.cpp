/*
 * Reads the two plane sizes of a scan from its header or, for the headerless raw formats, from the
 * file's size, without reading any voxels. ReadScanPlane opens the file once and lets
 * ClassifyScanPath pick the route by name and size. ReadPlane then hands the open reader, or the
 * path, to that route's header reader, which fills a LOCTVolume. Only sizeX and sizeZ are copied
 * out; routes whose sizes come only with decoding give false.
 */
#include "data/ScanPlane.h"

#include "data/BinaryReader.h"
#include "data/DeviceScanHeaders.h"
#include "data/LOCTVolume.h"
#include "data/MetaImageHeaderLines.h"
#include "data/NiftiStoredType.h"
#include "data/ScanRoute.h"

#include <algorithm>
#include <sstream>

namespace {

// Far beyond the header of any MetaImage file; its voxels (or their file's name) come after.
constexpr uint64_t kLongestMetaImageHeader = uint64_t(1) << 20;

// The number of axes and their sizes, as the header's lines before the one that names its
// data give them.
struct MetaImageSizes {
  int axes = 0;
  int64_t size[3] = {};
};

// Reads the first MiB, or the whole file when it is smaller, in one piece. Only the NDims and
// DimSize lines are taken; the line naming the data ends the header but is not used here.
bool ReadMetaImageSizes(binary::FileReader& in, MetaImageSizes& sizes)
{
  std::string head(size_t(std::min(in.Size(), kLongestMetaImageHeader)), '\0');
  if (!in.ReadBytes(head.data(), head.size()))
    return false;
  MetaImageHeaderLine dataLine;
  return ReadMetaImageHeaderLines(
      head,
      [&sizes](const MetaImageHeaderLine& line) {
        std::istringstream fields(line.value);
        if (line.key == "NDims")
          fields >> sizes.axes;
        else if (line.key == "DimSize")
          for (int64_t& size : sizes.size)
            fields >> size;
      },
      dataLine);
}

// Only a three-axis image is taken: its first size becomes sizeX and its third sizeZ, and the
// middle axis plays no part in the plane. The volume is written only when BoundedProduct, bounded
// by kMaxScanVoxels, gives a nonzero product.
bool MetaImagePlane(binary::FileReader& in, LOCTVolume& volume)
{
  MetaImageSizes sizes;
  if (!ReadMetaImageSizes(in, sizes) || sizes.axes != 3 ||
      binary::BoundedProduct({sizes.size[0], sizes.size[1], sizes.size[2]}, kMaxScanVoxels) == 0)
    return false;
  volume.sizeX = int(sizes.size[0]);
  volume.sizeZ = int(sizes.size[2]);
  return true;
}

// A NIfTI or Analyze header, read where the readers read it (also compressed).
bool NiftiPlane(const std::string& path, LOCTVolume& volume)
{
  NiftiStorage storage;
  if (!ReadNiftiStorage(path, storage) ||
      binary::BoundedProduct({storage.sizes[0], storage.sizes[1], storage.sizes[2]}, kMaxScanVoxels) == 0)
    return false;
  volume.sizeX = int(storage.sizes[0]);
  volume.sizeZ = int(storage.sizes[2]);
  return true;
}

// Topcon's data offset and Heidelberg's layout are filled and then dropped, since only the sizes
// in volume matter here.
bool ReadPlane(binary::FileReader& in, const std::string& path, ScanRoute route, LOCTVolume& volume)
{
  switch (route) {
  case ScanRoute::MetaImage: return MetaImagePlane(in, volume);
  case ScanRoute::NIfTI:
  case ScanRoute::Analyze: return NiftiPlane(path, volume);
  case ScanRoute::ZeissRaw: return devicescan::GetZeissGeometry(in.Size(), volume) == kScanOk;
  case ScanRoute::OptovueRaw: return devicescan::GetOptovueGeometry(in.Size(), volume) == kScanOk;
  case ScanRoute::TopconFds: {
    uint64_t dataOffset = 0;
    return devicescan::ReadTopconHeader(in, volume, dataOffset) == kScanOk;
  }
  case ScanRoute::HeidelbergVol: {
    devicescan::HeidelbergLayout layout;
    return devicescan::ReadHeidelbergHeader(in, volume, layout) == kScanOk;
  }
  default: return false;
  }
}

}  // namespace

bool ReadScanPlane(const std::string& path, ScanPlane& plane)
{
  binary::FileReader in;
  if (!devicescan::OpenScanFile(path, in))
    return false;
  LOCTVolume volume;
  if (!ReadPlane(in, path, ClassifyScanPath(path, in.Size()), volume))
    return false;
  plane.sizeX = volume.sizeX;
  plane.sizeZ = volume.sizeZ;
  return true;
}
