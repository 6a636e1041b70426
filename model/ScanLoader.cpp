// Opening a scan: the folder's files sorted by name, the scan and every result file read
// into fresh slots and checked against the scan.
#include "model/ScanLoader.h"

#include "data/DataFileFolder.h"
#include "data/Diagnostics.h"
#include "data/LMesh.h"
#include "data/ReadBounds.h"
#include "data/RenameNoReplace.h"
#include "data/WriteTarget.h"
#include "data/XmlReadResult.h"
#include "model/DisplayedObjects.h"
#include "model/LoadMessages.h"
#include "model/SavePaths.h"
#include "model/ScanFolderScan.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Markers and splines a scan without such a file can take.
constexpr int kDefaultPointCapacity = 3000;

// Files of a kind whose decode starts with the scan's: a folder has one of each, mostly; the
// rest wait for their turn, so that the helpers running at once stay few.
constexpr int kFilesAheadPerKind = 2;

const char* const kOpenScanTask = "open the scan";

// The message of a scan read that failed: memory that could not be had is not the file's fault.
std::string ScanReadMessage(int result)
{
  return result == kScanNoMemory ? loadmessages::NotEnoughMemory(kOpenScanTask) : loadmessages::FileError(ResultKind::OCT);
}

// Natural order, then at most a slot's worth of files. The suite's own file (the one that is
// preselected) is kept in place of the last one when it would fall beyond. Returns the
// message naming the files left out, "" when all fit.
std::string KeepSlotsWorth(CSortStringArray& paths, ResultKind kind)
{
  paths.SortNatural();
  const int count = paths.GetSize();
  if (count <= kSlotCapacity)
    return "";
  std::vector<std::string> tags;
  for (const std::string& path : paths)
    tags.push_back(scanfolder::Tag(kind, path));
  const int suites = scanfolder::PreselectedIndex(tags);
  const bool keepSuites = tags[size_t(suites)] == "Vamo" && suites >= kSlotCapacity;
  CSortStringArray kept;
  std::vector<std::string> leftOut;
  for (int i = 0; i < count; ++i) {
    const bool keep = keepSuites ? (i < kSlotCapacity - 1 || i == suites) : i < kSlotCapacity;
    if (keep)
      kept.Add(paths[i]);
    else
      leftOut.push_back(scanfolder::FileName(paths[i]));
  }
  paths = std::move(kept);
  return loadmessages::NotAllLoaded(kind, count, kSlotCapacity, leftOut);
}

// A result XML file: the reader's failure, or a surface grid that is not the scan's.
template <typename Surface>
std::string ReadSurfaceFile(Surface& record, const std::string& path, ResultKind kind, const LOCTVolume& scan)
{
  const int result = record.ReadXml(path, readbounds::SurfacesFileBytes(scan.sizeX, scan.sizeZ));
  if (result != kXmlOk)
    return loadmessages::ForXmlResult(kind, result);
  if (record.surfaceSizeX != scan.sizeX || record.surfaceSizeZ != scan.sizeZ)
    return loadmessages::SizeMismatch(kind);
  return "";
}

template <typename Record>
std::string ReadPointFile(Record& record, const std::string& path, ResultKind kind, const LOCTVolume& scan)
{
  const int result = record.ReadXml(path, readbounds::PointFileBytes(scan.sizeX, scan.sizeY, scan.sizeZ));
  return result == kXmlOk ? "" : loadmessages::ForXmlResult(kind, result);
}

bool HasSameSize(const LOCTVolume& a, const LOCTVolume& b)
{
  return a.sizeX == b.sizeX && a.sizeY == b.sizeY && a.sizeZ == b.sizeZ;
}

// The largest cache a mesh of these labels can have, by their boundary voxels (a pass over
// the voxels, cheap beside reading the cache) and by their own voxel size, in whose
// millimetres the cache is written.
uint64_t LargestMeshCache(const LOCTVolume& labels, const int size[3], const float spacing[3])
{
  const uint64_t boundary = CountMeshBoundaryVoxels(labels.Voxels(), size, labels.bytesPerVoxel, labels.WrittenVoxels());
  return readbounds::MeshCacheBytes(size, spacing, boundary);
}

// A cache written before its label file was changed describes older labels.
bool IsUpToDateCache(const std::string& cache, const std::string& labels)
{
  std::error_code error;
  const auto cacheTime = fs::last_write_time(cache, error);
  if (error)
    return false;
  const auto labelTime = fs::last_write_time(labels, error);
  return !error && cacheTime >= labelTime;
}

// The path up to its last "." (the whole path when its name has none).
std::string WithoutExtension(const std::string& path)
{
  const std::string name = scanfolder::FileName(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
}

bool IsTiffPath(const std::string& path)
{
  return scanfolder::HasExtension(path, ".tif") || scanfolder::HasExtension(path, ".tiff");
}

// What a folder entry of the mode is when it is neither a regular file nor a folder ("a
// FIFO"), "" otherwise.
std::string NotAFileType(mode_t mode)
{
  switch (mode & S_IFMT) {
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFBLK: return "a block device";
    case S_IFCHR: return "a character device";
    default: return "";
  }
}

// A name the folder's sorting would take for a result (not the scan: its files are named
// by the scan's reader, which refuses them itself).
bool IsResultName(const std::string& path)
{
  for (int kind = int(ResultKind::RefSurf); kind < kResultKindCount; ++kind)
    if (scanfolder::IsOfKind(static_cast<ResultKind>(kind), path))
      return true;
  return false;
}

bool Exists(const std::string& path)
{
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// A folder's entries as the folder scan takes them: the paths of its regular files, and the
// results' names that are no files, with what they are.
struct FolderListing {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> notFiles;
};

FolderListing ListFolder(const writetarget::HeldFolder& held, const std::string& folder)
{
  FolderListing listing;
  const std::string prefix = fs::path(folder).has_filename() ? folder + "/" : folder;
  for (const std::string& name : writetarget::NamesIn(held.Fd())) {
    struct stat st {};
    // Hidden files are not the scan's: a save's temporary, say, left by a killed process.
    if (writetarget::IsHiddenName(name) || ::fstatat(held.Fd(), name.c_str(), &st, 0) != 0)
      continue;
    if (S_ISREG(st.st_mode))
      listing.files.push_back(prefix + name);
    else if (const std::string type = NotAFileType(st.st_mode); !type.empty() && IsResultName(prefix + name))
      listing.notFiles.emplace_back(prefix + name, type);
  }
  return listing;
}

}  // namespace

std::string FolderScanPath(const std::string& folder)
{
  writetarget::WriteFailure refused;
  const std::unique_ptr<writetarget::HeldFolder> held = writetarget::HeldFolder::Hold(folder, refused);
  if (!held)
    return "";
  const std::string scan = scanfolder::SortFolder(ListFolder(*held, folder).files).scanPath;
  return !scan.empty() && ListedFileInFolder(folder, scan) ? scan : "";
}


ScanLoader::ScanLoader(WorkspacePrompts& prompts, const LSettings& settings, bool headerApproval)
    : m_Prompts(prompts), m_Settings(settings), m_HeaderApproval(headerApproval)
{
}

bool ScanLoader::Fail(const std::string& message, const std::string& detail)
{
  m_Prompts.ShowMessage(message, detail);
  return false;
}

bool ScanLoader::FailOn(const std::string& message, const std::string& path, const diag::ScopedReasons& reasons)
{
  return Fail(message, loadmessages::Detail(path, reasons.Text()));
}

// The user chose the folder, not what lies in it: a file found there that is a link leading
// out of it (a colleague's, in a shared folder, to a private file of the user's) is not read,
// and the folder is refused with the kind's message, as for a file that cannot be read.
bool ScanLoader::AllInFolder(const std::string& folder, const scanfolder::FolderContents& contents)
{
  const diag::ScopedReasons reasons;
  if (!contents.scanPath.empty() && !ListedFileInFolder(folder, contents.scanPath))
    return FailOn(loadmessages::FileError(ResultKind::OCT), contents.scanPath, reasons);
  for (int kind = 0; kind < kResultKindCount; ++kind)
    for (const std::string& path : contents.lists[kind])
      if (!ListedFileInFolder(folder, path))
        return FailOn(loadmessages::FileError(static_cast<ResultKind>(kind)), path, reasons);
  return true;
}

// The renames go through the folder opened once, as every write into it does.
bool ScanLoader::RenameOlderNames(const std::vector<std::pair<std::string, std::string>>& renames)
{
  if (renames.empty())
    return true;
  writetarget::WriteFailure failure;
  const writetarget::OpenFolder folder = writetarget::OpenFolderOf(renames.front().first, failure);
  for (const auto& [from, to] : renames) {
    const std::string detail = loadmessages::Detail(from, "It cannot be renamed to " + to + ".");
    if (failure.IsSet())
      return Fail(failure.reason, detail);
    if (const int renameError =
            RenameNoReplace(folder.fd.Get(), scanfolder::FileName(from), scanfolder::FileName(to)))
      return Fail(std::strerror(renameError), detail);
  }
  return true;
}

void ScanLoader::ShowNotRegularFiles(std::vector<std::pair<std::string, std::string>> pathsAndTypes) const
{
  std::sort(pathsAndTypes.begin(), pathsAndTypes.end());
  std::vector<std::string> names;
  std::string detail;
  for (const auto& [path, type] : pathsAndTypes) {
    names.push_back(scanfolder::FileName(path));
    detail += (detail.empty() ? "" : "\n") + path + " is " + type + ", not a regular file.";
  }
  m_Prompts.ShowMessage(loadmessages::NotRegularFiles(names), detail);
}

bool ScanLoader::StageFolder(const std::string& folder, StagedScan& staged)
{
  // The folder is held from here on and read through what is held, so that the renames
  // below, the mesh caches and every later save go into the folder listed now.
  writetarget::WriteFailure refused;
  staged.heldFolder = writetarget::HeldFolder::Hold(folder, refused);
  if (!staged.heldFolder)
    return Fail(refused.taken ? loadmessages::FileError(ResultKind::OCT) : loadmessages::kUnsupportedScan,
                refused.Text());
  FolderListing listing = ListFolder(*staged.heldFolder, folder);
  // Such an entry is never read (a FIFO would block the open), but the user, who knows the
  // result is there, is told why it is missing.
  if (!listing.notFiles.empty())
    ShowNotRegularFiles(listing.notFiles);
  const scanfolder::FolderContents contents = scanfolder::SortFolder(std::move(listing.files));
  if (!RenameOlderNames(contents.renames))
    return false;

  staged.scanFolder = folder;
  staged.scanPath = contents.scanPath;
  if (!AllInFolder(folder, contents))
    return false;
  LResultSlots& results = *staged.results;
  const auto fill = [&](CSortStringArray& list, ResultKind kind) {
    for (const std::string& path : contents.lists[static_cast<int>(kind)])
      list.Add(path);
  };
  fill(results.refSurf.pathList, ResultKind::RefSurf);
  fill(results.surfaces.pathList, ResultKind::Surfaces);
  fill(results.proj.pathList, ResultKind::Proj);
  fill(results.disc.pathList, ResultKind::Disc);
  fill(results.vessel.pathList, ResultKind::Vessel);
  fill(results.sead.pathList, ResultKind::SEAD);
  fill(results.gridCenter.pathList, ResultKind::GridCenter);
  fill(results.markers.pathList, ResultKind::Markers);
  fill(results.splines.pathList, ResultKind::Splines);
  return true;
}

void ScanLoader::StageScanFile(const std::string& path, StagedScan& staged)
{
  staged.scanPath = path;
  const size_t slash = path.find_last_of('/');
  staged.scanFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  // A folder that cannot be held is written by its path, each write walking it again.
  writetarget::WriteFailure unheld;
  staged.heldFolder = writetarget::HeldFolder::Hold(writetarget::FolderOf(path), unheld);
}

bool ScanLoader::RunLoaderChain(StagedScan& staged)
{
  // Helper processes decode the scan, the labels and the pictures side by side while this
  // process reads the other files itself; each loader takes its files' results in its turn,
  // so that the messages, and where the chain stops, are those of reading one after another.
  decoder::DecodesAhead ahead;
  StartDecodesAhead(staged, ahead);
  LResultSlots& results = *staged.results;
  LOCTVolume& scan = *staged.volume;
  const bool loaded = LoadOCT(staged) && LoadRefSurf(results.refSurf, scan) &&
                      LoadSurfaces(results.surfaces, scan) && LoadProj(results.proj, scan) &&
                      LoadDisc(results.disc, scan) && LoadVessel(results.vessel, scan) && LoadSEAD(results.sead, scan) &&
                      LoadGridCenter(results.gridCenter, scan) && LoadMarkers(results.markers, scan) &&
                      LoadSplines(results.splines, scan);
  m_StampsAhead.clear();
  return loaded;
}

void ScanLoader::StartDecodesAhead(const StagedScan& staged, decoder::DecodesAhead& ahead)
{
  m_StampsAhead.clear();
  if (!staged.scanPath.empty())
    ahead.StartVolume(staged.scanPath, decoder::VoxelUse::Scan);
  const LResultSlots& results = *staged.results;
  const auto startKind = [&](const CSortStringArray& list, ResultKind kind) {
    CSortStringArray paths = list;
    paths.SortNatural();
    for (int i = 0; i < std::min(paths.GetSize(), kFilesAheadPerKind); ++i) {
      // Taken before the read, as the loader takes it for a file it reads itself.
      m_StampsAhead[{kind, paths[i]}] = FileStamp::Take(savepaths::EditedFiles(kind, paths[i]));
      if (kind == ResultKind::Vessel || kind == ResultKind::SEAD) {
        ahead.StartVolume(paths[i], decoder::VoxelUse::Labels);
        ahead.StartMeshCache(scanfolder::MeshCachePath(paths[i]));
      } else {
        ahead.StartImage(paths[i]);
      }
    }
  };
  startKind(results.proj.pathList, ResultKind::Proj);
  startKind(results.disc.pathList, ResultKind::Disc);
  startKind(results.vessel.pathList, ResultKind::Vessel);
  startKind(results.sead.pathList, ResultKind::SEAD);
}

FileStamp ScanLoader::StampBeforeRead(ResultKind kind, const std::string& path)
{
  const auto ahead = m_StampsAhead.find({kind, path});
  if (ahead == m_StampsAhead.end())
    return FileStamp::Take(savepaths::EditedFiles(kind, path));
  FileStamp stamp = std::move(ahead->second);
  m_StampsAhead.erase(ahead);
  return stamp;
}

bool ScanLoader::LoadOCT(StagedScan& staged)
{
  const diag::ScopedReasons reasons;
  if (staged.scanPath.empty()) {
    // No reader sees a folder without a scan, so it is said here.
    diag::Error("None of the files of " + staged.scanFolder +
                " is a scan: none holds \"_OCT\" with a scan file's extension");
    return FailOn(loadmessages::kUnsupportedScan, staged.scanFolder, reasons);
  }
  if (IsTiffPath(staged.scanPath) && !ConvertTiffScan(staged))
    return false;
  const int result = staged.volume->ReadScanFile(staged.scanPath);
  if (result == kScanUnsupported)
    return FailOn(loadmessages::kUnsupportedScan, staged.scanPath, reasons);
  if (result != kScanOk)
    return FailOn(ScanReadMessage(result), staged.scanPath, reasons);
  return true;
}

// A 3-D TIFF carries no voxel size: the user gives it, and the scan is kept as a MetaImage
// file beside the TIFF, which is then read like any other scan.
bool ScanLoader::ConvertTiffScan(StagedScan& staged)
{
  const diag::ScopedReasons reasons;
  LOCTVolume tiff;
  const int result = tiff.ReadScanFile(staged.scanPath);
  if (result == kScan2DTiff)
    return FailOn(loadmessages::kNot3DTiff, staged.scanPath, reasons);
  if (result != kScanOk)
    return FailOn(ScanReadMessage(result), staged.scanPath, reasons);
  float micrometres[3] = {};
  if (!m_Prompts.AskVoxelSize(micrometres))
    return false;
  const float spacing[3] = {micrometres[0] / 1000.0f, micrometres[1] / 1000.0f, micrometres[2] / 1000.0f};
  tiff.SetVoxelSize(spacing);
  // The conversion never replaces a file that is already there (a device's own ".raw").
  const std::string base = WithoutExtension(staged.scanPath);
  const std::string header = base + ".mhd";
  for (const std::string& converted : {header, base + ".raw"})
    if (Exists(converted))
      return Fail(loadmessages::FileError(ResultKind::OCT),
                  loadmessages::Detail(converted, "A file of this name is there already; the scan is not converted over it."));
  const int written = tiff.WriteMetaImage(header);
  if (written != 0)
    return FailOn(written == kWriteNoMemory ? loadmessages::NotEnoughMemory(kOpenScanTask)
                                            : loadmessages::FileError(ResultKind::OCT),
                  header, reasons);
  staged.scanPath = header;
  return true;
}

// The steps every kind shares: sort the files (at most a slot's worth, the user told of any
// left out), read each into its object (readOne gives the message of a file that cannot be
// used, "" otherwise), then preselect the suite's file.
template <typename Record, typename ReadOne>
bool ScanLoader::ReadKindFiles(LResultSlot<Record>& slot, ResultKind kind, ReadOne readOne)
{
  const std::string notAllLoaded = KeepSlotsWorth(slot.pathList, kind);
  if (!notAllLoaded.empty())
    m_Prompts.ShowMessage(notAllLoaded);
  slot.count = slot.pathList.GetSize();
  for (int i = 0; i < slot.count; ++i) {
    const diag::ScopedReasons reasons;
    // Taken before the read: a file rewritten while it was read counts as changed.
    slot.stamps[size_t(i)] = StampBeforeRead(kind, slot.pathList[i]);
    const std::string message = readOne(slot.objects[size_t(i)], slot.pathList[i], i);
    if (!message.empty())
      return FailOn(message, slot.pathList[i], reasons);
  }
  std::vector<std::string> tags;
  for (const std::string& path : slot.pathList)
    tags.push_back(scanfolder::Tag(kind, path));
  slot.selected = scanfolder::PreselectedIndex(tags);
  return true;
}

// A file of more markers or splines than the panes show is read whole, shown in part, and
// the user is told, so that nothing is dropped without a word.
template <typename Record>
std::string ScanLoader::ReadAndTellWhenCut(Record& record, const std::string& path, ResultKind kind,
                                           const LOCTVolume& scan)
{
  std::string message = ReadPointFile(record, path, kind, scan);
  if (message.empty() && record.count > kMaxDisplayedMarkers)
    m_Prompts.ShowMessage(
        loadmessages::OnlyFirstShown(kind, scanfolder::FileName(path), record.count, kMaxDisplayedMarkers));
  return message;
}

bool ScanLoader::LoadRefSurf(LRefSurfSlot& slot, const LOCTVolume& scan)
{
  const bool read = ReadKindFiles(slot, ResultKind::RefSurf, [&](LRefSurface& surface, const std::string& path, int) {
    return ReadSurfaceFile(surface, path, ResultKind::RefSurf, scan);
  });
  if (!read)
    return false;
  // Reference surfaces are never preselected: a new scan is shown unflattened.
  slot.selected = 0;
  slot.flatteningIndex = 0;
  return true;
}

bool ScanLoader::LoadSurfaces(LShownSlot<LSurfaces>& slot, LOCTVolume& scan)
{
  const bool read = ReadKindFiles(slot, ResultKind::Surfaces, [&](LSurfaces& surfaces, const std::string& path, int) {
    return ReadSurfaceFile(surfaces, path, ResultKind::Surfaces, scan);
  });
  if (!read)
    return false;
  if (slot.count > 0)
    scan.centerType = slot.objects[size_t(slot.selected)].header.centerType;
  return true;
}

bool ScanLoader::LoadProj(LResultSlot<LImage2D>& slot, const LOCTVolume& scan)
{
  return LoadImages(slot, ResultKind::Proj, scan);
}

bool ScanLoader::LoadDisc(LResultSlot<LImage2D>& slot, const LOCTVolume& scan)
{
  return LoadImages(slot, ResultKind::Disc, scan);
}

bool ScanLoader::LoadImages(LResultSlot<LImage2D>& slot, ResultKind kind, const LOCTVolume& scan)
{
  return ReadKindFiles(slot, kind, [&](LImage2D& image, const std::string& path, int) -> std::string {
    if (image.Load(path) != 0)
      return loadmessages::FileError(kind);
    return image.GetWidth() == scan.sizeX && image.GetHeight() == scan.sizeZ ? "" : loadmessages::SizeMismatch(kind);
  });
}

bool ScanLoader::LoadVessel(LLabelSlot& slot, const LOCTVolume& scan)
{
  return LoadLabels(slot, ResultKind::Vessel, scan, m_Settings.MeshSmoothingVessel);
}

bool ScanLoader::LoadSEAD(LLabelSlot& slot, const LOCTVolume& scan)
{
  return LoadLabels(slot, ResultKind::SEAD, scan, m_Settings.MeshSmoothingSEAD);
}

bool ScanLoader::LoadLabels(LLabelSlot& slot, ResultKind kind, const LOCTVolume& scan, int smoothing)
{
  const int scanSize[3] = {scan.sizeX, scan.sizeY, scan.sizeZ};
  const float scanSpacing[3] = {scan.spacingX, scan.spacingY, scan.spacingZ};
  if (slot.pathList.IsEmpty()) {
    // Labels painted on a scan without a label file go into an empty volume of its size
    // (a new volume reads as 0, and holds memory only where it is painted).
    LOCTVolume& labels = *slot.defaultObject;
    if (labels.CreateVolume(scanSize, scan.format, scanSpacing, 1, scan.laterality, scan.centerType) != 0)
      return Fail(loadmessages::NotEnoughMemory(kOpenScanTask));
    slot.defaultMesh->SetLabelVolume(scanSize, scanSpacing, labels.Voxels(), 1);
    (void)slot.defaultMesh->Build(false, smoothing);  // an empty mesh takes no memory
  }
  return ReadKindFiles(slot, kind, [&](LOCTVolume& labels, const std::string& path, int i) -> std::string {
    if (const int read = labels.ReadLabelFile(path); read != kScanOk)
      return read == kScanNoMemory ? loadmessages::NotEnoughMemory(kOpenScanTask) : loadmessages::FileError(kind);
    if (!HasSameSize(labels, scan))
      return loadmessages::SizeMismatch(kind);
    // The mesh is cached beside the label file; a cache that is older or unreadable (not a
    // regular file, or larger than any mesh of such a label) is rebuilt.
    LMesh& mesh = slot.meshes[size_t(i)];
    const std::string cache = scanfolder::MeshCachePath(path);
    const int size[3] = {labels.sizeX, labels.sizeY, labels.sizeZ};
    const float spacing[3] = {labels.spacingX, labels.spacingY, labels.spacingZ};
    if (IsUpToDateCache(cache, path) &&
        mesh.ReadVtk(cache, scanSize, scanSpacing, LargestMeshCache(labels, size, spacing)) == 0)
      return "";
    mesh.SetLabelVolume(size, spacing, labels.Voxels(), labels.bytesPerVoxel);
    if (!mesh.Build(true, smoothing, labels.WrittenVoxels()))
      return loadmessages::NotEnoughMemory(kOpenScanTask);
    // Data on a read-only disk opens all the same: the mesh is kept in memory and built
    // again at the next opening. A link under the cache's name is never written through:
    // in a shared folder anyone may have put it there.
    if (const writetarget::WriteFailure taken = writetarget::NameTaken(cache, writetarget::WriteOrigin::kProgram);
        taken.IsSet())
      m_Prompts.ShowMessage(loadmessages::NameRefused(cache, taken));
    else if (mesh.WriteVtk(cache) != 0)
      diag::Warning("The mesh cache " + cache + " cannot be written");
    return "";
  });
}

bool ScanLoader::LoadGridCenter(LGridCenterSlot& slot, const LOCTVolume& scan)
{
  if (slot.pathList.IsEmpty())
    slot.defaultObject->Create(scan.sizeX / 2, scan.sizeZ / 2, CreatedRecordHeader(scan, m_HeaderApproval));
  return ReadKindFiles(slot, ResultKind::GridCenter, [&scan](LGridCenter& center, const std::string& path, int) {
    return ReadPointFile(center, path, ResultKind::GridCenter, scan);
  });
}

bool ScanLoader::LoadMarkers(LMarkersSlot& slot, const LOCTVolume& scan)
{
  if (slot.pathList.IsEmpty())
    slot.defaultObject->Create(0, kDefaultPointCapacity, CreatedRecordHeader(scan, m_HeaderApproval));
  return ReadKindFiles(slot, ResultKind::Markers, [this, &scan](LMarkers& markers, const std::string& path, int) {
    return ReadAndTellWhenCut(markers, path, ResultKind::Markers, scan);
  });
}

bool ScanLoader::LoadSplines(LSplinesSlot& slot, const LOCTVolume& scan)
{
  if (slot.pathList.IsEmpty())
    slot.defaultObject->Create(0, kDefaultPointCapacity, CreatedRecordHeader(scan, m_HeaderApproval));
  return ReadKindFiles(slot, ResultKind::Splines, [this, &scan](LSplineSet& splines, const std::string& path, int) {
    return ReadAndTellWhenCut(splines, path, ResultKind::Splines, scan);
  });
}
