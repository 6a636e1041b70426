#include "data/DecodeMeshCache.h"
#include "data/DecoderHelper.h"
#include "data/Diagnostics.h"
#include "data/ItkVolumeExtent.h"
#include "data/LImage2D.h"
#include "data/LMesh.h"
#include "data/LOCTVolume.h"
#include "fixtures/DemoFolder.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/PeakResident.h"
#include "fixtures/ResidentPages.h"
#include "fixtures/ScopedDecoder.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/TempDir.h"
#include "fixtures/ToolkitFaults.h"
#include "fixtures/TreeSnapshot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Read {
  int result = 0;
  std::string out;
};

Read ReadScan(LOCTVolume& volume, const std::string& path)
{
  const StdoutCapture capture;
  const int result = volume.ReadScanFile(path);
  return {result, capture.Text()};
}

Read ReadLabels(LOCTVolume& volume, const std::string& path)
{
  const StdoutCapture capture;
  const int result = volume.ReadLabelFile(path);
  return {result, capture.Text()};
}

std::vector<unsigned short> VoxelsOf(const LOCTVolume& volume)
{
  return volume.Voxels() ? std::vector<unsigned short>(volume.Voxels(), volume.Voxels() + volume.VoxelCount())
                         : std::vector<unsigned short>();
}

// Every field, the image's own geometry and every voxel.
void ExpectSameVolume(const LOCTVolume& a, const LOCTVolume& b)
{
  EXPECT_EQ(a.loaded, b.loaded);
  EXPECT_EQ(a.sizeX, b.sizeX);
  EXPECT_EQ(a.sizeY, b.sizeY);
  EXPECT_EQ(a.sizeZ, b.sizeZ);
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.spacingX, b.spacingX);
  EXPECT_EQ(a.spacingY, b.spacingY);
  EXPECT_EQ(a.spacingZ, b.spacingZ);
  EXPECT_EQ(a.bytesPerVoxel, b.bytesPerVoxel);
  EXPECT_EQ(a.laterality, b.laterality);
  EXPECT_EQ(a.centerType, b.centerType);
  ASSERT_EQ(bool(a.image), bool(b.image));
  if (!a.image)
    return;
  EXPECT_EQ(a.image->GetSpacing(), b.image->GetSpacing());
  EXPECT_EQ(a.image->GetOrigin(), b.image->GetOrigin());
  EXPECT_EQ(a.image->GetDirection(), b.image->GetDirection());
  EXPECT_EQ(a.image->GetLargestPossibleRegion(), b.image->GetLargestPossibleRegion());
  EXPECT_TRUE(VoxelsOf(a) == VoxelsOf(b));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A child process of the test that is still there, running or not reaped.
bool AnyChildLeft()
{
  int status = 0;
  return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

// The scan files of every kind the helper reads, and two the program reads itself: the
// small demo folder's scan and labels, the real device samples and files written by
// oracles (nibabel, tifffile, pydicom) in the readers' own tests' layouts.
std::vector<std::string> ScanFiles(const TempDir& dir)
{
  const std::string demo = dir.File("Demo");
  EXPECT_TRUE(fixtures::MakeSmallDemo(demo));
  EXPECT_TRUE(fixtures::WriteText(dir.File("files.txt"),
                                  dir.File("flavour1.dicom") + "\t{}\n" + dir.File("flavour2.DICOM") +
                                      "\t{'Manufacturer': 'Heidelberg'}\n" + dir.File("flavour3.dcm") + "\t{}\n"));
  EXPECT_EQ(fixtures::RunCommand("/usr/bin/python3 " STRATAVIEW_SOURCE_DIR "/tests/fixtures/write_dicom.py " +
                                 dir.File("files.txt")), 0);
  EXPECT_TRUE(fixtures::WriteText(dir.File("oracle.py"), R"(
import nibabel as nib, numpy as np, tifffile
x, y, z = np.meshgrid(np.arange(6), np.arange(4), np.arange(3), indexing='ij')
p = x + 7 * y + 31 * z
affine = np.array([[0.01, 0, 0, 3], [0, 0.002, 0, -2], [0, 0, 0.05, 1], [0, 0, 0, 1]])
nib.save(nib.Nifti1Image(p.astype(np.uint8), affine), 'u8.nii')
nib.save(nib.Nifti1Image((p * 300).astype(np.uint16), affine), 'scan.nii.gz')
nib.save(nib.AnalyzeImage(p.astype(np.int16), affine), 'an.hdr')
tifffile.imwrite('multi.tif', (p.transpose(2, 1, 0) * 300).astype(np.uint16), photometric='minisblack',
                 resolution=(100, 100), resolutionunit='INCH')
tifffile.imwrite('single.tif', p[:, :, 0].T.astype(np.uint8))
)"));
  EXPECT_EQ(fixtures::RunCommand("cd '" + dir.Path().string() + "' && /usr/bin/python3 oracle.py"), 0);
  EXPECT_TRUE(fixtures::WriteText(dir.File("broken.mhd"), "ObjectType = Image\nNDims = 3\n"));
  return {demo + "/Demo_OCT.mhd", demo + "/Demo_Vessel_Vamo.mhd", dir.File("flavour1.dicom"),
          dir.File("flavour2.DICOM"), dir.File("flavour3.dcm"), dir.File("u8.nii"), dir.File("scan.nii.gz"),
          dir.File("an.hdr"), dir.File("multi.tif"), dir.File("single.tif"), dir.File("broken.mhd"),
          dir.File("missing.mhd"),
          fixtures::CopySample("heidelberg_valid.vol", dir.Path().string()),
          fixtures::CopySample("topcon_minimized.fds", dir.Path().string())};
}

// Reads the file in this process and through the helper, as a scan and as labels, expects
// the same result, lines, fields and voxels, and returns the result.
int ExpectSameThroughHelper(const std::string& path, const std::string& helperPath = STRATAVIEW_DECODER)
{
  LOCTVolume inProcess;
  const Read expected = ReadScan(inProcess, path);
  for (const auto read : {ReadScan, ReadLabels}) {
    LOCTVolume throughHelper;
    Read got;
    {
      const fixtures::ScopedDecoder helper(decoder::Limits().baseTime, helperPath);
      got = read(throughHelper, path);
    }
    EXPECT_EQ(got.result, expected.result);
    EXPECT_EQ(got.out, expected.out);
    if (expected.result == kScanOk)
      ExpectSameVolume(throughHelper, inProcess);
    else
      EXPECT_FALSE(throughHelper.loaded);
  }
  return expected.result;
}

using fixtures::ResidentBytes;

// Labels read as labels hold memory only in the pages where they are set, through every road
// that gives them voxels of their own: the read, the copy a first brush stroke makes of
// labels another volume shares, and a new empty volume; the voxels are those of the file.
TEST(DecoderHelper, LabelsHoldMemoryOnlyWhereTheyAreSet)
{
  const TempDir dir;
  const int size[3] = {512, 256, 32};
  const float spacing[3] = {0.01f, 0.002f, 0.05f};
  const uint64_t bytes = uint64_t(size[0]) * size[1] * size[2] * sizeof(unsigned short);
  for (const int bytesPerVoxel : {1, 2}) {
    SCOPED_TRACE(bytesPerVoxel);
    const std::string path = dir.File("labels" + std::to_string(bytesPerVoxel) + ".mhd");
    {
      LOCTVolume written;
      ASSERT_EQ(written.CreateVolume(size, FormatMetaImage, spacing, bytesPerVoxel, LateralityOD, CenterMacula), 0);
      EXPECT_LT(ResidentBytes(written.Voxels(), bytes), 64u * 1024);
      // A hundred voxels set, each in a page of its own.
      for (uint64_t i = 0; i < 100; ++i)
        written.Voxels()[i * (written.VoxelCount() / 100) + 7] = bytesPerVoxel == 1 ? 255 : 65535;
      ASSERT_EQ(written.WriteMetaImage(path), 0);
    }
    const fixtures::ScopedDecoder helper;
    LOCTVolume asScan, asLabels;
    ASSERT_EQ(asScan.ReadScanFile(path), kScanOk);
    ASSERT_EQ(asLabels.ReadLabelFile(path), kScanOk);
    // Memory as the kernel counts it: the scan's every page, the labels' only where set.
    EXPECT_GT(ResidentBytes(asScan.Voxels(), bytes), bytes / 2);
    EXPECT_LT(ResidentBytes(asLabels.Voxels(), bytes), bytes / 8);
    LOCTVolume painted;
    painted.ShareVoxels(asLabels);
    unsigned short* own = painted.WritableVoxels();
    ASSERT_NE(own, asLabels.Voxels());
    own[1] = 1;
    EXPECT_LT(ResidentBytes(own, bytes), bytes / 8);

    ExpectSameVolume(asLabels, asScan);
    std::vector<unsigned short> expected = VoxelsOf(asLabels);
    expected[1] = 1;
    EXPECT_TRUE(VoxelsOf(painted) == expected);
  }
}

TEST(DecoderHelper, EveryScanFormatArrivesAsTheProgramReadsIt)
{
  const TempDir dir;
  for (const std::string& path : ScanFiles(dir)) {
    SCOPED_TRACE(path);
    ExpectSameThroughHelper(path);
  }
  EXPECT_FALSE(AnyChildLeft());
}

// What the helper's side makes of the file: kScanOk for voxels that lie as a stretch of a data
// file (named in `dataName`), kNoVoxelExtent for voxels it decodes, or the read's failure.
int Described(const std::string& path, ScanFormat format, std::string& dataName)
{
  LOCTVolume described;
  decoder::VoxelExtent extent;
  readable::ReadableFile dataFile;
  const StdoutCapture quiet;
  return DescribeVoxelExtent(path, described, extent, dataName, dataFile, format);
}

// A MetaImage whose voxels lie as one stretch of one data file comes as that stretch, which
// the program reads itself, or, compressed, inflated by the helper straight into the memory it
// hands over; every other layout comes decoded. Either way the volume is the
// one the program reads in its own process: every element type in both byte orders, the
// data in the header file, after skipped bytes, in a longer file, in another folder.
TEST(DecoderHelper, MetaImageLayoutsArriveAsTheProgramReadsThem)
{
  const TempDir dir;
  ASSERT_EQ(fixtures::RunCommand("/usr/bin/python3 " STRATAVIEW_SOURCE_DIR "/tests/data/metaimage_layouts.py " +
                                 dir.Path().string()), 0);
  enum Road { Stretch, Decoded, Refused };
  std::vector<std::pair<std::string, Road>> cases = {
      {"local.mha", Stretch},          {"local-msb.mha", Stretch},     {"skip.mhd", Stretch},
      {"longer.mhd", Stretch},         {"sub.mhd", Stretch},           {"absolute.mhd", Stretch},
      {"compressed.mhd", Stretch},     {"at-end.mhd", Decoded},        {"local-trailing.mha", Decoded},
      {"two-channels.mhd", Decoded},   {"four-d.mhd", Decoded},        {"text.mhd", Decoded},
      {"short.mhd", Refused},          {"short-local.mha", Refused},   {"skip-past.mhd", Refused},
  };
  for (const char* type : {"MET_UCHAR", "MET_CHAR", "MET_USHORT", "MET_SHORT", "MET_UINT", "MET_INT",
                           "MET_ULONG_LONG", "MET_LONG_LONG", "MET_FLOAT", "MET_DOUBLE"})
    for (const char* order : {"_LSB.mhd", "_MSB.mhd"})
      cases.emplace_back(std::string(type) + order, Stretch);
  for (const auto& [name, road] : cases) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    std::string dataName;
    EXPECT_EQ(Described(path, FormatMetaImage, dataName), road == Stretch ? kScanOk : road == Decoded ? kNoVoxelExtent : kScanOpenFailed);
    EXPECT_EQ(ExpectSameThroughHelper(path), road == Refused ? kScanOpenFailed : kScanOk);
  }
  // Every road gives the very values the data file holds (the first volume of four axes).
  const std::string stored = fixtures::ReadAll(dir.File("sub/data.raw"));
  std::vector<unsigned short> expected(stored.size() / 2);
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<unsigned short>(uint8_t(stored[2 * i]) | uint8_t(stored[2 * i + 1]) << 8);
  for (const char* name : {"local.mha", "skip.mhd", "longer.mhd", "compressed.mhd", "at-end.mhd",
                           "local-trailing.mha", "four-d.mhd", "text.mhd"}) {
    SCOPED_TRACE(name);
    for (const bool throughHelper : {false, true}) {
      const fixtures::ScopedDecoder helper(decoder::Limits().baseTime, throughHelper ? STRATAVIEW_DECODER : "");
      LOCTVolume volume;
      ASSERT_EQ(ReadScan(volume, dir.File(name)).result, kScanOk);
      EXPECT_TRUE(VoxelsOf(volume) == expected);
    }
  }
}

// A NIfTI file whose values lie in the file, as stored or scaled by a factor, comes as a
// stretch of it (or of the data file of a pair), which the program reads itself, or,
// compressed, inflated by the helper straight into the memory it hands over: the helper holds
// no copy of the voxels. Every other file (of four axes, wide integers scaled) comes decoded
// by the toolkit. Either way the volume is the one the
// program reads in its own process.
TEST(DecoderHelper, NiftiLayoutsArriveAsTheProgramReadsThem)
{
  const TempDir dir;
  ASSERT_TRUE(fixtures::WriteText(dir.File("layouts.py"), R"(
import nibabel as nib, numpy as np
x, y, z = np.meshgrid(np.arange(6), np.arange(4), np.arange(3), indexing='ij')
p = x + 7 * y + 31 * z
affine = np.array([[0.5, 0, 0, 3], [0, 0.25, 0, -2], [0, 0, 2, 1], [0, 0, 0, 1]])
for name, values in [('u8', p.astype(np.uint8)), ('i8', (p - 40).astype(np.int8)),
                     ('u16', (p * 300).astype(np.uint16)), ('i16', (p * 300 - 9000).astype(np.int16)),
                     ('u32', (p * 3000).astype(np.uint32)), ('i32', (p * 3000 - 90000).astype(np.int32)),
                     ('f32', (p * 0.5).astype(np.float32))]:
    nib.save(nib.Nifti1Image(values, affine), name + '.nii')
for name, values in [('u8', p.astype(np.uint8)), ('u16', (p * 300).astype(np.uint16)),
                     ('i16', (p * 300 - 9000).astype(np.int16))]:
    nib.save(nib.Nifti1Image(values, affine), name + '.nii.gz')
nib.save(nib.Nifti1Image(np.stack([p, p + 1], axis=3).astype(np.uint16), affine), 'four-d.nii')
nib.save(nib.Nifti1Image(p.astype(np.int16), affine), 'scaled.nii')
with open('scaled.nii', 'r+b') as f:
    f.seek(112)
    f.write(np.array([2.0, 1.0], dtype='<f4').tobytes())
# Scale factors that are not exact in binary, which the values must be rounded through as the
# toolkit rounds them; compressed, in a pair, of every type a factor is taken for here.
for name, values, slope, inter in [('scaled-u8.nii', p.astype(np.uint8), 0.1, -3.3),
                                   ('scaled-i8.nii.gz', (p - 40).astype(np.int8), 7.7, 300.0),
                                   ('scaled-u16.nii', (p * 300).astype(np.uint16), 1.3, 0.0),
                                   ('scaled-i16.nii.gz', (p * 300 - 9000).astype(np.int16), 0.37, 4000.5),
                                   ('scaled-f32.nii', (p * 0.5).astype(np.float32), 3.0, -1.0),
                                   ('scaled-i16.hdr', (p * 3 - 90).astype(np.int16), 2.5, 0.25),
                                   ('scaled-i32.nii', (p * 3000).astype(np.int32), 0.5, 0.0),
                                   ('scaled-zero-slope.nii', p.astype(np.int16), 0.0, 5.0)]:
    img = (nib.Nifti1Pair if name.endswith('.hdr') else nib.Nifti1Image)(values, affine)
    img.header.set_slope_inter(slope or 1.0, inter)
    nib.save(img, name)
    if not slope:  # which nibabel does not write
        with open(name, 'r+b') as f:
            f.seek(112)
            f.write(np.array([slope, inter], dtype='<f4').tobytes())
)"));
  ASSERT_EQ(fixtures::RunCommand("cd '" + dir.Path().string() + "' && /usr/bin/python3 layouts.py"), 0);
  const std::pair<const char*, bool> kCases[] = {
      {"u8.nii", true},      {"i8.nii", true},        {"u16.nii", true},       {"i16.nii", true},
      {"u32.nii", true},     {"i32.nii", true},       {"u8.nii.gz", true},     {"u16.nii.gz", true},
      {"i16.nii.gz", true},  {"f32.nii", true},      {"four-d.nii", false},   {"scaled.nii", true},
      {"scaled-u8.nii", true}, {"scaled-i8.nii.gz", true}, {"scaled-u16.nii", true}, {"scaled-i16.nii.gz", true},
      {"scaled-f32.nii", true}, {"scaled-i16.hdr", true}, {"scaled-i32.nii", false},
      {"scaled-zero-slope.nii", false},
  };
  for (const auto& [name, stretch] : kCases) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    std::string dataName;
    const bool pair = path.size() > 4 && path.compare(path.size() - 4, 4, ".hdr") == 0;
    EXPECT_EQ(Described(path, pair ? FormatAnalyze : FormatNIfTI, dataName), stretch ? kScanOk : kNoVoxelExtent);
    EXPECT_EQ(dataName, pair && stretch ? "scaled-i16.img" : "");
    EXPECT_EQ(ExpectSameThroughHelper(path), kScanOk);
  }
}

// A header may list a file per slice, and each is held open from its check to the read: a
// list longer than the descriptors a process is given by default is still read by the helper.
TEST(DecoderHelper, AListOfMoreSlicesThanTheDefaultDescriptorLimitIsRead)
{
  const TempDir dir;
  constexpr int kSlices = 300;
  std::string list = "ObjectType = Image\nNDims = 3\nDimSize = 2 2 " + std::to_string(kSlices) +
                     "\nElementType = MET_UCHAR\nElementDataFile = LIST\n";
  for (int z = 0; z < kSlices; ++z) {
    ASSERT_TRUE(fixtures::WriteText(dir.File("s" + std::to_string(z) + ".raw"), std::string(4, char(z % 200))));
    list += "s" + std::to_string(z) + ".raw\n";
  }
  ASSERT_TRUE(fixtures::WriteText(dir.File("list.mhd"), list));
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit few = before;
  few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  LOCTVolume volume;
  int read = 0;
  {
    const fixtures::ScopedDecoder helper;
    read = volume.ReadScanFile(dir.File("list.mhd"));
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  ASSERT_EQ(read, kScanOk);
  EXPECT_EQ(volume.Voxels()[4 * (kSlices - 1)], (kSlices - 1) % 200);
}

// A data file that changes after the helper checked it is refused, never read as voxels the
// header did not describe: the scan's file error with an "Error: " line, and the volume open
// before stays as it was.
TEST(DecoderHelper, DataFileChangedAfterTheCheckIsRefused)
{
  const auto truncateToHalf = [](const std::string& data) { fs::resize_file(data, fs::file_size(data) / 2); };
  const auto replace = [](const std::string& data) {
    ASSERT_TRUE(fixtures::WriteText(data + ".new", fixtures::ReadAll(data)));
    fs::rename(data + ".new", data);
  };
  const auto rewrite = [](const std::string& data) {
    std::string bytes = fixtures::ReadAll(data);
    bytes[0] = char(bytes[0] + 1);
    ASSERT_TRUE(fixtures::WriteText(data, bytes));
  };
  const auto remove = [](const std::string& data) { fs::remove(data); };
  const struct {
    const char* what;
    std::function<void(const std::string&)> change;
    const char* says;
  } cases[] = {
      {"truncated", truncateToHalf, "is not the file whose header was checked"},
      {"replaced by another file", replace, "is not the file whose header was checked"},
      {"rewritten in place", rewrite, "is not the file whose header was checked"},
      {"removed", remove, "cannot be opened: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    ASSERT_TRUE(fixtures::MakeSmallDemo(dir.File("Demo")));
    const std::string scan = dir.File("Demo/Demo_OCT.mhd");
    const fixtures::ScopedDecoder helper;
    LOCTVolume volume;
    ASSERT_EQ(volume.ReadScanFile(scan), kScanOk);
    const std::vector<unsigned short> before = VoxelsOf(volume);

    std::string changed;
    decoder::SetBeforeVoxelRead([&](const std::string& data) {
      changed = data;
      c.change(data);
    });
    const Read read = ReadScan(volume, scan);
    decoder::SetBeforeVoxelRead(nullptr);
    EXPECT_EQ(changed, dir.File("Demo/Demo_OCT.raw"));
    EXPECT_EQ(read.result, kScanOpenFailed);
    EXPECT_EQ(read.out, "Error: The data file " + changed + " " + c.says + "\n");
    EXPECT_TRUE(VoxelsOf(volume) == before);
  }
}

// A name swapped after the program checked the file gives the helper neither another file nor
// a pipe to wait on: the readers that open the file themselves read the one checked, and the
// toolkit, which opens a header by its name to find its data file beside it, refuses a name
// that no longer stands for it, saying so.
TEST(DecoderHelper, ANameSwappedAfterTheCheckReadsTheCheckedFileOrIsRefused)
{
  const TempDir dir;
  const std::vector<std::string> files = ScanFiles(dir);
  const auto named = [&](const char* name) {
    return *std::find_if(files.begin(), files.end(), [&](const std::string& f) { return fs::path(f).filename() == name; });
  };
  const struct {
    std::string path;
    bool checkedFileRead;  // false: the toolkit's refusal
  } kScans[] = {
      {named("heidelberg_valid.vol"), true}, {named("topcon_minimized.fds"), true}, {named("flavour1.dicom"), true},
      {named("an.hdr"), false},              {named("multi.tif"), false},           {named("Demo_OCT.mhd"), false},
  };
  const auto swapForPipe = [](const std::string& path) {
    ASSERT_EQ(::mkfifo((path + ".swap").c_str(), 0666), 0);
    fs::rename(path + ".swap", path);
  };
  const auto swapForOther = [](const std::string& path) {
    ASSERT_TRUE(fixtures::WriteText(path + ".swap", "not the file the user chose"));
    fs::rename(path + ".swap", path);
  };
  for (const auto& swap : {std::function<void(const std::string&)>(swapForPipe), std::function<void(const std::string&)>(swapForOther)}) {
    for (const auto& scan : kScans) {
      SCOPED_TRACE(scan.path);
      const std::string kept = scan.path + ".kept";
      fs::copy_file(scan.path, kept, fs::copy_options::overwrite_existing);
      LOCTVolume expected;
      ASSERT_EQ(ReadScan(expected, scan.path).result, kScanOk);
      // The time the helper may take is short, so that a helper waiting on the pipe fails.
      const fixtures::ScopedDecoder helper(std::chrono::milliseconds(5000));
      decoder::SetAfterCheck(swap);
      const diag::ScopedReasons reasons;
      LOCTVolume volume;
      const Read read = ReadScan(volume, scan.path);
      decoder::SetAfterCheck(nullptr);
      if (scan.checkedFileRead) {
        EXPECT_EQ(read.result, kScanOk) << reasons.Text();
        ExpectSameVolume(volume, expected);
      } else {
        EXPECT_EQ(read.result, kScanOpenFailed);
        EXPECT_EQ(reasons.Text(), scan.path + ": was replaced after it was checked\n");
      }
      fs::remove(scan.path);
      fs::rename(kept, scan.path);
    }
  }
  EXPECT_FALSE(AnyChildLeft());
}

// The pictures of every kind the picture library reads, and one it cannot.
std::vector<std::string> ImageFiles(const TempDir& dir)
{
  EXPECT_EQ(fixtures::RunCommand("/usr/bin/python3 " STRATAVIEW_SOURCE_DIR "/tests/data/image_fixtures.py " +
                                 dir.Path().string()), 0);
  EXPECT_TRUE(fixtures::WriteText(dir.File("garbage.png"), "not an image"));
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    files.push_back(entry.path().string());
  EXPECT_GT(files.size(), 3u);
  return files;
}

void ExpectSameImageThroughHelper(const std::string& file, const std::string& helperPath = STRATAVIEW_DECODER)
{
  LImage2D inProcess, throughHelper;
  const int expected = inProcess.Load(file);
  const fixtures::ScopedDecoder helper(decoder::Limits().baseTime, helperPath);
  EXPECT_EQ(throughHelper.Load(file), expected);
  const LImage2D::Description a = inProcess.Describe(), b = throughHelper.Describe();
  EXPECT_EQ(b.width, a.width);
  EXPECT_EQ(b.height, a.height);
  EXPECT_EQ(b.bitsPerPixel, a.bitsPerPixel);
  EXPECT_EQ(b.fileType, a.fileType);
  EXPECT_EQ(b.planes, a.planes);
  std::vector<uint8_t> planesA(inProcess.PlaneBytes()), planesB(throughHelper.PlaneBytes());
  inProcess.CopyPlanes(planesA.data());
  throughHelper.CopyPlanes(planesB.data());
  EXPECT_TRUE(planesA == planesB);
}

TEST(DecoderHelper, EveryImageKindArrivesAsTheProgramLoadsIt)
{
  const TempDir dir;
  for (const std::string& file : ImageFiles(dir)) {
    SCOPED_TRACE(file);
    ExpectSameImageThroughHelper(file);
  }
}

// Decodes started ahead, side by side, arrive as reads one after another give them, with the
// same results and lines, each taken by the read of its own file for its own use (the file is
// checked once, when its decode starts); a file the program reads itself, or that fails its
// checks, is left to its read. Decodes whose results nobody takes are stopped with the object
// that started them, leaving no process and no scratch folder behind.
TEST(DecoderHelper, DecodesStartedAheadArriveAsReadsOneAfterAnother)
{
  const TempDir dir, pictures, temporary;
  const std::vector<std::string> scans = ScanFiles(dir);
  const std::vector<std::string> images = ImageFiles(pictures);
  const fixtures::ScopedDecoder helper;
  std::vector<Read> expected;
  std::vector<std::vector<unsigned short>> expectedVoxels;
  for (const std::string& path : scans)
    for (const auto read : {ReadScan, ReadLabels}) {
      LOCTVolume volume;
      expected.push_back(read(volume, path));
      expectedVoxels.push_back(VoxelsOf(volume));
    }

  const char* previous = std::getenv("TMPDIR");
  const std::string restore = previous ? previous : "";
  ::setenv("TMPDIR", temporary.Path().c_str(), 1);
  std::map<std::string, int> checks;
  decoder::SetAfterCheck([&](const std::string& path) { ++checks[path]; });
  {
    decoder::DecodesAhead ahead;
    for (const std::string& path : scans) {
      ahead.StartVolume(path, decoder::VoxelUse::Scan);
      ahead.StartVolume(path, decoder::VoxelUse::Labels);
    }
    for (const std::string& path : images)
      ahead.StartImage(path);
    // Never taken: stopped with the object.
    ahead.StartVolume(scans.front(), decoder::VoxelUse::Scan);
    size_t next = 0;
    for (const std::string& path : scans)
      for (const auto read : {ReadScan, ReadLabels}) {
        SCOPED_TRACE(path);
        LOCTVolume volume;
        const Read got = read(volume, path);
        EXPECT_EQ(got.result, expected[next].result);
        EXPECT_EQ(got.out, expected[next].out);
        EXPECT_TRUE(VoxelsOf(volume) == expectedVoxels[next]);
        ++next;
      }
    for (const std::string& path : images) {
      SCOPED_TRACE(path);
      ExpectSameImageThroughHelper(path);
    }
    EXPECT_FALSE(fs::is_empty(temporary.Path()));
  }
  decoder::SetAfterCheck(nullptr);
  previous ? ::setenv("TMPDIR", restore.c_str(), 1) : ::unsetenv("TMPDIR");
  EXPECT_FALSE(AnyChildLeft());
  EXPECT_TRUE(fs::is_empty(temporary.Path()));
  // Checked when started, and not again at the read; the program's own formats and a file
  // that cannot be opened are checked at their reads.
  for (const std::string& path : scans) {
    SCOPED_TRACE(path);
    const bool readHere = path.find(".vol") != std::string::npos || path.find(".fds") != std::string::npos;
    EXPECT_EQ(checks[path], readHere || !fs::exists(path) ? 0 : path == scans.front() ? 3 : 2);
  }
}

std::vector<float> Points(const LMesh& mesh)
{
  return std::vector<float>(mesh.GetVertices(), mesh.GetVertices() + 3 * mesh.GetVertexCount());
}

std::vector<int32_t> Indices(const LMesh& mesh)
{
  return std::vector<int32_t>(mesh.GetIndices(), mesh.GetIndices() + mesh.GetIndexCount());
}

// A label mesh's cache parsed ahead by a helper reads as the program reads it itself: the same
// mesh, and the same refusals (a cache cut short, of other polygons, larger than its bound),
// with no line printed. The parse is of the file as it was when it started: one replaced
// after that is not read again.
TEST(DecoderHelper, AMeshCacheParsedAheadReadsAsTheProgramReadsIt)
{
  const TempDir dir;
  const int size[3] = {16, 24, 6};
  const float spacing[3] = {0.01f, 0.002f, 0.05f};
  std::vector<unsigned short> labels(size_t(size[0]) * size[1] * size[2], 0);
  for (int z = 1; z < 5; ++z)
    for (int y = 5; y < 15; ++y)
      for (int x = 3 + z; x < 11; ++x)
        labels[size_t(x + size[0] * (y + size[1] * z))] = 255;
  LMesh built;
  built.SetLabelVolume(size, spacing, labels.data(), 1);
  ASSERT_TRUE(built.Build(true, 2));
  std::string text;
  ASSERT_EQ(built.CacheText(text), 0);
  std::string quadrilaterals = text;
  const size_t polygons = quadrilaterals.find("POLYGONS");
  quadrilaterals[quadrilaterals.find('\n', polygons) + 1] = '4';
  const uint64_t whole = text.size();
  const struct {
    const char* what;
    std::string text;
    uint64_t largest;
  } cases[] = {
      {"the program's own cache", text, whole},
      {"larger than its bound", text, whole - 1},
      {"cut short", text.substr(0, text.size() / 2), whole},
      {"of quadrilaterals", quadrilaterals, whole},
      {"no mesh", "# vtk DataFile Version 3.0\n", whole},
  };
  const std::string path = dir.File("labels.vtk");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixtures::WriteText(path, c.text));
    LMesh expected;
    const int expectedResult = expected.ReadVtk(path, size, spacing, c.largest);
    const fixtures::ScopedDecoder helper;
    LMesh read;
    int result = -1;
    std::string out;
    {
      decoder::DecodesAhead ahead;
      ahead.StartMeshCache(path);
      ASSERT_TRUE(fixtures::WriteText(dir.File("other.vtk"), "# vtk DataFile Version 3.0\n"));
      fs::rename(dir.File("other.vtk"), path);
      const StdoutCapture capture;
      result = read.ReadVtk(path, size, spacing, c.largest);
      out = capture.Text();
    }
    EXPECT_EQ(result, expectedResult);
    EXPECT_EQ(out, "");
    if (result == 0) {
      EXPECT_TRUE(Points(read) == Points(expected));
      EXPECT_TRUE(Indices(read) == Indices(expected));
      EXPECT_EQ(read.GetTriangleVertexCount(), expected.GetTriangleVertexCount());
    }
  }
  EXPECT_EQ(fixtures::ReadAll(path), "# vtk DataFile Version 3.0\n");
  EXPECT_FALSE(AnyChildLeft());
}

// Helpers that start under an address-space limit of `kibibytes` which they cannot raise, as
// under a shell's ulimit -v for any user but root (the capability to raise it is dropped),
// in `folder` under the helpers' names. They run the helpers built without the sanitizers,
// which can run under such a limit.
std::string LimitedHelpers(const std::string& folder, uint64_t kibibytes)
{
  fs::create_directories(folder);
  const fs::path helpers = fs::path(STRATAVIEW_UNSANITIZED_DECODER).parent_path();
  for (const char* name : {decoder::kHelperName, decoder::kVolumeHelperName, decoder::kImageHelperName}) {
    const std::string script = (fs::path(folder) / name).string();
    EXPECT_TRUE(fixtures::WriteText(script, "#!/bin/sh\nulimit -v " + std::to_string(kibibytes) +
                                                " || exit 99\nexec setpriv --bounding-set=-sys_resource '" +
                                                (helpers / name).string() + "' \"$@\"\n"));
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  return (fs::path(folder) / decoder::kHelperName).string();
}

// Under an inherited limit below what the helper would set itself (its own use plus the
// memory a read may take), every format still opens as in the program's own process, and
// a read that needs more than the limit leaves is told as such, with what the helper had.
// The helper parses a cache before the program knows the bound its labels set: a planted
// sparse file of zeros far larger than any mesh must be refused at once, not held whole.
TEST(DecoderHelper, AMeshCacheOfZerosIsRefusedWithoutBeingHeld)
{
  const TempDir dir;
  const std::string path = dir.File("labels.vtk");
  {
    std::ofstream planted(path);
    planted << "# vtk DataFile Version 3.0\n";
  }
  fs::resize_file(path, uint64_t(1) << 30);
  fixtures::ResetPeakResident();
  const uint64_t before = fixtures::PeakResidentBytes();
  decoder::DecodedRecord record;
  EXPECT_EQ(decoder::DecodeMeshCache(path, record), -1);
  EXPECT_LT(fixtures::PeakResidentBytes() - before, uint64_t(64) << 20);
}

TEST(DecoderHelper, EveryFormatOpensUnderAnInheritedAddressSpaceLimit)
{
  const TempDir dir, images;
  const std::string limited = LimitedHelpers(dir.File("limited"), uint64_t(3) << 20);
  for (const std::string& path : ScanFiles(dir)) {
    SCOPED_TRACE(path);
    ExpectSameThroughHelper(path, limited);
  }
  for (const std::string& file : ImageFiles(images)) {
    SCOPED_TRACE(file);
    ExpectSameImageThroughHelper(file, limited);
  }

  const fixtures::ScopedDecoder helper(decoder::Limits().baseTime, limited);
  const fixtures::ScopedDecoderFault fault("allocate");
  LOCTVolume volume;
  const Read read = ReadScan(volume, dir.File("Demo/Demo_OCT.mhd"));
  EXPECT_EQ(read.result, kScanNoMemory);
  const std::string says = "needs more memory than the decoder may use (";
  const size_t at = read.out.find(says);
  ASSERT_NE(at, std::string::npos) << read.out;
  const int mebibytes = std::atoi(read.out.c_str() + at + says.size());
  EXPECT_GT(mebibytes, 0);
  EXPECT_LT(mebibytes, 3 << 10) << "the helper's own use is not the reads'";
  EXPECT_FALSE(AnyChildLeft());
}

// The helpers among this process's children.
std::vector<pid_t> HelpersRunning()
{
  std::vector<pid_t> helpers;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    pid_t parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == ::getpid() && name.rfind("(strataview-", 0) == 0)
      helpers.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return helpers;
}

// Whether anything lies in a folder below `folder`: the names a helper made for the toolkit.
bool NamesBelow(const fs::path& folder)
{
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (!fs::is_empty(entry.path(), error) && !error)
      return true;
  return false;
}

// The toolkit finds a pair's data file by a name beside its header, which the helper makes in
// a folder in the temporary directory. Killed in the middle of the read, the helper leaves
// nothing there, and nothing in the scan's folder changes.
TEST(DecoderHelper, AHelperKilledInTheMiddleOfAReadLeavesNothingBehind)
{
  const TempDir dir, temporary;
  // Wide integers scaled: the toolkit reads them itself, through those names, for long enough.
  ASSERT_TRUE(fixtures::WriteText(dir.File("pair.py"), R"(
import nibabel as nib, numpy as np
values = (np.arange(512 * 256 * 48, dtype=np.int32) % 4001).reshape(512, 256, 48)
img = nib.Nifti1Pair(values, np.eye(4))
img.header.set_slope_inter(0.37, 3.0)
nib.save(img, 'pair.hdr')
)"));
  ASSERT_EQ(fixtures::RunCommand("cd '" + dir.Path().string() + "' && /usr/bin/python3 pair.py"), 0);
  fs::remove(dir.File("pair.py"));
  const std::string before = fixtures::TreeSnapshot(dir.Path());
  const char* previous = std::getenv("TMPDIR");
  const std::string restore = previous ? previous : "";
  ::setenv("TMPDIR", temporary.Path().c_str(), 1);

  std::atomic<bool> reading{true};
  std::atomic<bool> killed{false};
  std::thread watcher([&] {
    while (reading && !killed) {
      if (NamesBelow(temporary.Path()))
        for (const pid_t helper : HelpersRunning())
          killed = ::kill(helper, SIGKILL) == 0 || killed;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  LOCTVolume volume;
  Read read;
  {
    const fixtures::ScopedDecoder helper;
    read = ReadScan(volume, dir.File("pair.hdr"));
  }
  reading = false;
  watcher.join();
  previous ? ::setenv("TMPDIR", restore.c_str(), 1) : ::unsetenv("TMPDIR");

  ASSERT_TRUE(killed) << "the read ended before the helper had made its names: " << read.out;
  EXPECT_EQ(read.result, kScanOpenFailed);
  EXPECT_NE(read.out.find("crashed on signal 9"), std::string::npos) << read.out;
  EXPECT_FALSE(volume.loaded);
  EXPECT_TRUE(fs::is_empty(temporary.Path()));
  EXPECT_TRUE(fixtures::TreeSnapshot(dir.Path()) == before);
  EXPECT_FALSE(AnyChildLeft());
}

// What a read through a failing helper gives: the kind's file error (a volume's memory code
// when the helper ran out of memory), an "Error: " line naming what happened, the object as
// it was before, and no process left behind.
TEST(DecoderHelper, CrashHangAndMemoryBecomeFileErrors)
{
  const TempDir dir;
  ASSERT_TRUE(fixtures::MakeSmallDemo(dir.File("Demo")));
  const std::string scan = dir.File("Demo/Demo_OCT.mhd");
  const std::string image = dir.File("Demo/Demo_Proj_Vamo.png");
  // A sanitizer build's handlers end the helper themselves on a crash or when memory
  // runs out. Only the hang is given a short time: the others must not reach their time
  // limit on a loaded machine before what they test.
  const std::chrono::milliseconds ample = decoder::Limits().baseTime;
  const struct {
    const char* fault;
    const char* says;
    std::chrono::milliseconds time;
    int result = kScanOpenFailed;
  } cases[] = {
      {"abort", "crashed on signal 6", ample},
      {"crash", kSanitized ? "ended with status 1" : "crashed on signal 11", ample},
      {"hang", "took longer than 2 s", std::chrono::seconds(2)},
      // A sanitizer's allocator ends the helper instead of failing the allocation.
      {"allocate", kSanitized ? "ended with status 1" : "needs more memory than the decoder may use", ample,
       kSanitized ? kScanOpenFailed : kScanNoMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    LOCTVolume volume;
    ASSERT_EQ(volume.ReadScanFile(scan), kScanOk);
    const std::vector<unsigned short> before = VoxelsOf(volume);
    LImage2D picture;
    ASSERT_EQ(picture.Load(image), 0);

    const fixtures::ScopedDecoder helper(c.time);
    const fixtures::ScopedDecoderFault fault(c.fault);
    const Read read = ReadScan(volume, scan);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.out.rfind("Error: ", 0), 0u) << read.out;
    EXPECT_NE(read.out.find(c.says), std::string::npos) << read.out;
    EXPECT_TRUE(VoxelsOf(volume) == before);
    EXPECT_EQ(volume.sizeX, 64);

    const StdoutCapture capture;
    EXPECT_EQ(picture.Load(image), -1);
    EXPECT_EQ(capture.Text().rfind("Error: ", 0), 0u);
    EXPECT_EQ(picture.GetWidth(), -2);
    EXPECT_FALSE(AnyChildLeft());
  }
}

// Voxels the program reads itself take no more memory than the helper may: a real file too
// large for the limit fails as it would in the helper.
TEST(DecoderHelper, StretchBeyondTheMemoryLimitIsAMemoryFailure)
{
  const TempDir dir;
  ASSERT_TRUE(fixtures::WriteText(dir.File("big.mhd"), "ObjectType = Image\nNDims = 3\nBinaryData = True\n"
                                                         "BinaryDataByteOrderMSB = False\nCompressedData = False\n"
                                                         "DimSize = 4096 4096 8\nElementType = MET_USHORT\n"
                                                         "ElementDataFile = big.raw\n"));
  ASSERT_TRUE(fixtures::WriteText(dir.File("big.raw"), ""));
  fs::resize_file(dir.File("big.raw"), uint64_t(4096) * 4096 * 8 * 2);  // sparse: takes no disk
  const fixtures::ScopedDecoder helper;
  decoder::Limits limits = decoder::CurrentLimits();
  limits.memoryBytes = uint64_t(64) << 20;
  decoder::SetLimits(limits);
  LOCTVolume volume;
  const Read read = ReadScan(volume, dir.File("big.mhd"));
  EXPECT_EQ(read.result, kScanNoMemory);
  EXPECT_EQ(read.out, "Error: Reading " + dir.File("big.mhd") + " needs more memory than the decoder may use (64 MiB)\n");
  EXPECT_FALSE(volume.loaded);
}

TEST(DecoderHelper, MissingHelperIsAFileError)
{
  const TempDir dir;
  ASSERT_TRUE(fixtures::MakeSmallDemo(dir.File("Demo")));
  const fixtures::ScopedDecoder helper(decoder::Limits().baseTime, dir.File("no-such-helper"));
  LOCTVolume volume;
  const Read read = ReadScan(volume, dir.File("Demo/Demo_OCT.mhd"));
  EXPECT_EQ(read.result, kScanOpenFailed);
  // A scan in a toolkit's volume format goes to the volume helper beside the helper.
  EXPECT_EQ(read.out, "Error: The decoder " + dir.File(decoder::kVolumeHelperName) +
                          " cannot be started: No such file or directory\n");
  // A picture goes to the picture helper beside it.
  LImage2D picture;
  const StdoutCapture capture;
  EXPECT_EQ(picture.Load(dir.File("Demo/Demo_Proj_Vamo.png")), -1);
  EXPECT_EQ(capture.Text(), "Error: The decoder " + dir.File(decoder::kImageHelperName) +
                                " cannot be started: No such file or directory\n");
  // The readers of this program's own formats need no helper.
  EXPECT_EQ(volume.ReadScanFile(fixtures::CopySample("topcon_minimized.fds", dir.Path().string())), kScanOk);
}

// Files on which the toolkits themselves abort, crash, hang or run out of memory. Reading
// past a buffer or freeing a wrong pointer shows only where the sanitizers watch; a leak
// costs the helper, which ends, and nothing else.
TEST(DecoderHelper, FilesThatBreakTheToolkitsAreFileErrors)
{
  const TempDir dir;
  const fixtures::ScopedDecoder helper(std::chrono::seconds(5));
  for (const fixtures::ToolkitFault& fault : fixtures::ToolkitFaultFiles()) {
    SCOPED_TRACE(std::string(fault.kind) + "/" + fault.name);
    const std::string path = fixtures::PlaceToolkitFault(dir.Path().string(), fault.kind, fault.name);
    ASSERT_FALSE(path.empty());
    if (std::string(fault.kind) == "image2d") {
      LImage2D picture;
      const int result = picture.Load(path);
      if (fixtures::FailsInThisBuild(fault)) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(picture.GetWidth(), -2);
      }
    } else {
      LOCTVolume volume;
      const Read read = ReadScan(volume, path);
      if (fixtures::FailsInThisBuild(fault)) {
        EXPECT_NE(read.result, kScanOk) << read.out;
        EXPECT_FALSE(volume.loaded);
      }
    }
    EXPECT_FALSE(AnyChildLeft());
  }
}

TEST(DecoderHelper, HelpersLieBesideTheProgram)
{
  const fs::path program(STRATAVIEW_PROGRAM);
  EXPECT_EQ(program.parent_path() / decoder::kHelperName, fs::path(STRATAVIEW_DECODER));
  EXPECT_TRUE(fs::exists(STRATAVIEW_DECODER));
  EXPECT_TRUE(fs::exists(program.parent_path() / decoder::kVolumeHelperName));
  EXPECT_TRUE(fs::exists(program.parent_path() / decoder::kImageHelperName));
  EXPECT_EQ(fs::path(decoder::HelperBesideProgram()).parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
}

// The volume helper is started for every scan in a toolkit format and the picture helper
// for every projection and disc image; loading the other toolkits' file formats, with
// everything beneath them, would more than double their start.
TEST(DecoderHelper, LeanHelpersLoadNoOtherToolkit)
{
  const struct {
    const char* helper;
    const char* own;
    std::vector<const char*> others;
  } helpers[] = {
    {decoder::kVolumeHelperName, "libITKIOMeta", {"libdcm", "libofstd", "libfreeimage", "libtinyxml2"}},
    {decoder::kImageHelperName, "libfreeimage", {"libITKIOMeta", "libITKIONIFTI", "libITKIOTIFF", "libdcm", "libofstd", "libtinyxml2"}},
  };
  for (const auto& h : helpers) {
    SCOPED_TRACE(h.helper);
    const std::string helper = (fs::path(STRATAVIEW_DECODER).parent_path() / h.helper).string();
    std::string libraries;
    ASSERT_EQ(fixtures::RunCommand("ldd '" + helper + "'", &libraries), 0);
    EXPECT_NE(libraries.find(h.own), std::string::npos) << libraries;
    for (const char* other : h.others)
      EXPECT_EQ(libraries.find(other), std::string::npos) << other;
  }
}

}  // namespace
