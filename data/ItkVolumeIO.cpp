// Reading MetaImage, Analyze, NIfTI and TIFF volumes through the image toolkit (writing is
// in ItkVolumeWrite.cpp, which the decoder helper does not link). The toolkit reports every
// failure by throwing; nothing of it leaves this file: a failure is a result code.
#include "data/LOCTVolume.h"

#include "data/BinaryReader.h"
#include "data/DeviceScanHeaders.h"
#include "data/ByteVoxelRead.h"
#include "data/DataFileFolder.h"
#include "data/Diagnostics.h"
#include "data/ItkVolumeExtent.h"
#include "data/MetaImageExtent.h"
#include "data/MetaImageDataCheck.h"
#include "data/NiftiExtent.h"
#include "data/NiftiStoredType.h"
#include "data/ReadableFile.h"
#include "data/ToolkitFailure.h"
#include "data/ToolkitInput.h"
#include "data/VolumeDataCheck.h"
#include "data/VoxelRange.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <itkImageFileReader.h>
#include <itkMetaImageIO.h>
#include <itkNiftiImageIO.h>
#include <itkTIFFImageIO.h>
#include <itkVectorImage.h>

namespace {

// The largest volume a header may announce: 2^30 voxels (2 GiB of 16-bit data) is several
// times the largest scans in use, yet a lying header cannot make the reader claim all memory.
constexpr uint64_t kMaxVoxels = uint64_t(1) << 30;

bool FitsVolumeLimits(const itk::Size<3>& size)
{
  uint64_t count = 1;
  for (unsigned axis = 0; axis < 3; ++axis) {
    if (size[axis] == 0 || size[axis] > kMaxVoxels)
      return false;
    count *= size[axis];
    if (count > kMaxVoxels)
      return false;
  }
  return true;
}

// The image-IO module of the routed format. The extension decides: a module the toolkit
// picked by the file's content could be one (PNG) whose library aborts on a damaged file.
itk::ImageIOBase::Pointer ImageIOOf(ScanFormat format)
{
  switch (format) {
  case FormatMetaImage:
    return itk::MetaImageIO::New().GetPointer();
  case FormatAnalyze:
  case FormatNIfTI: {
    // Analyze files read as they always did, without the toolkit's note on stderr that the
    // format is deprecated.
    auto nifti = itk::NiftiImageIO::New();
    nifti->SetLegacyAnalyze75Mode(itk::NiftiImageIOEnums::Analyze75Flavor::AnalyzeITK4);
    return nifti.GetPointer();
  }
  case FormatTIFF:
    return itk::TIFFImageIO::New().GetPointer();
  default:
    return nullptr;
  }
}

// The value range of the file's own voxels: 0-255 for unsigned 8 bits, 0-65535 for
// everything else, which is brought into unsigned 16 bits.
int32_t BytesPerVoxelOf(itk::IOComponentEnum component)
{
  return component == itk::IOComponentEnum::UCHAR ? 1 : 2;
}

// The first three sizes of the header (1 for the axes it lacks).
itk::Size<3> VolumeSizeOf(const itk::ImageIOBase& io)
{
  itk::Size<3> size;
  for (unsigned axis = 0; axis < 3; ++axis)
    size[axis] = axis < io.GetNumberOfDimensions() ? io.GetDimensions(axis) : 1;
  return size;
}

// Volumes along the axes beyond the third (1 for a 3-D file); 0 when the count overflows.
uint64_t VolumeCountOf(const itk::ImageIOBase& io)
{
  uint64_t count = 1;
  for (unsigned axis = 3; axis < io.GetNumberOfDimensions(); ++axis) {
    const uint64_t size = io.GetDimensions(axis);
    if (size == 0 || size > kMaxVoxels || count > kMaxVoxels / size)
      return 0;
    count *= size;
  }
  return count;
}

// The voxels of every volume the header announces (sizes and count already within limits).
uint64_t AnnouncedVoxels(const itk::Size<3>& size, uint64_t volumes)
{
  return uint64_t(size[0]) * size[1] * size[2] * volumes;
}

// The header's promises, checked before any voxel is read: a size the volume can hold and
// data files that hold every voxel, opened as they were checked: a MetaImage's in `data`, a
// data file beside the header named for the toolkit in `input`. kScanOk or the code of the
// failure.
int CheckHeader(itk::ImageIOBase& io, const std::string& path, ScanFormat format, MetaImageData& data,
                ToolkitInput& input)
{
  // A header without axes describes no image. The toolkit would still read one voxel, on a
  // path that takes region indices for axes the file does not have from unset memory.
  if (io.GetNumberOfDimensions() == 0) {
    diag::ReportFileFailure(path, "the header declares no image axes");
    return kScanOpenFailed;
  }
  // Voxels written as text are read by the toolkit as a region of a volume when the file has
  // fewer than three axes, and that read frees memory it never allocated.
  if (io.GetFileType() == itk::IOFileEnum::ASCII && io.GetNumberOfDimensions() < 3) {
    diag::ReportFileFailure(path, "voxels written as text are read only from files of three or more axes");
    return kScanOpenFailed;
  }
  // A scale factor does not apply to colour voxels, yet the toolkit applies it, reading their
  // bytes as floating-point values it does not hold.
  const bool nifti = format == FormatNIfTI || format == FormatAnalyze;
  if (nifti && io.GetNumberOfComponents() > 1 && io.GetComponentType() != itk::IOComponentEnum::UCHAR &&
      NiftiStoresColour(path)) {
    diag::ReportFileFailure(path, "colour voxels with a scale factor");
    return kScanOpenFailed;
  }
  const itk::Size<3> size = VolumeSizeOf(io);
  const uint64_t volumes = VolumeCountOf(io);
  if (!FitsVolumeLimits(size) || volumes == 0)
    return UnsupportedScan();
  auto* meta = dynamic_cast<itk::MetaImageIO*>(&io);
  const bool present = meta ? MetaImageDataPresent(*meta, path, data)
                            : VolumeDataFits(path, format, AnnouncedVoxels(size, volumes), input);
  if (!present) {
    diag::ReportFileFailure(path, "the data file is missing or shorter than the header says");
    return kScanOpenFailed;
  }
  return kScanOk;
}

template <typename Image>
typename Image::Pointer ReadImage(itk::ImageIOBase* io, const std::string& path)
{
  auto reader = itk::ImageFileReader<Image>::New();
  reader->SetImageIO(io);
  reader->SetFileName(path);
  reader->Update();
  typename Image::Pointer read = reader->GetOutput();
  read->DisconnectPipeline();
  return read;
}

// A file of another pixel type read in a type that holds its values exactly, then brought
// into unsigned 16 bits by saturation or, for fractional floating-point values, stretching.
template <typename Pixel>
LOCTVolume::ImageType::Pointer ReadConverted(itk::ImageIOBase* io, const std::string& path,
                                             bool storedAsFloat)
{
  using Image = itk::Image<Pixel, 3>;
  const typename Image::Pointer read = ReadImage<Image>(io, path);
  auto converted = LOCTVolume::ImageType::New();
  converted->CopyInformation(read);
  converted->SetRegions(read->GetLargestPossibleRegion());
  converted->Allocate();
  ConvertVoxelsToUnsigned16(read->GetBufferPointer(), read->GetPixelContainer()->Size(), storedAsFloat,
                            converted->GetBufferPointer());
  return converted;
}

// The components of a slab as values of type Pixel, as the toolkit's reader converts them.
template <typename Pixel, typename Component>
void Widen(const void* slab, size_t count, Pixel* values)
{
  const auto* components = static_cast<const Component*>(slab);
  for (size_t i = 0; i < count; ++i)
    values[i] = static_cast<Pixel>(components[i]);
}

template <typename Pixel>
void WidenComponents(itk::IOComponentEnum component, const void* slab, size_t count, Pixel* values)
{
  using Component = itk::IOComponentEnum;
  switch (component) {
  case Component::UCHAR: return Widen<Pixel, unsigned char>(slab, count, values);
  case Component::CHAR: return Widen<Pixel, signed char>(slab, count, values);
  case Component::USHORT: return Widen<Pixel, unsigned short>(slab, count, values);
  case Component::SHORT: return Widen<Pixel, short>(slab, count, values);
  case Component::UINT: return Widen<Pixel, unsigned int>(slab, count, values);
  case Component::INT: return Widen<Pixel, int>(slab, count, values);
  case Component::ULONG: return Widen<Pixel, unsigned long>(slab, count, values);
  case Component::LONG: return Widen<Pixel, long>(slab, count, values);
  case Component::ULONGLONG: return Widen<Pixel, unsigned long long>(slab, count, values);
  case Component::LONGLONG: return Widen<Pixel, long long>(slab, count, values);
  case Component::FLOAT: return Widen<Pixel, float>(slab, count, values);
  case Component::DOUBLE: return Widen<Pixel, double>(slab, count, values);
  default: throw std::runtime_error("a voxel type the reader does not take");
  }
}

// The same conversion for a file read in parts, a slab at a time straight into the volume's
// buffer: no second volume of the file's values is held. Values that may be stretched over
// their range are read twice, first for the range.
template <typename Pixel>
LOCTVolume::ImageType::Pointer ReadConvertedInParts(itk::ImageIOBase* io, const std::string& path, bool storedAsFloat)
{
  LOCTVolume::ImageType::Pointer image = ImageWithoutVoxels(io, path);
  image->Allocate();
  std::vector<Pixel> values;
  const auto eachSlab = [&](auto take) {
    ReadInSlabs(io, image->GetLargestPossibleRegion(), true, [&](const void* slab, size_t count, size_t first) {
      values.resize(count);
      WidenComponents(io->GetComponentType(), slab, count, values.data());
      take(values.data(), count, first);
    });
  };
  VoxelSpan span;
  if (storedAsFloat)
    eachSlab([&](const Pixel* slab, size_t count, size_t) { span.Add(slab, count); });
  const VoxelMapping mapping = span.MappingOf(storedAsFloat);
  unsigned short* voxels = image->GetBufferPointer();
  eachSlab([&](const Pixel* slab, size_t count, size_t first) {
    MapToUnsigned16(slab, count, mapping, span, voxels + first);
  });
  WarnIfStretched(mapping);
  return image;
}

// Voxels of several channels give their first, the red of a colour pixel, as colour images
// give it wherever one channel is enough (rather than the luminance the toolkit would make).
// The volume's buffer is allocated first, so that the decoder helper can place it.
template <typename Pixel>
LOCTVolume::ImageType::Pointer ReadFirstChannel(itk::ImageIOBase* io, const std::string& path, bool storedAsFloat)
{
  LOCTVolume::ImageType::Pointer image = ImageWithoutVoxels(io, path);
  image->Allocate();
  const auto read = ReadImage<itk::VectorImage<Pixel, 3>>(io, path);
  if (read->GetLargestPossibleRegion() != image->GetLargestPossibleRegion())
    throw std::runtime_error("the channels do not cover the volume");
  const size_t channels = read->GetNumberOfComponentsPerPixel();
  const size_t count = image->GetLargestPossibleRegion().GetNumberOfPixels();
  const Pixel* pixels = read->GetBufferPointer();
  unsigned short* voxels = image->GetBufferPointer();
  if constexpr (std::is_floating_point_v<Pixel>) {
    // Stretching needs the range of the channel's values, so they are gathered first.
    std::vector<Pixel> first(count);
    for (size_t i = 0; i < count; ++i)
      first[i] = pixels[i * channels];
    ConvertVoxelsToUnsigned16(first.data(), count, storedAsFloat, voxels);
  } else {
    for (size_t i = 0; i < count; ++i)
      voxels[i] = pixels[i * channels];
  }
  return image;
}

// Whether the toolkit can read the file's voxels a region at a time, each read taking memory
// for that region only: a MetaImage that says so, and a NIfTI or Analyze volume whose data
// are not compressed; of three axes and one component.
bool ReadsInParts(itk::ImageIOBase& io, const std::string& path, ScanFormat format, const ToolkitInput& input)
{
  if (io.GetNumberOfDimensions() != 3 || io.GetNumberOfComponents() != 1)
    return false;
  if (format == FormatNIfTI || format == FormatAnalyze)
    return !NiftiDataCompressed(path, input.DataBeside());
  return format == FormatMetaImage && io.CanStreamRead();
}

// The toolkit reads under `name` (ToolkitInput) what was checked at `path`, in parts where
// it can (`inParts`).
LOCTVolume::ImageType::Pointer ReadVoxels(itk::ImageIOBase* io, const std::string& name, const std::string& path,
                                          ScanFormat format, bool inParts)
{
  using Component = itk::IOComponentEnum;
  const Component component = io->GetComponentType();
  const bool channels = io->GetNumberOfComponents() > 1;  // colour or vector voxels
  const bool nifti = format == FormatNIfTI || format == FormatAnalyze;
  const bool storedAsFloat = (component == Component::FLOAT || component == Component::DOUBLE) &&
                             (!nifti || NiftiStoresFloatingPoint(path));
  const bool single = component == Component::UCHAR || component == Component::USHORT ||
                      component == Component::CHAR || component == Component::SHORT || component == Component::FLOAT;
  if (HoldsPlainBytes(*io))
    return ReadBytesWidened(io, name, inParts);
  if (inParts)
    return single ? ReadConvertedInParts<float>(io, name, storedAsFloat)
                  : ReadConvertedInParts<double>(io, name, storedAsFloat);
  if (component == Component::UCHAR)
    return channels ? ReadFirstChannel<unsigned char>(io, name, false) : ReadImage<LOCTVolume::ImageType>(io, name);
  if (component == Component::USHORT)
    return channels ? ReadFirstChannel<unsigned short>(io, name, false) : ReadImage<LOCTVolume::ImageType>(io, name);
  if (component == Component::CHAR || component == Component::SHORT || component == Component::FLOAT)
    return channels ? ReadFirstChannel<float>(io, name, storedAsFloat) : ReadConverted<float>(io, name, storedAsFloat);
  return channels ? ReadFirstChannel<double>(io, name, storedAsFloat) : ReadConverted<double>(io, name, storedAsFloat);
}

// Reads the header of `path` and checks its promises as the reader does before any voxel,
// then hands the ready image-IO object, the data files opened and the toolkit's names for
// them to `take`, whose result it returns; the failure's
// code after its lines otherwise. Nothing of the toolkit's exceptions leaves.
template <typename Take>
int WithCheckedHeader(const std::string& path, ScanFormat format, Take take)
{
  {
    binary::FileReader probe;
    if (!devicescan::OpenScanFile(path, probe))
      return kScanOpenFailed;
  }
  // The toolkit opens the header by its own name, beside which its data file lies; in the
  // decoder helper that name must still stand for the file the program checked, before the
  // read and after it, or what was read is not the user's file.
  const auto replaced = [&] {
    if (readable::StillNamesHandedOver(path))
      return false;
    diag::ReportFileFailure(path, "was replaced after it was checked");
    return true;
  };
  if (replaced())
    return kScanOpenFailed;
  try {
    itk::ImageIOBase::Pointer io = ImageIOOf(format);
    if (!io || !io->CanReadFile(path.c_str())) {
      diag::ReportFileFailure(path, "not an image file the toolkit can read");
      return kScanOpenFailed;
    }
    // The header first: its sizes decide how much memory the voxels take.
    io->SetFileName(path);
    io->ReadImageInformation();
    MetaImageData data;
    ToolkitInput input(path);
    if (const int header = CheckHeader(*io, path, format, data, input); header != kScanOk)
      return header;
    const int result = take(io, data, input);
    return result == kScanOk && replaced() ? kScanOpenFailed : result;
  } catch (const std::exception& error) {  // the toolkit's exceptions and std::bad_alloc
    if (RanOutOfMemory(error)) {
      diag::ReportFileFailure(path, "there is not enough memory to read it");
      return kScanNoMemory;
    }
    ReportToolkitFailure(path, error);
    return kScanOpenFailed;
  }
}

// Every field of the volume from the file's header and the image read (or described) from it.
void TakeImage(LOCTVolume& volume, ScanFormat format, const itk::ImageIOBase& io, LOCTVolume::ImageType::Pointer image)
{
  const itk::Size<3> size = image->GetLargestPossibleRegion().GetSize();
  const LOCTVolume::ImageType::SpacingType spacing = image->GetSpacing();
  volume.format = format;
  volume.laterality = LateralityNA;
  volume.centerType = CenterNA;
  volume.sizeX = static_cast<int32_t>(size[0]);
  volume.sizeY = static_cast<int32_t>(size[1]);
  volume.sizeZ = static_cast<int32_t>(size[2]);
  volume.spacingX = static_cast<float>(spacing[0]);
  volume.spacingY = static_cast<float>(spacing[1]);
  volume.spacingZ = static_cast<float>(spacing[2]);
  volume.bytesPerVoxel = BytesPerVoxelOf(io.GetComponentType());
  volume.image = image;
  volume.loaded = true;
}

}  // namespace

int LOCTVolume::ReadItkVolume(const std::string& path, ScanFormat scanFormat)
{
  const int result = ReadItkImage(path, scanFormat);
  if (result != kScanOk || scanFormat != FormatTIFF)
    return result;
  if (sizeZ == 1) {
    diag::PrintLine("Error: 2D TIFF\n");
    return kScan2DTiff;
  }
  diag::PrintLine("Warning: Please input the correct voxel size using SetVoxelSize(), "
                  "Default voxle size = 1.0 1.0 1.0 mm3\n");
  return kScanOk;
}

// The volume changes only when the whole read succeeded.
int LOCTVolume::ReadItkImage(const std::string& path, ScanFormat scanFormat)
{
  return WithCheckedHeader(path, scanFormat, [&](itk::ImageIOBase* io, MetaImageData& data, ToolkitInput& input) {
    if (!data.files.empty() && !input.NameDescriptors(path, data.list, std::move(data.files)))
      return int(kScanOpenFailed);
    const ImageType::Pointer read =
        ReadVoxels(io, input.Name(), path, scanFormat, ReadsInParts(*io, path, scanFormat, input));
    if (const uint64_t volumes = VolumeCountOf(*io); volumes > 1)
      diag::Warning("The file holds " + std::to_string(volumes) + " volumes; only the first is read");
    TakeImage(*this, scanFormat, *io, read);
    return int(kScanOk);
  });
}

int DescribeVoxelExtent(const std::string& path, LOCTVolume& volume, decoder::VoxelExtent& extent,
                        std::string& dataName, readable::ReadableFile& dataFile, ScanFormat format)
{
  return WithCheckedHeader(path, format, [&](itk::ImageIOBase* io, const MetaImageData& data, ToolkitInput& input) {
    auto* meta = dynamic_cast<itk::MetaImageIO*>(io);
    const bool nifti = format == FormatNIfTI || format == FormatAnalyze;
    const bool stretch = meta ? FindMetaImageExtent(*meta, path, data, extent, dataName)
                              : nifti && FindNiftiExtent(*io, path, input.DataBeside(), extent);
    if (!stretch)
      return kNoVoxelExtent;
    if (!meta)
      dataName = input.DataBesideName();  // empty for the file itself
    // The data file checked, opened again with a position of its own.
    const FileDescriptor* checked = meta ? (data.files.empty() ? nullptr : &data.files.front()) : input.DataBeside();
    dataFile = dataName.empty() ? readable::Open(path) : readable::Open("/proc/self/fd/" + std::to_string(checked->Get()));
    if (!dataFile.IsOpen()) {
      readable::ReportRefusal(dataName.empty() ? path : DataFilePath(path, dataName), dataFile);
      return int(kScanOpenFailed);
    }
    TakeImage(volume, format, *io, ImageWithoutVoxels(io, path));
    return int(kScanOk);
  });
}
