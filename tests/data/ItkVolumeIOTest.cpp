/*
 * Tests that LOCTVolume reads scans from MetaImage, NIfTI, Analyze and TIFF files, and writes
 * MetaImage or Analyze pairs. Input files are either written by hand here or made by Python
 * scripts (nibabel, tifffile, zlib) that RunPython runs in a TempDir. Each read goes through Read,
 * which captures what ReadScanFile prints, and voxels are compared in x-fastest order against
 * values built from Pattern. Write tests read the resulting files back byte for byte, through
 * ReadScanFile, or with nibabel. They also check that a failed write under a memory limit, on a
 * full disk, through a planted link or to a bad target leaves the earlier files and folder listing
 * unchanged.
 */
#include "data/LOCTVolume.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/MemoryLimit.h"
#include "fixtures/SharedFolder.h"
#include "fixtures/SmallDisk.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Every fixture has distinct sizes per axis, so that an axis mix-up fails.
constexpr int kX = 6, kY = 4, kZ = 3;

// Gives each (x, y, z) of the 6 x 4 x 3 fixture its own value, because 7 exceeds the largest x (5)
// and 31 exceeds the largest x + 7y (26); e.g. (5, 3, 2) gives 5 + 21 + 62 = 88, the maximum, so
// any swapped axis or wrong order changes some voxel.
unsigned Pattern(int x, int y, int z) { return unsigned(x + 7 * y + 31 * z); }

// The pattern as a volume would hold it, x fastest, scaled as the fixture stores it.
std::vector<unsigned short> ExpectedVoxels(unsigned scale)
{
  // The index of (x, y, z) here is x + 6 * (y + 4 * z); e.g. (1, 2, 1) lands at 37 and holds 1 +
  // 14 + 31 = 46.
  std::vector<unsigned short> voxels;
  for (int z = 0; z < kZ; ++z)
    for (int y = 0; y < kY; ++y)
      for (int x = 0; x < kX; ++x)
        voxels.push_back(static_cast<unsigned short>(Pattern(x, y, z) * scale));
  return voxels;
}

std::vector<unsigned short> VoxelsOf(const LOCTVolume& v)
{
  // Copies VoxelCount 16-bit values starting at Voxels(); a 1-byte volume is compared in the same
  // unsigned short form.
  return std::vector<unsigned short>(v.Voxels(), v.Voxels() + v.VoxelCount());
}

std::set<std::string> EntriesIn(const std::filesystem::path& folder)
{
  std::set<std::string> names;
  // Lists only the folder's own entries, not those of its subfolders; the set ignores their order,
  // so comparisons test names alone.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Runs a Python script with Debian's interpreter, which has the oracle modules, in a folder.
void RunPython(const TempDir& dir, const std::string& script)
{
  // A failed ASSERT here ends only this helper, not the calling test.
  ASSERT_TRUE(fixtures::WriteText(dir.File("oracle.py"), script));
  std::string output;
  // The folder is quoted for the shell, and 2>&1 puts Python's error text into the output shown
  // when the exit status is not 0.
  ASSERT_EQ(fixtures::RunCommand("cd '" + dir.Path().string() + "' && /usr/bin/python3 oracle.py 2>&1",
                                 &output), 0) << output;
  // Leaves only the files the script made, so the folder's contents match what the test expects.
  std::filesystem::remove(dir.Path() / "oracle.py");
}

// A MetaImage header and its data file, written by hand.
void WriteMetaImagePair(const TempDir& dir, const std::string& base, const std::string& elementType,
                        const std::vector<unsigned char>& data)
{
  std::ostringstream header;
  // Declares least significant byte first, a different spacing per axis and the DimSize kX kY kZ
  // that the pattern fills.
  header << "ObjectType = Image\nNDims = 3\nBinaryData = True\nBinaryDataByteOrderMSB = False\n"
         << "ElementSpacing = 0.01 0.002 0.05\nDimSize = " << kX << " " << kY << " " << kZ << "\n"
         << "ElementType = " << elementType << "\nElementDataFile = " << base << ".raw\n";
  // The header names its data file by the same base, relative to the header, so each call makes a
  // self-contained pair.
  ASSERT_TRUE(fixtures::WriteText(dir.File(base + ".mhd"), header.str()));
  ASSERT_TRUE(fixtures::WriteBytes(dir.File(base + ".raw"), data.data(), data.size()));
}

template <typename T> std::vector<unsigned char> Bytes(const std::vector<T>& values)
{
  // Copies the values in the host's byte order; WriteMetaImagePair's header declares them least
  // significant first.
  std::vector<unsigned char> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

template <typename T> std::vector<T> PatternAs(unsigned scale)
{
  std::vector<T> values;
  // For float the values stay whole numbers (at most 176 with scale 2), so a reader has nothing to
  // round or stretch.
  for (unsigned short v : ExpectedVoxels(scale))
    values.push_back(static_cast<T>(v));
  return values;
}

// A read with its standard output and error captured (and only the read: a failed check
// prints on standard output too).
struct ReadOutcome {
  // One of the kScan codes that ReadScanFile returns.
  int result;
  std::string out;
  std::string err;
};

ReadOutcome Read(LOCTVolume& v, const std::string& path)
{
  // The capture with 2 takes standard error; both captures end when Read returns, after their text
  // has been taken into the result.
  StdoutCapture out;
  StdoutCapture err(2);
  const int result = v.ReadScanFile(path);
  return {result, out.Text(), err.Text()};
}

void ExpectPatternVolume(const LOCTVolume& v, ScanFormat format, int bytes, unsigned scale)
{
  // Reads of these formats are expected to leave laterality and center unset.
  EXPECT_TRUE(v.loaded);
  EXPECT_EQ(v.format, format);
  EXPECT_EQ(v.bytesPerVoxel, bytes);
  EXPECT_EQ(v.laterality, LateralityNA);
  EXPECT_EQ(v.centerType, CenterNA);
  // Sizes are checked with ASSERT so that a wrong size ends the helper before the voxel
  // comparison.
  ASSERT_EQ(v.sizeX, kX);
  ASSERT_EQ(v.sizeY, kY);
  ASSERT_EQ(v.sizeZ, kZ);
  EXPECT_FLOAT_EQ(v.spacingX, 0.01f);
  EXPECT_FLOAT_EQ(v.spacingY, 0.002f);
  EXPECT_FLOAT_EQ(v.spacingZ, 0.05f);
  EXPECT_EQ(VoxelsOf(v), ExpectedVoxels(scale));
}

// Checks that the 16-bit voxels keep the file's values and that bytesPerVoxel follows the element
// type. MET_USHORT uses scale 300 so that values above 255 show a real 16-bit read. MET_FLOAT is
// expected as 2 bytes per voxel, with nothing printed.
TEST(ItkVolumeRead, MetaImageValueRangeFollowsTheFilesPixelType)
{
  const TempDir dir;
  const struct {
    const char* elementType;
    std::vector<unsigned char> data;
    unsigned scale;
    int bytesPerVoxel;
  } cases[] = {
      {"MET_UCHAR", Bytes(PatternAs<uint8_t>(1)), 1, 1},
      {"MET_USHORT", Bytes(PatternAs<uint16_t>(300)), 300, 2},
      {"MET_SHORT", Bytes(PatternAs<int16_t>(3)), 3, 2},
      {"MET_FLOAT", Bytes(PatternAs<float>(2)), 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elementType);
    // The element type also serves as the file name, so every case writes its own pair, e.g.
    // MET_USHORT.mhd with MET_USHORT.raw.
    WriteMetaImagePair(dir, c.elementType, c.elementType, c.data);
    LOCTVolume v;
    const ReadOutcome read = Read(v, dir.File(std::string(c.elementType) + ".mhd"));
    ASSERT_EQ(read.result, kScanOk) << read.out << read.err;
    EXPECT_EQ(read.out, "");
    ExpectPatternVolume(v, FormatMetaImage, c.bytesPerVoxel, c.scale);
  }
}

// nibabel stores p[x, y, z] with the affine's diagonal as spacing. The upper-case 'scan.NII.GZ'
// checks that the extension is matched without regard to case and that gzip is undone. 'an.hdr'
// makes an Analyze header with its .img data.
TEST(ItkVolumeRead, NiftiAndAnalyzeWrittenByNibabel)
{
  const TempDir dir;
  RunPython(dir, R"(
import nibabel as nib, numpy as np
x, y, z = np.meshgrid(np.arange(6), np.arange(4), np.arange(3), indexing='ij')
p = x + 7 * y + 31 * z
affine = np.diag([0.01, 0.002, 0.05, 1])
nib.save(nib.Nifti1Image(p.astype(np.uint8), affine), 'u8.nii')
nib.save(nib.Nifti1Image((p * 300).astype(np.uint16), affine), 'scan.NII.GZ')
nib.save(nib.AnalyzeImage(p.astype(np.int16), affine), 'an.hdr')
)");
  const struct {
    const char* name;
    ScanFormat format;
    int bytesPerVoxel;
    unsigned scale;
  } cases[] = {
      {"u8.nii", FormatNIfTI, 1, 1},
      {"scan.NII.GZ", FormatNIfTI, 2, 300},
      {"an.hdr", FormatAnalyze, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LOCTVolume v;
    const ReadOutcome read = Read(v, dir.File(c.name));
    ASSERT_EQ(read.result, kScanOk) << read.out << read.err;
    EXPECT_EQ(read.out, "");
    EXPECT_EQ(read.err, "") << "no deprecation note for Analyze files";
    ExpectPatternVolume(v, c.format, c.bytesPerVoxel, c.scale);
  }
}

// The pages are transposed to z, y, x so that each of the three pages is one 6 x 4 slice. A
// one-page file must be refused with kScan2DTiff and its message on standard output.
TEST(ItkVolumeRead, TiffMustHoldSeveralPages)
{
  const TempDir dir;
  // 100 pixels per inch: the toolkit reads 0.254 mm per pixel.
  RunPython(dir, R"(
import tifffile, numpy as np
x, y, z = np.meshgrid(np.arange(6), np.arange(4), np.arange(3), indexing='ij')
pages = (x + 7 * y + 31 * z).transpose(2, 1, 0)
tifffile.imwrite('multi.tif', (pages * 300).astype(np.uint16), photometric='minisblack',
                 resolution=(100, 100), resolutionunit='INCH')
tifffile.imwrite('single.TIFF', pages[0].astype(np.uint8))
)");
  {
    LOCTVolume v;
    const ReadOutcome read = Read(v, dir.File("multi.tif"));
    ASSERT_EQ(read.result, kScanOk) << read.out << read.err;
    // The expected warning is matched character for character, so its text must stay exactly as
    // the reader prints it.
    EXPECT_EQ(read.out, "Warning: Please input the correct voxel size using SetVoxelSize(), "
                          "Default voxle size = 1.0 1.0 1.0 mm3\n");
    EXPECT_EQ(v.format, FormatTIFF);
    EXPECT_EQ(v.bytesPerVoxel, 2);
    ASSERT_EQ(v.sizeX, kX);
    ASSERT_EQ(v.sizeY, kY);
    ASSERT_EQ(v.sizeZ, kZ);
    EXPECT_FLOAT_EQ(v.spacingX, 0.254f);
    EXPECT_FLOAT_EQ(v.spacingY, 0.254f);
    EXPECT_EQ(VoxelsOf(v), ExpectedVoxels(300));
  }
  LOCTVolume v;
  const ReadOutcome read = Read(v, dir.File("single.TIFF"));
  EXPECT_EQ(read.result, kScan2DTiff);
  EXPECT_EQ(read.out, "Error: 2D TIFF\n");
}

// Each bad file is read into a fresh volume and into one that already holds good.mhd, and neither
// may change on failure. The whole files are read first, so a failure of a cut copy comes from the
// cut alone.
TEST(ItkVolumeRead, BrokenFilesFailWithoutTouchingTheVolume)
{
  const TempDir dir;
  // Whole files and cut copies, of 16-bit voxels and (names with 8) of bytes, which take
  // their own way into 16 bits; "packed" is a MetaImage with compressed voxels after its
  // header, "inline" one with plain voxels after it, "text" one with voxels written as text.
  // A compressed NIfTI cut after its header (cut8.nii.gz) keeps a header that promises more
  // voxels than its stream holds.
  RunPython(dir, R"(
import nibabel as nib, numpy as np, tifffile, zlib
for bits, data in (('', np.arange(6 * 4 * 3, dtype=np.uint16).reshape(6, 4, 3)),
                   ('8', (np.arange(6 * 4 * 3) * 37 % 251).astype(np.uint8).reshape(6, 4, 3))):
    nib.save(nib.Nifti1Image(data, np.eye(4)), 'whole%s.nii' % bits)
    nib.save(nib.Nifti1Image(data, np.eye(4)), 'whole%s.nii.gz' % bits)
    tifffile.imwrite('whole%s.tif' % bits, data.transpose(2, 1, 0), photometric='minisblack')
    head = b'ObjectType = Image\nNDims = 3\nDimSize = 6 4 3\nElementType = %s\n' % (b'MET_UCHAR' if bits else b'MET_USHORT')
    voxels = data.transpose(2, 1, 0).tobytes()
    open('whole%s.inline.mha' % bits, 'wb').write(head + b'ElementDataFile = LOCAL\n' + voxels)
    packed = zlib.compress(voxels)
    open('whole%s.packed.mha' % bits, 'wb').write(head + b'CompressedData = True\nCompressedDataSize = %d\n' % len(packed) +
                                                  b'ElementDataFile = LOCAL\n' + packed)
    if not bits:
        text = ' '.join(str(v) for v in data.transpose(2, 1, 0).ravel()).encode()
        open('whole.text.mha', 'wb').write(head + b'BinaryData = False\nElementDataFile = LOCAL\n' + text + b'\n')
    for name, keep in (('nii', 0.5), ('nii.gz', 0.5), ('tif', 0.03), ('inline.mha', 0.95), ('packed.mha', 0.9)):
        raw = open('whole%s.%s' % (bits, name), 'rb').read()
        open('cut%s.%s' % (bits, name), 'wb').write(raw[:int(len(raw) * keep)])
)");
  // These whole files take the same paths as the cut ones below, so they must read before the cuts
  // prove anything.
  for (const char* whole : {"whole.inline.mha", "whole.packed.mha", "whole8.inline.mha", "whole8.packed.mha",
                            "whole8.nii", "whole8.nii.gz", "whole.text.mha"}) {
    SCOPED_TRACE(whole);
    LOCTVolume v;
    ASSERT_EQ(Read(v, dir.File(whole)).result, kScanOk);
    // Index 71 is the last of the 72 voxels, so a read that stopped early fails here. whole[5] is
    // '8' only in the byte files' names, where the value is 71 * 37 % 251 = 2627 - 2510 = 117; the
    // 16-bit files hold 71 itself.
    EXPECT_EQ(v.Voxels()[71], whole[5] == '8' ? 71 * 37 % 251 : 71);
  }
  // good.mhd is the valid pair the earlier volume loads; short.raw keeps only half its bytes, and
  // nodata.mhd loses its data file on the next line.
  WriteMetaImagePair(dir, "good", "MET_USHORT", Bytes(PatternAs<uint16_t>(1)));
  std::vector<unsigned char> half = Bytes(PatternAs<uint16_t>(1));
  half.resize(half.size() / 2);
  WriteMetaImagePair(dir, "short", "MET_USHORT", half);
  WriteMetaImagePair(dir, "nodata", "MET_USHORT", {});
  std::filesystem::remove(dir.Path() / "nodata.raw");
  // Writes a header and hands back its name, so files can be made inside the case table; EXPECT is
  // used because an ASSERT can't return from a lambda that returns a value.
  const auto header = [&](const std::string& name, const std::string& text) {
    EXPECT_TRUE(fixtures::WriteText(dir.File(name), text));
    return name;
  };
  // Has no DimSize; nosize.mhd uses it as it is, and huge.mhd and overflow.mhd add their own
  // sizes.
  const std::string kHead = "ObjectType = Image\nNDims = 3\nElementType = MET_USHORT\n";

  // The garbage string is built with an explicit length of 9 because it holds a NUL byte that
  // would otherwise end it. huge.mhd asks for 10^15 voxels. In overflow.mhd each size is 2^32 and
  // their product 2^65 exceeds any 64-bit count; both must give kScanUnsupported rather than an
  // open failure.
  const struct {
    std::string name;
    int result;
  } cases[] = {
      {"missing.mhd", kScanOpenFailed},
      {header("empty.mhd", ""), kScanOpenFailed},
      {header("garbage.mhd", std::string("\x89\x01\xff\0zz\n=\n", 9)), kScanOpenFailed},
      {header("nosize.mhd", kHead + "ElementDataFile = good.raw\n"), kScanOpenFailed},
      {header("noaxes.mhd", "ObjectType = Image\nNDims = 0\nDimSize = 6 4 3\nElementType = MET_USHORT\n"
                            "ElementDataFile = good.raw\n"),
       kScanOpenFailed},
      {header("text2d.mhd", "ObjectType = Image\nNDims = 2\nDimSize = 3 2\nBinaryData = False\n"
                            "ElementType = MET_USHORT\nElementDataFile = LOCAL\n1 2 3 4 5 6\n"),
       kScanOpenFailed},
      {header("huge.mhd", kHead + "DimSize = 100000 100000 100000\nElementDataFile = good.raw\n"),
       kScanUnsupported},
      {header("overflow.mhd", kHead + "DimSize = 4294967296 4294967296 2\nElementDataFile = good.raw\n"),
       kScanUnsupported},
      {"short.mhd", kScanOpenFailed},
      {"nodata.mhd", kScanOpenFailed},
      {"cut.inline.mha", kScanOpenFailed},
      {"cut.packed.mha", kScanOpenFailed},
      {"cut.nii", kScanOpenFailed},
      {"cut.nii.gz", kScanOpenFailed},
      {"cut.tif", kScanOpenFailed},
      {"cut8.inline.mha", kScanOpenFailed},
      {"cut8.packed.mha", kScanOpenFailed},
      {"cut8.nii", kScanOpenFailed},
      {"cut8.nii.gz", kScanOpenFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LOCTVolume fresh;
    LOCTVolume earlier;
    ASSERT_EQ(earlier.ReadScanFile(dir.File("good.mhd")), kScanOk);
    // The image's address is kept to prove that a failed read leaves the earlier image in place
    // instead of replacing it.
    const auto* earlierImage = earlier.image.GetPointer();
    const ReadOutcome read = Read(fresh, dir.File(c.name));
    EXPECT_EQ(read.result, c.result) << read.out << read.err;
    // An unsupported file reports on standard output; every other failure must give its reason on
    // standard error.
    if (c.result == kScanUnsupported)
      EXPECT_EQ(read.out, "Error: Unsupported OCT\n");
    else
      EXPECT_NE(read.err, "") << "the reason goes to standard error";
    // The same file read into the loaded volume must fail with the same code.
    EXPECT_EQ(Read(earlier, dir.File(c.name)).result, c.result);
    EXPECT_FALSE(fresh.loaded);
    EXPECT_FALSE(fresh.image);
    EXPECT_EQ(earlier.image.GetPointer(), earlierImage);
    EXPECT_EQ(earlier.sizeX, kX);
    EXPECT_EQ(earlier.format, FormatMetaImage);
  }
}

// Each file holds six voxels in a 3 x 2 x 1 volume, and all reads give 16 bits. Integers out of
// range saturate: -5 and -32768 become 0, 70000 and 2000000000 become 65535. Whole-valued floats
// are kept or saturated, with NaN as 0. Fractions are stretched over 0 to 65535 and a warning is
// printed: 0.25 gives 16383.75, which rounds to 16384, and 0.125 gives 8192. The big-endian copy
// must give the same voxels as the little-endian one.
TEST(ItkVolumeRead, VoxelsOutsideTheUnsignedRangeAreSaturatedRoundedOrStretched)
{
  const TempDir dir;
  // Six voxels in a 3 x 2 x 1 volume each; nibabel writes what other software writes.
  RunPython(dir, R"(
import nibabel as nib, numpy as np
def save(name, values, dtype, **kw):
    img = nib.Nifti1Image(np.array(values, dtype=dtype).reshape(3, 2, 1, order='F'), np.eye(4))
    if 'slope' in kw:
        img.header.set_slope_inter(kw['slope'], 0)
    if 'big' in kw:
        img = nib.Nifti1Image(img.get_fdata().astype(np.dtype(dtype).newbyteorder('>')), np.eye(4),
                              header=img.header.as_byteswapped('>'))
    nib.save(img, name)
save('signed.nii', [-5, 0, 3, 32767, -32768, 100], np.int16)
save('big-endian.nii', [-5, 0, 3, 32767, -32768, 100], np.int16, big=True)
save('wide.nii', [-1, 70000, 65535, 2, 0, 2000000000], np.int32)
save('whole-floats.nii', [-1.0, 2.0, 1e10, float('nan'), 65535.0, 7.0], np.float32)
save('fractions.nii', [0.0, 0.25, 0.5, 1.0, float('nan'), 0.125], np.float32)
save('doubles.nii', [-2.0, -1.5, 0.5, 2.0, 1e300, 1.0], np.float64)
save('scaled.nii', [0, 1, 3, 5, 7, 200], np.uint8, slope=0.5)
)");
  const struct {
    const char* name;
    std::vector<unsigned short> voxels;
    bool stretched;
  } cases[] = {
      {"signed.nii", {0, 0, 3, 32767, 0, 100}, false},
      {"big-endian.nii", {0, 0, 3, 32767, 0, 100}, false},
      {"wide.nii", {0, 65535, 65535, 2, 0, 65535}, false},
      {"whole-floats.nii", {0, 2, 65535, 0, 65535, 7}, false},
      {"fractions.nii", {0, 16384, 32768, 65535, 0, 8192}, true},
      // The finite range -2 to 1e300: every ordinary value lies at its bottom.
      {"doubles.nii", {0, 0, 0, 0, 65535, 0}, true},
      // 0.5 steps from a scale factor are rounded half away from zero, not cut.
      {"scaled.nii", {0, 1, 2, 3, 4, 100}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LOCTVolume v;
    const ReadOutcome read = Read(v, dir.File(c.name));
    ASSERT_EQ(read.result, kScanOk) << read.out << read.err;
    EXPECT_EQ(VoxelsOf(v), c.voxels);
    EXPECT_EQ(v.bytesPerVoxel, 2);
    // rfind with position 0 tests whether the output begins with "Warning: "; a warning is
    // required exactly in the stretched cases.
    EXPECT_EQ(read.out.rfind("Warning: ", 0) == 0, c.stretched) << read.out;
  }
}

// Both files hold the pattern, then the pattern plus 1000. ExpectPatternVolume with scale 1 proves
// the voxels come from the first volume, and the warning must name the count of 2.
TEST(ItkVolumeRead, OnlyTheFirstVolumeOfAFourDimensionalFileIsKept)
{
  const TempDir dir;
  RunPython(dir, R"(
import nibabel as nib, numpy as np
x, y, z = np.meshgrid(np.arange(6), np.arange(4), np.arange(3), indexing='ij')
p = (x + 7 * y + 31 * z).astype(np.uint16)
nib.save(nib.Nifti1Image(np.stack([p, p + 1000], axis=3), np.diag([0.01, 0.002, 0.05, 1])), 'two.nii')
open('two.mhd', 'w').write('ObjectType = Image\nNDims = 4\nDimSize = 6 4 3 2\nElementSpacing = 0.01 0.002 0.05 1\n'
                           'ElementType = MET_USHORT\nElementDataFile = two.raw\n')
np.concatenate([p.transpose(2, 1, 0).ravel(), (p + 1000).transpose(2, 1, 0).ravel()]).tofile('two.raw')
)");
  // two.raw is written z, y, x transposed and then flattened, so its first 72 values are the first
  // volume in x-fastest order.
  for (const auto& [name, format] : {std::pair{"two.nii", FormatNIfTI}, std::pair{"two.mhd", FormatMetaImage}}) {
    SCOPED_TRACE(name);
    LOCTVolume v;
    const ReadOutcome read = Read(v, dir.File(name));
    ASSERT_EQ(read.result, kScanOk) << read.out << read.err;
    EXPECT_EQ(read.out, "Warning: The file holds 2 volumes; only the first is read\n");
    ExpectPatternVolume(v, format, 2, 1);
  }
}

TEST(ItkVolumeRead, MetaImageDataInListedOrNumberedFiles)
{
  const TempDir dir;
  const std::vector<unsigned short> voxels = ExpectedVoxels(1);
  // One z slice is 6 * 4 = 24 voxels, written to each slice file as 48 bytes.
  const size_t slice = size_t(kX) * kY;
  for (int z = 0; z < kZ; ++z) {
    const std::string name = "slice" + std::to_string(z + 1);
    ASSERT_TRUE(fixtures::WriteBytes(dir.File(name + ".raw"), &voxels[slice * size_t(z)], slice * 2));
    // Makes s001.raw to s003.raw; "00" is chosen for one-digit numbers, and every number here has
    // one digit.
    ASSERT_TRUE(fixtures::WriteBytes(dir.File("s" + std::string(z < 9 ? "00" : "0") + std::to_string(z + 1) + ".raw"),
                                     &voxels[slice * size_t(z)], slice * 2));
    ASSERT_TRUE(fixtures::WriteBytes(dir.File("n" + std::to_string(z) + ".raw"), &voxels[slice * size_t(z)], slice * 2));
  }
  // short.raw holds 24 bytes, only half a 16-bit slice.
  ASSERT_TRUE(fixtures::WriteBytes(dir.File("short.raw"), voxels.data(), slice));
  ASSERT_TRUE(fixtures::WriteBytes(dir.File("whole.raw"), voxels.data(), voxels.size() * 2));
  // The header ends at ElementType, so ElementDataFile is always the last key, and a list or
  // pattern follows it. In the first case it has no line end.
  const std::string head = "ObjectType = Image\nNDims = 3\nDimSize = 6 4 3\n"
                           "ElementSpacing = 0.01 0.002 0.05\nElementType = MET_USHORT\n";
  const struct {
    const char* what;
    std::string dataFile;
    int result;
  } cases[] = {
      {"one file, named on the header's last line without a line end", "whole.raw", kScanOk},
      {"list", "LIST 2D\nslice1.raw\nslice2.raw\nslice3.raw\n", kScanOk},
      {"list without dimension", "LIST\nslice1.raw\nslice2.raw\nslice3.raw\n", kScanOk},
      {"pattern", "slice%d.raw 1 3 1\n", kScanOk},
      {"zero-padded pattern", "s%03d.raw 1 3 1\n", kScanOk},
      {"pattern numbered from 0", "n%d.raw 0 2 1\n", kScanOk},
      {"pattern without its step", "s%03d.raw 1 3\n", kScanOpenFailed},
      {"list one file short", "LIST 2D\nslice1.raw\nslice2.raw\n", kScanOpenFailed},
      {"listed file missing", "LIST 2D\nslice1.raw\nnone.raw\nslice3.raw\n", kScanOpenFailed},
      {"listed file short", "LIST 2D\nslice1.raw\nshort.raw\nslice3.raw\n", kScanOpenFailed},
      {"list of another kind", "LIST LOCAL\n", kScanOpenFailed},
      {"list with a blank line for a name", "LIST 2D\nslice1.raw\n\nslice2.raw\nslice3.raw\n", kScanOpenFailed},
      {"pattern numbering more files", "slice%d.raw 1 3000000 1\n", kScanOpenFailed},
      {"pattern step 0", "slice%d.raw 1 3 0\n", kScanOpenFailed},
      {"pattern file missing", "slice%d.raw 2 4 1\n", kScanOpenFailed},
      {"pattern with a text conversion", "slice%s.raw 1 3 1\n", kScanOpenFailed},
      {"pattern with two conversions", "s%d%d.raw 1 3 1\n", kScanOpenFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case rewrites the same spread.mhd, so no earlier header is left to be read.
    ASSERT_TRUE(fixtures::WriteText(dir.File("spread.mhd"), head + "ElementDataFile = " + c.dataFile));
    LOCTVolume v;
    const ReadOutcome read = Read(v, dir.File("spread.mhd"));
    ASSERT_EQ(read.result, c.result) << read.out << read.err;
    if (c.result == kScanOk)
      ExpectPatternVolume(v, FormatMetaImage, 2, 1);
  }
}

// PNG bytes under each scan extension must fail, because the extension picks the decoder and the
// content doesn't fit it. The lying copies keep valid files but overwrite the header's dim fields
// at byte 40 with three axes of 1024. That claims 1024^3 voxels, far more than the files hold.
// lying.nii.gz is compressed anew so that the gzip size field agrees with its content, leaving
// only the header's claim false.
TEST(ItkVolumeRead, TheExtensionChoosesTheDecoderAndHeadersMustFitTheirFiles)
{
  const TempDir dir;
  RunPython(dir, R"(
import nibabel as nib, numpy as np, struct, tifffile
png = b'\x89PNG\r\n\x1a\n'
for name in ('png.nii', 'png.hdr', 'png.tif', 'png.mhd'):
    open(name, 'wb').write(png)
open('png.img', 'wb').write(png)
data = np.zeros((6, 4, 3), dtype=np.int16)
nib.save(nib.Nifti1Image(data, np.eye(4)), 'small.nii')
nib.save(nib.Nifti1Image(data, np.eye(4)), 'small.nii.gz')
nib.save(nib.AnalyzeImage(data, np.eye(4)), 'small.hdr')
tifffile.imwrite('small.tif', data.transpose(2, 1, 0), photometric='minisblack')
def lie(name, offset, fmt, values):
    raw = bytearray(open('small.' + name, 'rb').read())
    struct.pack_into(fmt, raw, offset, *values)
    open('lying.' + name, 'wb').write(raw)
lie('nii', 40, '<8h', (3, 1024, 1024, 1024, 1, 1, 1, 1))
lie('hdr', 40, '<8h', (3, 1024, 1024, 1024, 1, 1, 1, 1))
open('lying.img', 'wb').write(open('small.img', 'rb').read())
# The gzip stream's size field at its end says how much it holds.
import gzip
raw = bytearray(gzip.decompress(open('small.nii.gz', 'rb').read()))
struct.pack_into('<8h', raw, 40, 3, 1024, 1024, 1024, 1, 1, 1, 1)
open('lying.nii.gz', 'wb').write(gzip.compress(bytes(raw)))
)");
  // A TIFF whose one strip claims 100000 x 100000 pixels.
  std::string tiff("II*\0\x08\0\0\0", 8);
  // Appends one 12-byte directory entry, little-endian: tag, type, a count of 1, then the value.
  // In TIFF, type 3 is a 16-bit SHORT and type 4 a 32-bit LONG.
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    const unsigned char bytes[12] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), 0, 1, 0, 0, 0,
                                     uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    tiff.append(reinterpret_cast<const char*>(bytes), 12);
  };
  // Six entries follow. The strip starts at offset 8, in the file's own directory, and claims 64
  // bytes, while 100000 x 100000 16-bit pixels would need 2 * 10^10.
  tiff.append("\x06\0", 2);
  entry(256, 4, 100000);  // width
  entry(257, 4, 100000);  // height
  entry(258, 3, 16);      // bits per sample
  entry(259, 3, 1);       // no compression
  entry(273, 4, 8);       // strip offset
  entry(279, 4, 64);      // strip bytes
  // A next-directory offset of 0 ends the chain after this one page.
  tiff.append(4, '\0');
  ASSERT_TRUE(fixtures::WriteText(dir.File("lying.tif"), tiff));

  for (const char* name : {"png.nii", "png.hdr", "png.tif", "png.mhd", "lying.nii", "lying.hdr",
                           "lying.nii.gz", "lying.tif"}) {
    SCOPED_TRACE(name);
    LOCTVolume v;
    const ReadOutcome read = Read(v, dir.File(name));
    // Only failure and an unloaded volume are required here; the code may differ by file.
    EXPECT_NE(read.result, kScanOk);
    EXPECT_FALSE(v.loaded);
  }
  // The unaltered originals must read, so each failure above comes from the bytes that were
  // changed.
  for (const char* name : {"small.nii", "small.nii.gz", "small.hdr", "small.tif"}) {
    SCOPED_TRACE(name);
    LOCTVolume v;
    EXPECT_EQ(Read(v, dir.File(name)).result, kScanOk);
  }
}

// A volume made in memory, 16 x 24 x 6, with a pattern whose values depend on every axis.
void MakeVolume(LOCTVolume& v, int bytesPerVoxel)
{
  // CreateVolume takes spacing 1, and SetVoxelSize then sets the spacing that the round trip
  // expects back.
  const int size[3] = {16, 24, 6};
  const float spacing[3] = {1.0f, 1.0f, 1.0f};
  EXPECT_EQ(v.CreateVolume(size, FormatHeidelberg, spacing, bytesPerVoxel, LateralityOS, CenterONH), 0);
  const float voxelSize[3] = {0.0115f, 0.0039f, 0.123f};
  v.SetVoxelSize(voxelSize);
  unsigned short* voxel = v.Voxels();
  // Written z, y, x, so the pointer walks the volume x fastest. The 16-bit values x + 16y + 384z
  // reach 2303 and get 60000 more in the last slice, up to 62303, to use the top bits. The 8-bit
  // ones reach 15 + 112 + 5 = 132, which fits a byte.
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 16; ++x)
        *voxel++ = static_cast<unsigned short>(bytesPerVoxel == 1 ? x + 16 * (y % 8) + z
                                                                  : x + 16 * y + 384 * z + 60000 * (z == 5));
}

TEST(ItkVolumeRead, ByteVolumesLargerThanASlabReadWhole)
{
  // 1024 x 1024 x 9 bytes: several slabs and a short last one, raw and compressed.
  const TempDir dir;
  // A multiplicative hash shifted right by 13 and cut to 8 bits gives varied bytes. The .mhd
  // written for the compressed file gives CompressedDataSize as the zraw file's length.
  RunPython(dir, R"(
import numpy as np, zlib
x, y, z = 1024, 1024, 9
v = ((np.arange(x * y * z, dtype=np.uint64) * 2654435761) >> 13).astype(np.uint8)
v.tofile('raw.raw')
open('zipped.zraw', 'wb').write(zlib.compress(v.tobytes()))
for name, extra in (('raw', ''), ('zipped', 'CompressedData = True\nCompressedDataSize = %d\n' % len(open('zipped.zraw', 'rb').read()))):
    open(name + '.mhd', 'w').write('ObjectType = Image\nNDims = 3\nBinaryData = True\nBinaryDataByteOrderMSB = False\n'
        + extra + 'ElementSpacing = 1 1 1\nDimSize = %d %d %d\nElementType = MET_UCHAR\nElementDataFile = %s\n'
        % (x, y, z, name + ('.zraw' if extra else '.raw')))
)");
  const std::string raw = fixtures::ReadAll(dir.File("raw.raw"));
  // Each byte is widened to 16 bits, the form in which the volume holds a 1-byte file.
  std::vector<unsigned short> widened(raw.size());
  for (size_t i = 0; i < raw.size(); ++i)
    widened[i] = static_cast<unsigned char>(raw[i]);
  for (const char* name : {"raw.mhd", "zipped.mhd"}) {
    SCOPED_TRACE(name);
    LOCTVolume v;
    ASSERT_EQ(v.ReadScanFile(dir.File(name)), kScanOk);
    EXPECT_EQ(v.bytesPerVoxel, 1);
    ASSERT_EQ(v.sizeZ, 9);
    EXPECT_TRUE(VoxelsOf(v) == widened);
  }
}

// Returns the rest of the first line that begins with "key = ", or "" if there is none; e.g.
// "DimSize = 16 24 6" with key DimSize gives substr(7 + 3), "16 24 6".
std::string HeaderValue(const std::string& header, const std::string& key)
{
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + " = ", 0) == 0)
      return line.substr(key.size() + 3);
  return "";
}

TEST(MetaImageWrite, RoundTripKeepsSizesSpacingAndVoxels)
{
  std::map<int, std::string> headers;
  for (const int bytesPerVoxel : {1, 2}) {
    SCOPED_TRACE(bytesPerVoxel);
    const TempDir dir;
    LOCTVolume written;
    MakeVolume(written, bytesPerVoxel);
    if (bytesPerVoxel == 1) {
      written.Voxels()[1] = 300;  // beyond the 8-bit range: clamped, never wrapped to 44
      written.Voxels()[2] = 256;
    }
    // An old header is put in place first, so the write has to replace an existing file.
    ASSERT_EQ(fixtures::WriteText(dir.File("v.mhd"), "old header"), true);
    ASSERT_EQ(written.WriteMetaImage(dir.File("v.mhd")), 0);
    // The set must hold exactly the pair, so any staged or other file left behind fails the check.
    EXPECT_EQ(EntriesIn(dir.Path()), (std::set<std::string>{"v.mhd", "v.raw"}));

    // The files read back by hand: the header's keys and the data file's bytes.
    const std::string header = fixtures::ReadAll(dir.File("v.mhd"));
    headers[bytesPerVoxel] = header;
    EXPECT_EQ(HeaderValue(header, "DimSize"), "16 24 6");
    EXPECT_EQ(HeaderValue(header, "ElementType"), bytesPerVoxel == 1 ? "MET_UCHAR" : "MET_USHORT");
    EXPECT_EQ(HeaderValue(header, "ElementDataFile"), "v.raw");
    EXPECT_EQ(HeaderValue(header, "BinaryDataByteOrderMSB"), "False");
    std::vector<unsigned short> expected = VoxelsOf(written);
    if (bytesPerVoxel == 1)
      expected[1] = expected[2] = 255;
    const std::string raw = fixtures::ReadAll(dir.File("v.raw"));
    ASSERT_EQ(raw.size(), expected.size() * size_t(bytesPerVoxel));
    std::vector<unsigned short> stored(expected.size());
    // 16-bit voxels are put together low byte first, as BinaryDataByteOrderMSB = False says.
    for (size_t i = 0; i < stored.size(); ++i)
      stored[i] = bytesPerVoxel == 1 ? static_cast<unsigned char>(raw[i])
                                     : static_cast<unsigned short>(static_cast<unsigned char>(raw[2 * i]) |
                                                                   static_cast<unsigned char>(raw[2 * i + 1]) << 8);
    EXPECT_EQ(stored, expected);

    LOCTVolume read;
    ASSERT_EQ(read.ReadScanFile(dir.File("v.mhd")), kScanOk);
    EXPECT_EQ(read.format, FormatMetaImage);
    EXPECT_EQ(read.bytesPerVoxel, bytesPerVoxel);
    EXPECT_EQ(read.sizeX, 16);
    EXPECT_EQ(read.sizeY, 24);
    EXPECT_EQ(read.sizeZ, 6);
    // Exact float equality: the spacing set by SetVoxelSize must come back unchanged through the
    // header text.
    EXPECT_EQ(read.spacingX, 0.0115f);
    EXPECT_EQ(read.spacingY, 0.0039f);
    EXPECT_EQ(read.spacingZ, 0.123f);
    EXPECT_EQ(VoxelsOf(read), expected);
  }
  // The 8-bit copy keeps everything the image carries: its header is the 16-bit one's but
  // for the element type.
  std::string asBytes = headers[2];
  // find returns the first "MET_USHORT", and 10 is its length. Both volumes have the same sizes,
  // spacing, laterality and center, so only this key may differ.
  asBytes.replace(asBytes.find("MET_USHORT"), 10, "MET_UCHAR");
  EXPECT_EQ(headers[1], asBytes);
}

// The toolkit first used under a tight address-space limit: a write goes through or says
// that memory ran short, never ends the process, and one that fails replaces nothing.
TEST(MetaImageWrite, AToolkitFirstUsedUnderATightLimitWritesOrSaysMemoryRanShort)
{
  // Runs only where the fixture allows the scenario, and passes without checks elsewhere; the
  // property records how the limit was applied.
  if (!fixtures::RunsScenarioHere())
    return;
  ::testing::Test::RecordProperty("memory_limit", fixtures::TightMemory::How());
  const TempDir dir;
  for (const int bytesPerVoxel : {1, 2}) {
    LOCTVolume volume;
    // 128 * 256 * 64 = 2097152 voxels, 4 MiB at 16 bits in memory and 2 MiB when written as bytes.
    const int size[3] = {128, 256, 64};  // 4 MiB of voxels, half of it once in 8 bits
    const float spacing[3] = {0.01f, 0.004f, 0.05f};
    ASSERT_EQ(volume.CreateVolume(size, FormatNA, spacing, bytesPerVoxel, LateralityNA, CenterNA), 0);
    // 300 doesn't fit a byte, so the 1-byte write also has to clamp.
    std::fill_n(volume.Voxels(), volume.VoxelCount(), static_cast<unsigned short>(300));
    const std::string path = dir.File("v" + std::to_string(bytesPerVoxel) + ".mhd");
    ASSERT_TRUE(fixtures::WriteText(path, "old header"));
    std::set<int> results;
    // Headroom from none to 32 MiB; every write must either succeed or return kWriteNoMemory, and
    // a failed one must leave the header as it was.
    for (const uint64_t mebibytes : {0, 1, 2, 4, 6, 8, 12, 16, 32}) {
      SCOPED_TRACE(std::to_string(bytesPerVoxel) + " bytes with " + std::to_string(mebibytes) + " MiB to spare");
      const std::string before = fixtures::ReadAll(path);
      int result = 0;
      {
        // The limit holds only for this scope, so the ReadAll calls around it run without it.
        const fixtures::TightMemory tight(mebibytes << 20);
        result = volume.WriteMetaImage(path);
      }
      results.insert(result);
      EXPECT_TRUE(result == 0 || result == kWriteNoMemory) << result;
      if (result != 0) {
        EXPECT_EQ(fixtures::ReadAll(path), before);
      }
    }
    // The set holds 0 at most once, so this requires that at least one headroom let the write
    // through.
    EXPECT_EQ(results.count(0), 1u) << "not even the largest headroom was enough";
    // Drops ".mhd" (4 characters) and adds ".raw"; the data file must hold every voxel at the
    // volume's width.
    EXPECT_EQ(fixtures::ReadAll(path.substr(0, path.size() - 4) + ".raw").size(),
              volume.VoxelCount() * size_t(bytesPerVoxel));
  }
}

TEST(MetaImageWrite, AnalyzePathWritesAPairThatNibabelReads)
{
  const TempDir dir;
  LOCTVolume v;
  MakeVolume(v, 2);
  // A .hdr path writes an Analyze pair with an .img data file and nothing more.
  ASSERT_EQ(v.WriteMetaImage(dir.File("scan.hdr")), 0);
  EXPECT_EQ(EntriesIn(dir.Path()), (std::set<std::string>{"scan.hdr", "scan.img"}));
  // The last slice's values above 32767 must come back unchanged, so nibabel may not read them as
  // signed 16-bit numbers.
  RunPython(dir, R"(
import nibabel as nib, numpy as np
img = nib.load('scan.hdr')
x, y, z = np.meshgrid(np.arange(16), np.arange(24), np.arange(6), indexing='ij')
expected = x + 16 * y + 384 * z + 60000 * (z == 5)
assert img.shape == (16, 24, 6), img.shape
assert np.array_equal(np.asarray(img.dataobj), expected), 'voxels differ'
assert np.allclose(img.header.get_zooms(), (0.0115, 0.0039, 0.123)), img.header.get_zooms()
)");
}

TEST(MetaImageWrite, FailedWriteKeepsTheOldFiles)
{
  const TempDir dir;
  LOCTVolume good;
  MakeVolume(good, 2);
  LOCTVolume badRange;
  MakeVolume(badRange, 2);
  // No write path takes 3 bytes per voxel; empty has no voxels at all.
  badRange.bytesPerVoxel = 3;
  LOCTVolume empty;
  // A folder named taken.raw blocks the data file of taken.mhd, and one named folder.mhd blocks
  // the header itself.
  std::filesystem::create_directory(dir.Path() / "taken.raw");  // the data file's name is a folder
  std::filesystem::create_directory(dir.Path() / "folder.mhd");

  const struct {
    const char* what;
    const LOCTVolume& volume;
    std::string path;
  } cases[] = {
      {"missing folder", good, dir.File("missing/old.mhd")},
      {"data file name taken", good, dir.File("taken.mhd")},
      {"target is a folder", good, dir.File("folder.mhd")},
      {"unknown extension", good, dir.File("old.xyz")},
      {"value range 3 bytes", badRange, dir.File("old.mhd")},
      {"no voxels", empty, dir.File("old.mhd")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The old files are written again before each case, so every case starts from the same
    // contents.
    for (const char* name : {"old.mhd", "old.raw", "taken.mhd"})
      ASSERT_TRUE(fixtures::WriteText(dir.File(name), std::string("kept ") + name));
    {
      StdoutCapture quiet(2);
      // Each case must return -1, with standard error silenced.
      EXPECT_EQ(c.volume.WriteMetaImage(c.path), -1);
    }
    for (const char* name : {"old.mhd", "old.raw", "taken.mhd"})
      EXPECT_EQ(fixtures::ReadAll(dir.File(name)), std::string("kept ") + name);
    // The blocking folder must stay a folder and stay empty.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "taken.raw"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "taken.raw"));
    EXPECT_EQ(EntriesIn(dir.Path()),
              (std::set<std::string>{"old.mhd", "old.raw", "taken.mhd", "taken.raw", "folder.mhd"}))
        << "no staged file is left behind";
  }
}

// A label volume larger than the space a full disk leaves, 64 x 48 x 20 at 16 bits (120 KiB
// of data), with values that tell one write from another.
void MakeLargeVolume(LOCTVolume& v, unsigned short base)
{
  // 64 * 48 * 20 = 61440 voxels, 122880 bytes of data.
  const int size[3] = {64, 48, 20};
  const float spacing[3] = {0.01f, 0.004f, 0.1f};
  EXPECT_EQ(v.CreateVolume(size, FormatMetaImage, spacing, 2, LateralityOD, CenterMacula), 0);
  // base + i % 1000 gives values from base to base + 999; with bases 0 and 5000 the two writes
  // share no value.
  for (size_t i = 0; i < v.VoxelCount(); ++i)
    v.Voxels()[i] = static_cast<unsigned short>(base + i % 1000);
}

// The toolkit's writer says nothing of a short write: a save on a full disk must still fail,
// leave the old header and data file byte for byte, and leave nothing under a new name.
TEST(MetaImageWrite, AFullDiskFailsAndKeepsTheOldFiles)
{
  const struct {
    const char* what;
    // 64 KiB is about half of the 120 KiB data file.
    uint64_t left;  // bytes the disk keeps free
    const char* path;
  } cases[] = {
      {"over the old files, no room at all", 0, "v.mhd"},
      {"over the old files, room for half the data", 64 * 1024, "v.mhd"},
      {"under a new name, room for half the data", 64 * 1024, "w.mhd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SmallDisk disk;
    // The test is skipped where the small disk can't be mounted.
    if (!disk.Mounted())
      GTEST_SKIP() << SmallDisk::SkipReason();
    LOCTVolume old, edited;
    MakeLargeVolume(old, 0);
    MakeLargeVolume(edited, 5000);
    // The old pair is written before the disk is filled, so it always fits.
    ASSERT_EQ(old.WriteMetaImage(disk.File("v.mhd")), 0);
    const std::string oldHeader = fixtures::ReadAll(disk.File("v.mhd"));
    const std::string oldData = fixtures::ReadAll(disk.File("v.raw"));
    // The fill makes a file named filler, which the final listing allows alongside the old pair.
    ASSERT_TRUE(disk.FillLeaving(c.left));
    {
      StdoutCapture quiet(2);
      EXPECT_EQ(edited.WriteMetaImage(disk.File(c.path)), -1);
    }
    EXPECT_EQ(fixtures::ReadAll(disk.File("v.mhd")), oldHeader);
    // Compared as a bool, so a failure doesn't print both 120 KiB contents.
    EXPECT_TRUE(fixtures::ReadAll(disk.File("v.raw")) == oldData) << "the old data file changed";
    EXPECT_EQ(EntriesIn(disk.Path()), (std::set<std::string>{"v.mhd", "v.raw", "filler"}));
  }
}

// A save into a shared folder where a colleague planted a link under the data file's name
// (or the header's) writes nothing: neither the file the link names nor a header that would
// send a reader to it. The program's own volumes (a prepared input) go through no link.
TEST(MetaImageWrite, AColleaguesLinkUnderEitherNameIsRefused)
{
  // The link is planted under either name of the pair and points at a file in another folder.
  for (const char* planted : {"v_Vessel_Vamo.raw", "v_Vessel_Vamo.mhd"}) {
    SCOPED_TRACE(planted);
    const SharedFolder shared;
    if (!shared.Ready())
      GTEST_SKIP() << SharedFolder::SkipReason();
    const TempDir elsewhere;
    ASSERT_TRUE(fixtures::WriteText(elsewhere.File("precious"), "precious"));
    ASSERT_TRUE(shared.PlantLink(planted, elsewhere.File("precious")));
    LOCTVolume v;
    MakeVolume(v, 1);
    const StdoutCapture quiet;
    // Both origins must be refused, and the file the link names must keep its text.
    EXPECT_EQ(v.WriteMetaImage(shared.File("v_Vessel_Vamo.mhd"), writetarget::WriteOrigin::kUser), -1);
    EXPECT_EQ(v.WriteMetaImage(shared.File("v_Vessel_Vamo.mhd"), writetarget::WriteOrigin::kProgram), -1);
    EXPECT_EQ(fixtures::ReadAll(elsewhere.File("precious")), "precious");
    // Only the planted link may remain in the shared folder.
    EXPECT_EQ(EntriesIn(shared.Path()), (std::set<std::string>{planted})) << "nothing else was written";
  }
}

// A header and data file that are the user's own links stay links; the files they name are
// replaced, and names up to the longest a name can be are written.
TEST(MetaImageWrite, LinksAndLongNames)
{
  const TempDir dir;
  LOCTVolume v;
  MakeVolume(v, 2);
  std::filesystem::create_directory(dir.Path() / "real");
  ASSERT_TRUE(fixtures::WriteText(dir.File("real/v.mhd"), "old header"));
  ASSERT_TRUE(fixtures::WriteText(dir.File("real/v.raw"), "old data"));
  // Links in a private TempDir are the user's own, so the write must follow them: the links stay,
  // and real/ gets the new contents with no other entries.
  std::filesystem::create_symlink("real/v.mhd", dir.Path() / "v.mhd");
  std::filesystem::create_symlink("real/v.raw", dir.Path() / "v.raw");
  ASSERT_EQ(v.WriteMetaImage(dir.File("v.mhd"), writetarget::WriteOrigin::kUser), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "v.mhd"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "v.raw"));
  EXPECT_EQ(EntriesIn(dir.Path() / "real"), (std::set<std::string>{"v.mhd", "v.raw"}));
  LOCTVolume read;
  // Reading back through the link must give the voxels that were written.
  ASSERT_EQ(read.ReadScanFile(dir.File("v.mhd")), kScanOk);
  EXPECT_EQ(VoxelsOf(read), VoxelsOf(v));

  // "e_Vessel_" (9) plus ".mhd" (4) account for the 13, so the name is 255 characters, the usual
  // limit for one name on Linux file systems; its data file's name has the same length.
  const std::string longName = "e_Vessel_" + std::string(255 - 13, 'v') + ".mhd";
  ASSERT_EQ(longName.size(), 255u);
  ASSERT_EQ(v.WriteMetaImage(dir.File(longName)), 0);
  // Reads again into the volume that is already loaded; the new voxels must replace the old.
  ASSERT_EQ(read.ReadScanFile(dir.File(longName)), kScanOk);
  EXPECT_EQ(VoxelsOf(read), VoxelsOf(v));
}

}  // namespace
