// The A-scan plane of a scan is read from its header alone: the sizes its reader would take,
// or nothing where the reader would refuse the file or only decoding gives them.
#include "data/LOCTVolume.h"
#include "data/ScanPlane.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/PlantedThings.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string MetaImageHeader(const std::string& ndims, const std::string& dimSize, bool ended = true)
{
  return "ObjectType = Image\nNDims = " + ndims + "\nDimSize = " + dimSize +
         "\nElementType = MET_UCHAR\n" + (ended ? "ElementDataFile = s_OCT.raw\n" : "");
}

TEST(ScanPlane, IsReadFromTheHeaderOrTheFileSizeAlone)
{
  const struct {
    const char* what;
    const char* name;
    std::string text;    // written first
    uint64_t size;       // then the file made this large (sparse), 0 to leave it
    const char* sample;  // or a sample file copied under the name
    bool sized;
    int x, z;
  } cases[] = {
      {"a MetaImage header", "s_OCT.mhd", MetaImageHeader("3", "16 5 6"), 0, nullptr, true, 16, 6},
      {"a MetaImage header of extra blanks", "s_OCT.mha", "NDims =  3 \nDimSize = 7\t9 4\nElementDataFile = LOCAL\n",
       0, nullptr, true, 7, 4},
      {"a MetaImage header without blanks around its signs", "s_OCT.mha",
       "NDims=3\r\nDimSize=8 9 5\r\nElementDataFile=LOCAL\r\n", 0, nullptr, true, 8, 5},
      {"a two-dimensional MetaImage", "s_OCT.mhd", MetaImageHeader("2", "16 5"), 0, nullptr, false, 0, 0},
      {"a MetaImage header without its data line", "s_OCT.mhd", MetaImageHeader("3", "16 5 6", false), 0, nullptr,
       false, 0, 0},
      {"a MetaImage of an empty axis", "s_OCT.mhd", MetaImageHeader("3", "16 0 6"), 0, nullptr, false, 0, 0},
      {"a MetaImage beyond any scan", "s_OCT.mhd", MetaImageHeader("3", "100000 1024 100000"), 0, nullptr, false, 0,
       0},
      {"a Zeiss file by its size", "s_OCT.img", "", 67108864, nullptr, true, 512, 128},
      {"a Zeiss file of no known size", "s_OCT.raw", "", 67108865, nullptr, false, 0, 0},
      {"an Optovue file by its size", "s_OCT.oct", "", 139207680, nullptr, true, 513, 101},
      {"a Heidelberg file", "s_OCT.vol", "", 0, "heidelberg_valid.vol", true, 768, 1},
      {"a Topcon file", "s_OCT.fds", "", 0, "topcon_minimized.fds", true, 2, 4},
      {"a DICOM file, sized only by decoding", "s_OCT.dcm", "DICM", 0, nullptr, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string path = dir.File(c.name);
    if (c.sample)
      ASSERT_TRUE(fs::copy_file(fixtures::CopySample(c.sample, dir.Path().string()), path));
    else
      ASSERT_TRUE(fixtures::WriteText(path, c.text));
    if (c.size > 0)
      fs::resize_file(path, c.size);
    ScanPlane plane;
    ASSERT_EQ(ReadScanPlane(path, plane), c.sized);
    EXPECT_EQ(plane.sizeX, c.x);
    EXPECT_EQ(plane.sizeZ, c.z);
  }
}

// The NIfTI and Analyze headers as the image toolkit writes them, compressed or not.
TEST(ScanPlane, NiftiAndAnalyzeHeadersGiveTheirVolumesPlane)
{
  const int size[3] = {16, 5, 6};
  const float spacing[3] = {0.1f, 0.01f, 0.2f};
  LOCTVolume volume;
  ASSERT_EQ(volume.CreateVolume(size, FormatMetaImage, spacing, 1, LateralityOD, CenterMacula), 0);
  const TempDir dir;
  for (const char* name : {"s_OCT.nii.gz", "s_OCT.nii", "s_OCT.hdr"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(volume.WriteMetaImage(dir.File(name)), 0);
    ScanPlane plane;
    ASSERT_TRUE(ReadScanPlane(dir.File(name), plane));
    EXPECT_EQ(plane.sizeX, 16);
    EXPECT_EQ(plane.sizeZ, 6);
  }
}

// What is not a regular file is refused at once: a named pipe would block an ordinary open.
TEST(ScanPlane, APipeUnderTheScansNameIsRefusedAtOnce)
{
  const TempDir dir;
  const std::string path = dir.File("s_OCT.mhd");
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  ScanPlane plane;
  const fixtures::Watchdog watchdog(30);
  EXPECT_FALSE(ReadScanPlane(path, plane));
}

}  // namespace
