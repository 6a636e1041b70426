// Every reader of the program meets what a colleague may plant under the name it reads: it
// returns at once, says which file and why, and takes no memory for a file larger than its
// kind can be. A header's data file is read only from the header's own folder.
#include "data/DataFileFolder.h"
#include "data/Diagnostics.h"
#include "data/LExecutableList.h"
#include "data/LGrid.h"
#include "data/LGridCenter.h"
#include "data/LImage2D.h"
#include "data/LMarkers.h"
#include "data/LMesh.h"
#include "data/LOCTVolume.h"
#include "data/LRefSurface.h"
#include "data/LSplines.h"
#include "data/LSurfaces.h"
#include "data/ReadBounds.h"
#include "data/ReadableFile.h"
#include "data/TiffPageCheck.h"
#include "fixtures/ByteWriter.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/HeapInUse.h"
#include "fixtures/PeakResident.h"
#include "fixtures/PlantedThings.h"
#include "fixtures/ScanFolderFiles.h"
#include "fixtures/SharedFolder.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using fixtures::Planted;

namespace {

constexpr unsigned kSecondsPerRead = 30;
const int kSize[3] = {fixtures::kScanX, fixtures::kScanY, fixtures::kScanZ};
const float kSpacing[3] = {0.01f, 0.002f, 0.05f};
const uint64_t kVoxels = uint64_t(kSize[0]) * kSize[1] * kSize[2];
// A scan large enough that its size alone would let a mesh cache of 3 GB through, with a
// label of a few voxels in it.
const int kLargeSize[3] = {256, 512, 96};
const float kLargeSpacing[3] = {6.0f / 256, 2.0f / 512, 6.0f / 96};
const uint64_t kLargeVoxels = uint64_t(kLargeSize[0]) * kLargeSize[1] * kLargeSize[2];
constexpr uint64_t kFewInside = 8;
constexpr uint64_t kPlantedBytes = uint64_t(3) << 30;

// One reader on one path: true when it read the file.
struct Road {
  const char* what;
  const char* name;  // the name it reads, in the shared folder
  std::function<bool(const std::string&)> read;
};

const Road kRoads[] = {
    {"a Heidelberg scan", "s_OCT.vol", [](const std::string& p) { return LOCTVolume().ReadScanFile(p) == kScanOk; }},
    {"a MetaImage scan", "s_OCT.mhd", [](const std::string& p) { return LOCTVolume().ReadScanFile(p) == kScanOk; }},
    {"a NIfTI scan", "s_OCT.nii.gz", [](const std::string& p) { return LOCTVolume().ReadScanFile(p) == kScanOk; }},
    {"a surfaces file", "s_Surfaces_Vamo.xml",
     [](const std::string& p) { return LSurfaces().ReadXml(p, readbounds::SurfacesFileBytes(kSize[0], kSize[2])) == 0; }},
    {"a markers file", "s_Markers_Vamo.xml",
     [](const std::string& p) { return LMarkers().ReadXml(p, readbounds::PointFileBytes(kSize[0], kSize[1], kSize[2])) == 0; }},
    {"a mesh cache", "s_Vessel_Vamo.vtk",
     [](const std::string& p) {
       return LMesh().ReadVtk(p, kSize, kSpacing, readbounds::MeshCacheBytes(kSize, kSpacing, kVoxels)) == 0;
     }},
    {"the mesh cache of a few labelled voxels in a large scan", "b_Vessel_Vamo.vtk",
     [](const std::string& p) {
       return LMesh().ReadVtk(p, kLargeSize, kLargeSpacing,
                              readbounds::MeshCacheBytes(kLargeSize, kLargeSpacing, kFewInside)) == 0;
     }},
    {"the executables list", "Executables.xml", [](const std::string& p) { return LExecutableList().Read(p) == 0; }},
    {"a grid", "Grid_Circle_Macula_ETDRS.xml", [](const std::string& p) { return LGrid().ReadXml(p) == 0; }},
    {"an image", "s_Proj_Vamo.png", [](const std::string& p) { return LImage2D().Load(p) == 0; }},
};

bool IsMeshCache(const Road& road)
{
  return std::string(road.name).find(".vtk") != std::string::npos;
}

// Reads that are bounded by the scan: a huge file is refused without being read.
bool Bounded(const Road& road)
{
  const std::string name = road.name;
  return name.find(".xml") != std::string::npos ? name.find("_Vamo") != std::string::npos : IsMeshCache(road);
}

TEST(PlantedReads, EveryReaderRefusesWhatIsNotAFileAtOnceAndSaysWhy)
{
  const SharedFolder shared;
  if (!shared.Ready())
    GTEST_SKIP() << SharedFolder::SkipReason();
  const TempDir mine;
  ASSERT_TRUE(fixtures::WriteText(mine.File("notes.txt"), "private notes\n"));
  for (const Planted thing : {Planted::Pipe, Planted::Socket, Planted::Folder, Planted::LinkToPipe}) {
    for (const Road& road : kRoads) {
      SCOPED_TRACE(std::string(fixtures::Describe(thing)) + " read as " + road.what);
      ASSERT_TRUE(fixtures::Plant(shared, road.name, thing, mine.File("notes.txt")));
      const diag::ScopedReasons reasons;
      {
        const fixtures::Watchdog watchdog(kSecondsPerRead);
        EXPECT_FALSE(road.read(shared.File(road.name)));
      }
      if (!IsMeshCache(road)) {  // the cache's reader prints nothing
        EXPECT_NE(reasons.Text().find(shared.File(road.name) + ": is a"), std::string::npos) << reasons.Text();
      }
    }
  }
}

// A sparse file of 3 GB under a result's or a cache's name is refused by its size, before any
// memory is taken for it.
TEST(PlantedReads, AFileLargerThanItsKindCanBeIsRefusedUnread)
{
  const SharedFolder shared;
  if (!shared.Ready())
    GTEST_SKIP() << SharedFolder::SkipReason();
  ASSERT_GT(readbounds::MeshCacheBytes(kLargeSize, kLargeSpacing, kLargeVoxels), kPlantedBytes)
      << "the large scan's size alone lets the planted file through";
  for (const Road& road : kRoads) {
    if (!Bounded(road))
      continue;
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(fixtures::Plant(shared, road.name, Planted::HugeSparse, ""));
    const diag::ScopedReasons reasons;
    const size_t heapBefore = fixtures::HeapInUse();
    fixtures::ResetPeakResident();
    const uint64_t peakBefore = fixtures::PeakResidentBytes();
    {
      const fixtures::Watchdog watchdog(kSecondsPerRead);
      EXPECT_FALSE(road.read(shared.File(road.name)));
    }
    EXPECT_LT(fixtures::PeakResidentBytes(), peakBefore + kPlantedBytes / 4) << "no memory taken for the file";
    EXPECT_LT(fixtures::HeapInUse(), heapBefore + (size_t(1) << 20)) << "no memory kept for the file";
    if (!IsMeshCache(road)) {
      EXPECT_NE(reasons.Text().find("3221225472 bytes is larger than a scan of this size needs"), std::string::npos)
          << reasons.Text();
    }
  }
}

// An XML text never holds a zero byte, and a sparse file is mostly zeros: every XML reader
// refuses a file at its first zero byte, naming the file and where the zero lies, and what
// the file costs is what lies before it, whatever bound the reader was given (the grid and
// the executables list have none).
TEST(PlantedReads, AnXmlFileIsRefusedAtItsFirstZeroByte)
{
  const struct {
    const char* root;
    std::function<int(const std::string&)> read;
  } kReaders[] = {
      {"surfaces", [](const std::string& p) { return LSurfaces().ReadXml(p); }},
      {"reference_surface", [](const std::string& p) { return LRefSurface().ReadXml(p); }},
      {"grid_center", [](const std::string& p) { return LGridCenter().ReadXml(p); }},
      {"markers", [](const std::string& p) { return LMarkers().ReadXml(p); }},
      {"splines", [](const std::string& p) { return LSplines().ReadXml(p); }},
      {"grid", [](const std::string& p) { return LGrid().ReadXml(p); }},
      {"executables", [](const std::string& p) { return LExecutableList().Read(p); }},
  };
  const TempDir dir;
  for (const auto& reader : kReaders) {
    const std::string head = std::string("<?xml version=\"1.0\"?>\n<") + reader.root + ">\n<version>4.0.0</version>\n";
    const struct {
      const char* what;
      std::string text;
      uint64_t size;  // the file's size, its end a hole
    } kFiles[] = {
        {"a zero byte early", head + std::string(1, '\0') + "</" + reader.root + ">\n", 0},
        {"a sparse 3 GB after a real head", head, kPlantedBytes},
    };
    for (const auto& file : kFiles) {
      SCOPED_TRACE(std::string(reader.root) + ", " + file.what);
      const std::string path = dir.File(std::string(reader.root) + ".xml");
      ASSERT_TRUE(fixtures::WriteText(path, file.text));
      if (file.size > 0)
        fs::resize_file(path, file.size);
      const diag::ScopedReasons reasons;
      fixtures::ResetPeakResident();
      const uint64_t peakBefore = fixtures::PeakResidentBytes();
      {
        const fixtures::Watchdog watchdog(kSecondsPerRead);
        EXPECT_EQ(reader.read(path), -1);
      }
      EXPECT_LT(fixtures::PeakResidentBytes(), peakBefore + (uint64_t(64) << 20)) << "only the head was read";
      EXPECT_NE(reasons.Text().find(path + ": holds a zero byte at byte " + std::to_string(head.size())),
                std::string::npos)
          << reasons.Text();
    }
  }
}

// The bounds let every file the program itself writes for the scan pass, with room to spare.
TEST(PlantedReads, RealFilesOfTheScanPassTheirBounds)
{
  const TempDir dir;
  ASSERT_TRUE(fixtures::WriteFullFolder(dir.File("full")));
  const std::string f = dir.File("full") + "/s";
  EXPECT_EQ(LSurfaces().ReadXml(f + "_Surfaces_Vamo.xml", readbounds::SurfacesFileBytes(kSize[0], kSize[2])), 0);
  EXPECT_EQ(LMarkers().ReadXml(f + "_Markers_Vamo.xml", readbounds::PointFileBytes(kSize[0], kSize[1], kSize[2])), 0);
}

// A surfaces file read without its scan is bounded by the grid its head declares, and never by
// more than the grid of the largest scan the readers accept.
TEST(PlantedReads, ASurfacesFileWithoutItsScanIsBoundedByTheGridItDeclares)
{
  const uint64_t largest = readbounds::SurfacesFileBytes(int(kMaxScanVoxels / 1024), 1024);
  const struct {
    const char* head;
    uint64_t bound;
  } kHeads[] = {
      {"<surfaces><scan_characteristics><size><x>512</x><y>1024</y><z>128</z></size>",
       readbounds::SurfacesFileBytes(512, 128)},
      {"<size><x>16</x><z>6</z></size><surface_size><x>512</x><z>128</z></surface_size>",
       readbounds::SurfacesFileBytes(512, 128)},
      {"<surface_size><x>16</x><z>6</z></surface_size>", readbounds::SurfacesFileBytes(16, 6)},
      {"<size>\n  <x> 16 </x>\n  <z>6</z>\n</size><x>9999</x>", readbounds::SurfacesFileBytes(16, 6)},
      {"<surfaces><version>4.0.0</version>", readbounds::SurfacesFileBytes(0, 0)},
      {"<size><x>-5</x><z>7</z></size>", readbounds::SurfacesFileBytes(0, 7)},
      {"<size><x>2000000000</x><z>1024</z></size>", largest},
      {"<size><x>512</x><z>128</z>", readbounds::SurfacesFileBytes(0, 0)},  // the size never ends
  };
  for (const auto& h : kHeads) {
    SCOPED_TRACE(h.head);
    EXPECT_EQ(readbounds::DeclaredSurfacesFileBytes(h.head), h.bound);
  }
  // The real file of the scan passes the bound of the grid it declares.
  const TempDir dir;
  ASSERT_TRUE(fixtures::WriteFullFolder(dir.File("full")));
  const std::string surfaces = dir.File("full/s_Surfaces_Vamo.xml");
  std::string head;
  ASSERT_TRUE(readable::ReadHead(surfaces, readbounds::kResultHeaderBytes, head));
  EXPECT_EQ(readbounds::DeclaredSurfacesFileBytes(head), readbounds::SurfacesFileBytes(kSize[0], kSize[2]));
  EXPECT_EQ(LSurfaces().ReadXml(surfaces, readbounds::DeclaredSurfacesFileBytes(head)), 0);
}

// The mesh cache the program writes for a label passes the bound counted from that label.
TEST(PlantedReads, TheMeshCacheOfEveryLabelPassesItsBound)
{
  const auto checkerboard = [](uint64_t x, uint64_t y, uint64_t z) { return (x + y + z) % 2 == 1; };
  const auto fewVoxels = [](uint64_t x, uint64_t y, uint64_t z) {
    return (x / 2 == 3 && y / 2 == 5 && z / 2 == 1) || (x == 12 && y == 20 && z == 4);
  };
  const auto none = [](uint64_t, uint64_t, uint64_t) { return false; };
  const struct {
    const char* what;
    int bytesPerVoxel;
    unsigned short value;  // of the set voxels
    std::function<bool(uint64_t, uint64_t, uint64_t)> set;
  } kLabels[] = {
      // Every other voxel set: the densest label there is, with the largest mesh of the size.
      {"the densest label", 1, 255, checkerboard},
      {"the densest label, just inside", 1, 128, checkerboard},
      {"the densest 16-bit label, just inside", 2, 32768, checkerboard},
      {"a block and a voxel", 1, 255, fewVoxels},
      {"a block and a voxel of 16 bits", 2, 65535, fewVoxels},
      {"a solid layer", 1, 255, [](uint64_t, uint64_t y, uint64_t) { return y >= 5 && y < 19; }},
      {"every voxel", 2, 65535, [](uint64_t, uint64_t, uint64_t) { return true; }},
      {"no label", 1, 0, none},
  };
  const TempDir dir;
  for (const auto& label : kLabels) {
    SCOPED_TRACE(label.what);
    LOCTVolume labels;
    ASSERT_EQ(labels.CreateVolume(kSize, FormatMetaImage, kSpacing, label.bytesPerVoxel, LateralityOD, CenterMacula), 0);
    for (uint64_t i = 0; i < labels.VoxelCount(); ++i) {
      const uint64_t x = i % kSize[0], y = i / kSize[0] % kSize[1], z = i / kSize[0] / kSize[1];
      labels.Voxels()[i] = label.set(x, y, z) ? label.value : 0;
    }
    LMesh mesh;
    mesh.SetLabelVolume(kSize, kSpacing, labels.Voxels(), label.bytesPerVoxel);
    ASSERT_TRUE(mesh.Build(true, 0));
    ASSERT_EQ(mesh.WriteVtk(dir.File("labels.vtk")), 0);
    const uint64_t bound =
        readbounds::MeshCacheBytes(kSize, kSpacing, CountMeshBoundaryVoxels(labels.Voxels(), kSize, label.bytesPerVoxel));
    EXPECT_LT(fs::file_size(dir.File("labels.vtk")), bound);
    EXPECT_LE(bound, readbounds::MeshCacheBytes(kSize, kSpacing, kVoxels)) << "the scan's size caps the bound";
    LMesh read;
    EXPECT_EQ(read.ReadVtk(dir.File("labels.vtk"), kSize, kSpacing, bound), 0);
    EXPECT_EQ(read.GetIndexCount(), mesh.GetIndexCount());
  }
}

// A dense layer label of a large scan (7.4 M voxels set, as a segmented retinal layer has)
// has a mesh only where the layer ends: its cache is bounded by those voxels, so a sparse
// 3 GB file under the cache's name is refused unread, while the program's own cache of the
// label passes.
TEST(PlantedReads, ACacheBesideADenseLayerIsBoundedByTheLayersBoundary)
{
  LOCTVolume labels;
  ASSERT_EQ(labels.CreateVolume(kLargeSize, FormatMetaImage, kLargeSpacing, 1, LateralityOD, CenterMacula), 0);
  const uint64_t plane = uint64_t(kLargeSize[0]) * kLargeSize[1];
  for (uint64_t z = 0; z < uint64_t(kLargeSize[2]); ++z)
    std::fill_n(labels.Voxels() + z * plane + 100 * kLargeSize[0], 300 * kLargeSize[0], 255);
  const uint64_t bound = readbounds::MeshCacheBytes(
      kLargeSize, kLargeSpacing, CountMeshBoundaryVoxels(labels.Voxels(), kLargeSize, 1, labels.WrittenVoxels()));
  ASSERT_LT(bound, kPlantedBytes);
  const TempDir dir;
  const std::string planted = dir.File("planted.vtk");
  { std::ofstream{planted}; }
  fs::resize_file(planted, kPlantedBytes);
  EXPECT_NE(LMesh().ReadVtk(planted, kLargeSize, kLargeSpacing, bound), 0);

  LMesh mesh;
  mesh.SetLabelVolume(kLargeSize, kLargeSpacing, labels.Voxels(), 1);
  ASSERT_TRUE(mesh.Build(true, 0, labels.WrittenVoxels()));
  ASSERT_EQ(mesh.WriteVtk(dir.File("labels.vtk")), 0);
  LMesh read;
  EXPECT_EQ(read.ReadVtk(dir.File("labels.vtk"), kLargeSize, kLargeSpacing, bound), 0);
  EXPECT_EQ(read.GetIndexCount(), mesh.GetIndexCount());
}

std::string MetaImageHeader(const std::string& dataFile, int z = 2)
{
  return "ObjectType = Image\nNDims = 3\nDimSize = 4 3 " + std::to_string(z) +
         "\nElementType = MET_UCHAR\nElementDataFile = " + dataFile + "\n";
}

// A header's data file outside the header's folder is not read, whichever way it is named,
// unless a link of the user's own in a folder only the user can write leads there.
TEST(PlantedReads, AHeaderReadsItsDataOnlyFromItsOwnFolder)
{
  const TempDir dir;
  const std::string voxels(24, '\x07');
  fs::create_directories(dir.File("lab/sub"));
  fs::create_directories(dir.File("private"));
  ASSERT_TRUE(fixtures::WriteText(dir.File("private/secret.raw"), voxels));
  ASSERT_TRUE(fixtures::WriteText(dir.File("lab/sub/inside.raw"), voxels));
  ASSERT_TRUE(fixtures::WriteText(dir.File("lab/beside.raw"), voxels));
  fs::create_symlink(dir.File("private/secret.raw"), dir.File("lab/link.raw"));
  fs::create_symlink(dir.File("private"), dir.File("lab/linked"));
  fs::create_symlink("sub", dir.File("lab/inner"));
  const fs::perms kShared = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec;
  const fs::perms kOwn = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  const struct {
    const char* dataFile;
    bool read;
    bool readInOwnFolder;
  } kCases[] = {
      {"beside.raw", true, true},
      {"sub/inside.raw", true, true},
      {"sub/../beside.raw", true, true},
      {"inner/inside.raw", true, true},
      {"inner/../beside.raw", true, true},
      {"../private/secret.raw", false, false},
      {"link.raw", false, true},
      {"linked/secret.raw", false, true},
      {"linked/../lab/beside.raw", false, false},  // a link of the user's leads to its own place only
      {"LIST\nbeside.raw\n../private/secret.raw", false, false},
      {"LIST\nbeside.raw\nlink.raw", false, true},
      {"LIST\nbeside.raw\nsub/inside.raw", true, true},
  };
  for (const fs::perms lab : {kShared, kOwn}) {
    fs::permissions(dir.File("lab"), lab);
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.dataFile) + (lab == kOwn ? " in a folder only the user can write" : ""));
      ASSERT_TRUE(fixtures::WriteText(dir.File("lab/s_OCT.mhd"), MetaImageHeader(c.dataFile)));
      const diag::ScopedReasons reasons;
      LOCTVolume volume;
      const bool read = lab == kOwn ? c.readInOwnFolder : c.read;
      EXPECT_EQ(volume.ReadScanFile(dir.File("lab/s_OCT.mhd")) == kScanOk, read) << reasons.Text();
      if (!read) {
        EXPECT_NE(reasons.Text().find("of its header " + dir.File("lab/s_OCT.mhd")), std::string::npos)
            << reasons.Text();
      }
    }
  }
  fs::permissions(dir.File("lab"), kShared);
  const std::string absolute = dir.File("private/secret.raw");
  ASSERT_TRUE(fixtures::WriteText(dir.File("lab/s_OCT.mhd"), MetaImageHeader(absolute)));
  EXPECT_NE(LOCTVolume().ReadScanFile(dir.File("lab/s_OCT.mhd")), kScanOk) << "an absolute path elsewhere";
  // An Analyze header's data file found by its name, a link out of the folder.
  ASSERT_TRUE(fixtures::WriteVolume(dir.File("private/a.hdr"), 4, 3, 2, 1, false));
  fs::copy_file(dir.File("private/a.hdr"), dir.File("lab/a.hdr"));
  fs::create_symlink(dir.File("private/a.img"), dir.File("lab/a.img"));
  EXPECT_NE(LOCTVolume().ReadScanFile(dir.File("lab/a.hdr")), kScanOk);
}

// A file found by listing a folder may be a link out of it only when it is the user's own and
// lies in a folder nobody else can write: a colleague's link, or the user's own moved into a
// folder others can write, is refused with the reason.
TEST(PlantedReads, AListedLinkOutOfTheFolderIsFollowedOnlyWhereOnlyTheUserCouldHavePutIt)
{
  const SharedFolder shared(0775);
  if (!shared.Ready())
    GTEST_SKIP() << SharedFolder::SkipReason();
  const TempDir elsewhere, own;
  ASSERT_TRUE(fixtures::WriteText(elsewhere.File("s_Markers_Vamo.xml"), "<markers/>"));
  fs::permissions(own.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::create_symlink(elsewhere.File("s_Markers_Vamo.xml"), own.File("mine.xml"));
  fs::create_symlink(elsewhere.File("s_Markers_Vamo.xml"), shared.File("mine.xml"));
  ASSERT_TRUE(shared.PlantLink("hers.xml", elsewhere.File("s_Markers_Vamo.xml")));
  const struct {
    fs::path folder;
    const char* name;
    const char* refusal;  // null: followed
  } kCases[] = {
      {own.Path(), "mine.xml", nullptr},
      {shared.Path(), "mine.xml", "is a link of yours out of the folder"},
      {shared.Path(), "hers.xml", "is a link out of the folder"},
  };
  for (const auto& c : kCases) {
    const std::string path = (c.folder / c.name).string();
    SCOPED_TRACE(path);
    const diag::ScopedReasons reasons;
    EXPECT_EQ(ListedFileInFolder(c.folder.string(), path), c.refusal == nullptr);
    if (c.refusal) {
      EXPECT_EQ(reasons.Text().find(path + ": " + c.refusal), 0u) << reasons.Text();
    }
  }
}

// A list of slice files is read only when every slice opens as a file.
TEST(PlantedReads, AListHeaderWithASliceThatCannotBeReadIsRefused)
{
  const SharedFolder shared;
  if (!shared.Ready())
    GTEST_SKIP() << SharedFolder::SkipReason();
  const std::string slice(12, '\x05');
  ASSERT_TRUE(fixtures::WriteText(shared.File("s_OCT.mhd"), MetaImageHeader("LIST\nz0.raw\nz1.raw")));
  ASSERT_TRUE(fixtures::WriteText(shared.File("z0.raw"), slice));
  for (const Planted thing : {Planted::Pipe, Planted::Socket, Planted::Folder, Planted::LinkToPipe}) {
    SCOPED_TRACE(fixtures::Describe(thing));
    ASSERT_TRUE(fixtures::Plant(shared, "z1.raw", thing, ""));
    const fixtures::Watchdog watchdog(kSecondsPerRead);
    EXPECT_NE(LOCTVolume().ReadScanFile(shared.File("s_OCT.mhd")), kScanOk);
  }
  // A slice the reader may not open: the colleague reads a list that names the user's slice.
  fs::permissions(shared.File("z0.raw"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(fixtures::WriteText(shared.File("z2.raw"), slice));
  fs::permissions(shared.File("z2.raw"), fs::perms::all);
  ASSERT_TRUE(fixtures::WriteText(shared.File("s_OCT.mhd"), MetaImageHeader("LIST\nz2.raw\nz0.raw")));
  fs::permissions(shared.File("s_OCT.mhd"), fs::perms::all);
  const std::string header = shared.File("s_OCT.mhd");
  EXPECT_TRUE(shared.RunAsColleague([&] { return LOCTVolume().ReadScanFile(header) == kScanOpenFailed; }));
}

// A stack of pages that share one table of strips is checked once per table: the check
// holds the same for the stack as for its pages stored apart.
TEST(PlantedReads, PagesSharingAStripTableAreCheckedAsTheyLie)
{
  constexpr uint32_t kWidth = 8, kHeight = 16, kStrips = 16, kPages = 300;
  const auto write = [&](const std::string& path, uint32_t lastCount) {
    ByteWriter tiff;
    tiff.PutText("II").Put<uint16_t>(42).Put<uint32_t>(0);
    const uint32_t offsets = uint32_t(tiff.Size());
    for (uint32_t s = 0; s < kStrips; ++s)
      tiff.Put<uint32_t>(0);  // patched below
    const uint32_t counts = uint32_t(tiff.Size());
    for (uint32_t s = 0; s < kStrips; ++s)
      tiff.Put<uint32_t>(s + 1 == kStrips ? lastCount : kWidth);
    const uint32_t pixels = uint32_t(tiff.Size());
    for (uint32_t s = 0; s < kStrips; ++s)
      tiff.PatchAt<uint32_t>(offsets + 4 * s, pixels + s * kWidth);
    tiff.PutZeros(size_t(kPages) * kWidth * kHeight);  // room for every page stored apart
    tiff.PatchAt<uint32_t>(4, uint32_t(tiff.Size()));
    for (uint32_t page = 0; page < kPages; ++page) {
      const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        tiff.Put<uint16_t>(tag).Put<uint16_t>(type).Put<uint32_t>(count).Put<uint32_t>(value);
      };
      tiff.Put<uint16_t>(9);
      entry(256, 4, 1, kWidth);
      entry(257, 4, 1, kHeight);
      entry(258, 3, 1, 8);
      entry(259, 3, 1, 1);
      entry(262, 3, 1, 1);
      entry(273, 4, kStrips, offsets);
      entry(277, 3, 1, 1);
      entry(278, 4, 1, kHeight / kStrips);
      entry(279, 4, kStrips, counts);
      tiff.Put<uint32_t>(page + 1 == kPages ? 0 : uint32_t(tiff.Size()) + 4);
    }
    return tiff.SaveTo(path);
  };
  const TempDir dir;
  ASSERT_TRUE(write(dir.File("shared.tif"), kWidth));
  ASSERT_TRUE(write(dir.File("beyond.tif"), uint32_t(1) << 30));
  EXPECT_TRUE(TiffPagesHold(dir.File("shared.tif"), uint64_t(kPages) * kWidth * kHeight));
  EXPECT_FALSE(TiffPagesHold(dir.File("beyond.tif"), uint64_t(kPages) * kWidth * kHeight));
}

}  // namespace
