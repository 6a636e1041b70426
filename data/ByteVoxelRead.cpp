/*
 * Reads a 3-D, one-component byte image through an ITK ImageIO into a 16-bit voxel image, widening
 * each byte to an unsigned short. ImageWithoutVoxels takes only the file's geometry, and
 * ReadBytesWidened allocates the buffer. ReadInSlabs then reads a run of whole slices at a time,
 * and each slab is widened into the buffer at its voxel offset. HoldsPlainBytes tells whether an
 * IO fits this path.
 */
#include "data/ByteVoxelRead.h"

#include <algorithm>
#include <vector>

#include <itkImageFileReader.h>

namespace {

// About 4 MiB of bytes per slab: small enough to stay in cache while it is widened.
constexpr size_t kSlabBytes = size_t(4) << 20;

}  // namespace

bool HoldsPlainBytes(const itk::ImageIOBase& io)
{
  return io.GetComponentType() == itk::IOComponentEnum::UCHAR && io.GetNumberOfComponents() == 1 &&
         io.GetNumberOfDimensions() == 3;
}

void WidenBytes(const unsigned char* bytes, size_t count, unsigned short* voxels)
{
  for (size_t i = 0; i < count; ++i)
    voxels[i] = bytes[i];
}

LOCTVolume::ImageType::Pointer ImageWithoutVoxels(itk::ImageIOBase* io, const std::string& path)
{
  using ImageType = LOCTVolume::ImageType;
  auto reader = itk::ImageFileReader<ImageType>::New();
  reader->SetImageIO(io);
  reader->SetFileName(path);
  // Only the header is read here, so the reader's output holds no voxels; its geometry is copied
  // onto a fresh image whose buffer the caller allocates.
  reader->UpdateOutputInformation();
  const ImageType& information = *reader->GetOutput();
  ImageType::Pointer image = ImageType::New();
  image->CopyInformation(&information);
  image->SetRegions(information.GetLargestPossibleRegion());
  return image;
}

void ReadInSlabs(itk::ImageIOBase* io, const itk::ImageRegion<3>& whole, bool inParts,
                 const std::function<void(const void* slab, size_t count, size_t first)>& take)
{
  const size_t sliceVoxels = size_t(whole.GetSize(0)) * size_t(whole.GetSize(1));
  const size_t slices = whole.GetSize(2);
  const size_t voxelBytes = io->GetComponentSize();
  // For 512 x 1024 one-byte slices, 4 MiB / 524288 gives 8 slices per slab, so 128 slices take 16
  // reads. The clamp keeps at least one slice when a slice exceeds 4 MiB, and max(..., 1) avoids
  // dividing by zero for an empty slice.
  const size_t slabSlices =
      inParts ? std::clamp<size_t>(kSlabBytes / std::max<size_t>(sliceVoxels * voxelBytes, 1), 1, slices) : slices;
  std::vector<unsigned char> slab(sliceVoxels * slabSlices * voxelBytes);
  itk::ImageIORegion region(3);
  for (unsigned axis = 0; axis < 2; ++axis) {
    region.SetIndex(axis, whole.GetIndex(axis));
    region.SetSize(axis, whole.GetSize(axis));
  }
  for (size_t first = 0; first < slices; first += slabSlices) {
    // The last slab may be shorter than the rest; the buffer sized for a full slab is reused for
    // it.
    const size_t count = std::min(slabSlices, slices - first);
    region.SetIndex(2, whole.GetIndex(2) + static_cast<itk::IndexValueType>(first));
    region.SetSize(2, count);
    io->SetIORegion(region);
    io->Read(slab.data());
    // count and first are in voxels, not bytes, so the callee indexes its voxel buffer with them
    // directly.
    take(slab.data(), sliceVoxels * count, sliceVoxels * first);
  }
}

LOCTVolume::ImageType::Pointer ReadBytesWidened(itk::ImageIOBase* io, const std::string& path, bool inParts)
{
  LOCTVolume::ImageType::Pointer image = ImageWithoutVoxels(io, path);
  image->Allocate();
  unsigned short* voxels = image->GetBufferPointer();
  ReadInSlabs(io, image->GetLargestPossibleRegion(), inParts, [&](const void* slab, size_t count, size_t first) {
    WidenBytes(static_cast<const unsigned char*>(slab), count, voxels + first);
  });
  return image;
}
