#include "data/DecoderHelper.h"

#include "data/DataFileFolder.h"
#include "data/DecodeService.h"
#include "data/DecodeWire.h"
#include "data/Diagnostics.h"
#include "data/FileDescriptor.h"
#include "data/HelperProcess.h"
#include "data/LImage2D.h"
#include "data/LOCTVolume.h"
#include "data/MappedVoxels.h"
#include "data/ReadableFile.h"
#include "data/ScratchFolder.h"
#include "data/VoxelExtent.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace decoder {

namespace {

std::string g_Helper;
Limits g_Limits;
std::function<void(const std::string&)> g_BeforeVoxelRead;
std::function<void(const std::string&)> g_AfterCheck;

// Bytes a read may touch: the file and the data files that MetaImage and Analyze headers
// name beside themselves.
uint64_t InputBytes(const std::string& path)
{
  namespace fs = std::filesystem;
  std::error_code error;
  uint64_t bytes = 0;
  const fs::path file(path);
  for (const fs::path& candidate : {file, fs::path(file).replace_extension(".raw"),
                                    fs::path(file).replace_extension(".img"), fs::path(file).replace_extension(".zraw")}) {
    const uintmax_t size = fs::file_size(candidate, error);
    if (!error)
      bytes += size;
  }
  return bytes;
}

std::chrono::milliseconds TimeLimit(const std::string& path)
{
  return g_Limits.baseTime + g_Limits.timePerMiB * static_cast<int64_t>(InputBytes(path) >> 20);
}

std::string SignalName(int signal)
{
  const char* description = ::strsignal(signal);
  return "signal " + std::to_string(signal) + (description ? std::string(" (") + description + ")" : "");
}

// The "Error: " line for a helper that gave no result.
void ReportEnd(const HelperEnd& end, const std::string& helper, const std::string& path,
               std::chrono::milliseconds limit)
{
  switch (end.kind) {
  case HelperEnd::Kind::NotStarted:
    diag::Error("The decoder " + helper + " cannot be started: " + std::strerror(end.code));
    return;
  case HelperEnd::Kind::TimedOut:
    diag::Error("Reading " + path + " took longer than " + std::to_string(limit.count() / 1000) +
                " s; the decoder was stopped");
    return;
  case HelperEnd::Kind::Signalled:
    diag::Error("The decoder crashed on " + SignalName(end.code) + " reading " + path);
    return;
  case HelperEnd::Kind::Exited:
    diag::Error("The decoder ended with status " + std::to_string(end.code) + " reading " + path);
    return;
  }
}

// The record and the data file's path that follows it, when the helper's result holds
// exactly those.
bool TakeResult(const std::string& result, DecodedRecord& record, std::string& dataPath)
{
  if (result.size() < sizeof record)
    return false;
  std::memcpy(&record, result.data(), sizeof record);
  dataPath = result.substr(sizeof record);
  return record.magic == kRecordMagic && dataPath.size() == record.dataPathBytes &&
         dataPath.find('\0') == std::string::npos;
}

}  // namespace

// One file's decode, from the program's checks of the file to the helper's result.
struct PendingDecode {
  PendingDecode(std::string helperPath, std::string requestKind, std::string filePath)
      : helper(std::move(helperPath)), kind(std::move(requestKind)), path(std::move(filePath))
  {
  }
  const std::string helper;
  const std::string kind;
  const std::string path;
  FileDescriptor shared;  // the shared file that receives the voxels or planes
  // Names the helper needs go where this process removes them, however the helper ends: the
  // folder goes only after the helper, which is stopped first.
  ScratchFolder folder;
  std::unique_ptr<RunningHelper> run;
};

namespace {

// Checks the file and starts the helper on it; false when the file is refused or the shared
// file cannot be made, after the lines that say why when `report` (with `noMemory` set when
// memory for the shared file could not be had).
bool Begin(PendingDecode& decode, bool report, bool& noMemory)
{
  // A pipe or a folder under the name is refused here, at once, rather than holding the
  // helper until its time runs out. The helper reads the file opened here, so that a name
  // swapped after this check cannot give it another file, or a pipe to wait on.
  const readable::ReadableFile file = readable::Open(decode.path);
  if (!file.IsOpen()) {
    if (report)
      readable::ReportRefusal(decode.path, file);
    return false;
  }
  if (g_AfterCheck)
    g_AfterCheck(decode.path);
  decode.shared = FileDescriptor(::memfd_create("strataview-decoded", MFD_CLOEXEC));
  if (!decode.shared.IsOpen()) {
    noMemory = errno == ENOMEM;
    if (report)
      diag::Error(std::string("No shared memory for the decoder: ") + std::strerror(errno));
    return false;
  }
  std::vector<std::string> argv = {decode.helper};
  for (std::string& argument : RequestArguments({decode.kind, decode.path, g_Limits.memoryBytes, ::getpid()}))
    argv.push_back(std::move(argument));
  std::vector<HandedFd> handed = {{decode.shared.Get(), kSharedFd}, {file.descriptor.Get(), kInputFd}};
  if (decode.folder.IsOpen())
    handed.push_back({decode.folder.Descriptor().Get(), kFolderFd});
  decode.run = std::make_unique<RunningHelper>(argv, kResultFd, handed);
  return true;
}

// The helper's result: true with the record, the shared file holding the voxels or planes
// and the path of a data file to read them from, or false after an "Error: " line, with
// `noMemory` set when memory for the shared file or the helper's start could not be had. The
// decode is taken from those started ahead when it is there.
bool Decode(const std::string& helper, const char* kind, const std::string& path, DecodedRecord& record,
            FileDescriptor& shared, std::string& dataPath, bool& noMemory)
{
  noMemory = false;
  std::unique_ptr<PendingDecode> decode = DecodesAhead::Take(helper, kind, path);
  if (!decode) {
    decode = std::make_unique<PendingDecode>(helper, kind, path);
    if (!Begin(*decode, true, noMemory))
      return false;
  }
  const std::chrono::milliseconds limit = TimeLimit(path);
  const HelperEnd end = decode->run->Finish(limit, {diag::PrintLine, diag::RelayErrorLine});
  shared = std::move(decode->shared);
  if (end.kind == HelperEnd::Kind::Exited && end.code == 0 && TakeResult(end.result, record, dataPath))
    return true;
  noMemory = end.kind == HelperEnd::Kind::NotStarted && (end.code == ENOMEM || end.code == EAGAIN);
  ReportEnd(end, helper, path, limit);
  return false;
}

// Whether the shared file holds exactly `bytes` bytes, and some.
bool HoldsExactly(const FileDescriptor& shared, uint64_t bytes)
{
  struct stat status{};
  return bytes != 0 && ::fstat(shared.Get(), &status) == 0 && uint64_t(status.st_size) == bytes;
}

// The shared file, mapped, when it holds exactly `bytes` bytes.
MemoryMapping MapExactly(const FileDescriptor& shared, uint64_t bytes)
{
  if (!HoldsExactly(shared, bytes))
    return MemoryMapping();
  return MemoryMapping::Map(shared.Get(), bytes, true);
}

// The shared file's voxels, when it holds exactly `bytes` bytes of which only the pages with
// a label are written (the others are holes), copied into memory of this process's own: only
// those pages are taken, and the rest read as 0 without holding memory, as labels the program
// reads itself do. An empty mapping when the file is not so, with errno ENOMEM when the memory
// could not be had.
MemoryMapping CopyWrittenPages(const FileDescriptor& shared, uint64_t bytes)
{
  if (!HoldsExactly(shared, bytes))
    return MemoryMapping();
  MemoryMapping voxels = MemoryMapping::Zeroed(bytes);
  if (!voxels.Data())
    return MemoryMapping();
  char* const into = static_cast<char*>(voxels.Data());
  for (off_t at = 0; uint64_t(at) < bytes;) {
    const off_t data = ::lseek(shared.Get(), at, SEEK_DATA);
    if (data < 0 && errno == ENXIO)
      break;  // holes to the end
    const off_t hole = data < 0 ? -1 : ::lseek(shared.Get(), data, SEEK_HOLE);
    if (hole < 0 || hole <= data) {
      errno = 0;
      return MemoryMapping();
    }
    const uint64_t end = std::min<uint64_t>(uint64_t(hole), bytes);
    if (!readable::ReadAt(shared, into + data, end - uint64_t(data), uint64_t(data))) {
      errno = 0;
      return MemoryMapping();
    }
    at = off_t(end);
  }
  return voxels;
}

int HandOverFailed(const std::string& path)
{
  diag::Error("The decoder handed over an inconsistent result for " + path);
  return -1;
}

// The voxels the record's sizes announce, when they make a volume; 0 otherwise.
uint64_t VoxelsAnnounced(const DecodedRecord& record)
{
  uint64_t count = 1;
  for (const int32_t size : record.size) {
    if (size <= 0)
      return 0;
    count *= uint64_t(size);
    if (count > kMaxScanVoxels)
      return 0;
  }
  return record.bytesPerVoxel == 1 || record.bytesPerVoxel == 2 ? count : 0;
}

// Whether the voxels come, all of them, either in the shared file or as a stretch of a data
// file that holds it.
bool ValidHandOver(const DecodedRecord& record, uint64_t count)
{
  const VoxelExtent& extent = record.extent;
  if (extent.type == StoredType::None)
    return record.sharedBytes == count * sizeof(unsigned short);
  const uint64_t bytes = count * StoredSize(extent.type);
  return record.sharedBytes == 0 && extent.count == count && bytes > 0 && extent.offset <= extent.file.size &&
         extent.file.size - extent.offset >= bytes;
}

// The data file of the stretch, opened as the helper opened it: the file `dataName` names
// beneath the header's folder, or the header file itself when the name is empty.
readable::ReadableFile OpenStretchFile(const std::string& path, const std::string& dataName)
{
  if (!dataName.empty())
    return OpenDataFile(path, dataName);
  readable::ReadableFile file = readable::Open(path);
  if (!file.IsOpen())
    readable::ReportRefusal(path, file);
  return file;
}

// The voxels of the stretch, read by the program itself into memory of its own (labels:
// only the pages they are set in); empty after an "Error: " line, with `failure` the
// reader's code for it (memory that could not be had, or a read that failed).
MemoryMapping ReadStretch(const VoxelExtent& extent, const std::string& path, const std::string& dataName,
                          VoxelUse use, int& failure)
{
  const std::string dataPath = dataName.empty() ? path : DataFilePath(path, dataName);
  failure = kScanNoMemory;
  const VoxelWrites writes = use == VoxelUse::Labels ? VoxelWrites::NonZero : VoxelWrites::Every;
  // The program takes no more memory for a read than the helper may: a file that needs
  // more fails as it would in the helper.
  if (extent.count * sizeof(unsigned short) + ConversionBytes(extent, writes) > g_Limits.memoryBytes) {
    ReportOutOfMemory(path, g_Limits.memoryBytes);
    return MemoryMapping();
  }
  const size_t bytes = size_t(extent.count) * sizeof(unsigned short);
  MemoryMapping voxels = writes == VoxelWrites::NonZero ? MemoryMapping::Zeroed(bytes) : MemoryMapping::Private(bytes);
  if (!voxels.Data()) {
    diag::Error("No memory for the voxels of " + dataPath + ": " + std::strerror(errno));
    return MemoryMapping();
  }
  if (g_BeforeVoxelRead)
    g_BeforeVoxelRead(dataPath);
  try {
    if (ReadVoxelExtent(OpenStretchFile(path, dataName), dataPath, extent, static_cast<uint16_t*>(voxels.Data()),
                        writes))
      return voxels;
    failure = kScanOpenFailed;
  } catch (const std::bad_alloc&) {  // the buffer of a type that is converted
    diag::Error("No memory to convert the voxels of " + dataPath);
  }
  return MemoryMapping();
}

}  // namespace

std::string HelperBesideProgram()
{
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : (program.parent_path() / kHelperName).string();
}

void UseHelper(const std::string& helper)
{
  g_Helper = helper;
}

const std::string& Helper()
{
  return g_Helper;
}

namespace {

// The helper of that name beside the configured one; none when reads run in this process.
std::string HelperBeside(const char* name)
{
  return g_Helper.empty() ? g_Helper : (std::filesystem::path(g_Helper).parent_path() / name).string();
}

// The helper that reads a volume taking `route`: the lean volume helper for the image
// toolkit's formats, the first helper for the rest.
std::string VolumeHelperFor(ScanRoute route)
{
  return ToolkitVolumeFormat(route) != FormatNA ? VolumeHelper() : g_Helper;
}

const char* VolumeRequest(VoxelUse use)
{
  return use == VoxelUse::Labels ? kLabelsRequest : kScanRequest;
}

// The decodes started ahead that are alive, innermost first.
DecodesAhead* g_Ahead = nullptr;

}  // namespace

DecodesAhead::DecodesAhead() : m_Outer(g_Ahead)
{
  g_Ahead = this;
}

DecodesAhead::~DecodesAhead()
{
  g_Ahead = m_Outer;
}

void DecodesAhead::StartVolume(const std::string& path, VoxelUse use)
{
  const ScanRoute route = RouteOfFile(path);
  if (!DecodedByToolkit(route) || !Isolated())
    return;
  Start(std::make_unique<PendingDecode>(VolumeHelperFor(route), VolumeRequest(use), path));
}

void DecodesAhead::StartImage(const std::string& path)
{
  if (Isolated())
    Start(std::make_unique<PendingDecode>(ImageHelper(), kImageRequest, path));
}

void DecodesAhead::StartMeshCache(const std::string& path)
{
  if (Isolated())
    Start(std::make_unique<PendingDecode>(VolumeHelper(), kMeshRequest, path));
}

void DecodesAhead::Start(std::unique_ptr<PendingDecode> decode)
{
  bool noMemory = false;
  if (Begin(*decode, false, noMemory) && decode->run->Started())
    m_Started.push_back(std::move(decode));
}

std::unique_ptr<PendingDecode> DecodesAhead::Take(const std::string& helper, const std::string& kind,
                                                  const std::string& path)
{
  for (DecodesAhead* ahead = g_Ahead; ahead; ahead = ahead->m_Outer) {
    auto& started = ahead->m_Started;
    const auto found = std::find_if(started.begin(), started.end(), [&](const std::unique_ptr<PendingDecode>& decode) {
      return decode->helper == helper && decode->kind == kind && decode->path == path;
    });
    if (found != started.end()) {
      std::unique_ptr<PendingDecode> taken = std::move(*found);
      started.erase(found);
      return taken;
    }
  }
  return nullptr;
}

std::string VolumeHelper()
{
  return HelperBeside(kVolumeHelperName);
}

std::string ImageHelper()
{
  return HelperBeside(kImageHelperName);
}

void SetBeforeVoxelRead(std::function<void(const std::string&)> hook)
{
  g_BeforeVoxelRead = std::move(hook);
}

void SetAfterCheck(std::function<void(const std::string&)> hook)
{
  g_AfterCheck = std::move(hook);
}

void SetLimits(const Limits& limits)
{
  g_Limits = limits;
}

const Limits& CurrentLimits()
{
  return g_Limits;
}

int ReadScan(LOCTVolume& volume, const std::string& path, ScanRoute route, VoxelUse use)
{
  DecodedRecord record;
  FileDescriptor shared;
  std::string dataPath;
  bool noMemory = false;
  if (!Decode(VolumeHelperFor(route), VolumeRequest(use), path, record, shared, dataPath, noMemory))
    return noMemory ? kScanNoMemory : kScanOpenFailed;
  if (record.result != kScanOk)
    return record.result;
  const uint64_t count = VoxelsAnnounced(record);
  if (count == 0 || !ValidHandOver(record, count))
    return HandOverFailed(path);
  MemoryMapping mapping;
  if (record.extent.type == StoredType::None) {
    errno = 0;
    mapping = record.sparse != 0 && use == VoxelUse::Labels ? CopyWrittenPages(shared, record.sharedBytes)
                                                            : MapExactly(shared, record.sharedBytes);
    if (!mapping.Data() && errno == ENOMEM) {
      diag::Error("No memory to map the voxels of " + path);
      return kScanNoMemory;
    }
    if (!mapping.Data())
      return HandOverFailed(path);
  } else {
    int failure = kScanOk;
    mapping = ReadStretch(record.extent, path, dataPath, use, failure);
    if (!mapping.Data())
      return failure;
  }

  LOCTVolume::ImageType::Pointer image = LOCTVolume::ImageType::New();
  LOCTVolume::ImageType::RegionType region;
  LOCTVolume::ImageType::SpacingType spacing;
  LOCTVolume::ImageType::PointType origin;
  LOCTVolume::ImageType::DirectionType direction;
  for (unsigned i = 0; i < 3; ++i) {
    region.SetSize(i, static_cast<itk::SizeValueType>(record.size[i]));
    spacing[i] = record.imageSpacing[i];
    origin[i] = record.origin[i];
    for (unsigned j = 0; j < 3; ++j)
      direction(i, j) = record.direction[3 * i + j];
  }
  image->SetRegions(region);
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  image->SetDirection(direction);
  MappedVoxels::Pointer voxels = MappedVoxels::New();
  voxels->Adopt(std::move(mapping), size_t(count));
  image->SetPixelContainer(voxels);

  volume.sizeX = record.size[0];
  volume.sizeY = record.size[1];
  volume.sizeZ = record.size[2];
  volume.format = static_cast<ScanFormat>(record.format);
  volume.spacingX = record.spacing[0];
  volume.spacingY = record.spacing[1];
  volume.spacingZ = record.spacing[2];
  volume.bytesPerVoxel = record.bytesPerVoxel;
  volume.laterality = static_cast<Laterality>(record.laterality);
  volume.centerType = static_cast<CenterType>(record.centerType);
  volume.image = image;
  volume.loaded = true;
  return kScanOk;
}

int LoadImage(LImage2D& image, const std::string& path)
{
  const LImage2D::Description nothing;
  DecodedRecord record;
  FileDescriptor shared;
  std::string dataPath;
  bool noMemory = false;  // a picture has no code of its own for it
  if (!Decode(ImageHelper(), kImageRequest, path, record, shared, dataPath, noMemory) || record.result != 0) {
    (void)image.Adopt(nothing, nullptr, 0);  // a failed load holds no image
    return -1;
  }
  const MemoryMapping mapping = MapExactly(shared, record.sharedBytes);
  const LImage2D::Description described{record.width, record.height, record.bitsPerPixel, record.fileType,
                                        record.planes};
  // Pictures always come in the shared file.
  if (!dataPath.empty() || !image.Adopt(described, static_cast<const uint8_t*>(mapping.Data()), mapping.Bytes())) {
    (void)image.Adopt(nothing, nullptr, 0);
    return HandOverFailed(path);
  }
  return 0;
}

bool TakeMeshCache(const std::string& path, uint64_t largest, std::vector<float>& millimetres,
                   std::vector<int32_t>& indices)
{
  const std::unique_ptr<PendingDecode> decode = DecodesAhead::Take(VolumeHelper(), kMeshRequest, path);
  if (!decode)
    return false;
  const auto quiet = [](std::string_view) {};
  const HelperEnd end = decode->run->Finish(TimeLimit(path), {quiet, quiet});
  DecodedRecord record;
  std::string dataPath;
  if (end.kind != HelperEnd::Kind::Exited || end.code != 0 || !TakeResult(end.result, record, dataPath) ||
      record.result != 0 || !dataPath.empty() || record.fileBytes > largest)
    return false;
  // Vertex numbers are 32-bit; the sizes must account for the shared file exactly.
  const uint64_t points = record.meshPoints, count = record.meshIndices;
  if (points > uint64_t(INT32_MAX) || count % 3 != 0 || count > (uint64_t(1) << 40) ||
      record.sharedBytes != points * 3 * sizeof(float) + count * sizeof(int32_t))
    return false;
  const MemoryMapping mapping = MapExactly(decode->shared, record.sharedBytes);
  if (record.sharedBytes > 0 && !mapping.Data())
    return false;
  const auto* bytes = static_cast<const char*>(mapping.Data());
  millimetres.resize(points * 3);
  indices.resize(count);
  if (record.sharedBytes > 0) {
    std::memcpy(millimetres.data(), bytes, millimetres.size() * sizeof(float));
    std::memcpy(indices.data(), bytes + millimetres.size() * sizeof(float), count * sizeof(int32_t));
  }
  return std::all_of(millimetres.begin(), millimetres.end(), [](float v) { return std::isfinite(v); }) &&
         std::all_of(indices.begin(), indices.end(), [&](int32_t i) { return i >= 0 && uint64_t(i) < points; });
}

}  // namespace decoder
