// Zeiss and Optovue raw, Topcon .fds and Heidelberg .vol: real device files checked
// against numpy reading the same bytes, small byte-built fixtures for each voxel order,
// and truncated or lying headers, which must be refused without reading past the data.
#include "data/DeviceScanHeaders.h"
#include "data/LOCTVolume.h"
#include "fixtures/ByteWriter.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The exact text that closes every refusal; some tests compare the whole output against it, so any
// extra line printed on refusal fails them.
const char kUnsupported[] = "Error: Unsupported OCT\n";

// Volumes are X-fastest, then Y, then Z; the arithmetic runs in uint64_t so big volumes cannot
// overflow int. With sizeX 3 and sizeY 4, (1, 2, 1) is index 1 + 3 * (2 + 4 * 1) = 19.
uint16_t Voxel(const LOCTVolume& v, int x, int y, int z)
{
  return v.Voxels()[x + uint64_t(v.sizeX) * (y + uint64_t(v.sizeY) * z)];
}

// Sums in uint64_t so it can be compared directly with the sum numpy prints with dtype uint64.
uint64_t VoxelSum(const LOCTVolume& v)
{
  uint64_t sum = 0;
  for (uint64_t i = 0; i < v.VoxelCount(); ++i)
    sum += v.Voxels()[i];
  return sum;
}

// Reads a scan and returns its result with what it printed on standard output.
std::pair<int, std::string> Read(LOCTVolume& v, const std::string& path)
{
  // The capture must exist before the read starts and be read before it goes out of scope, so
  // everything the reader prints lands in the returned text.
  const StdoutCapture out;
  const int result = v.ReadScanFile(path);
  return {result, out.Text()};
}

// A file of the given size that holds only the marked bytes; the rest is a hole, so the
// full-size headerless formats cost no disk.
void WriteSparse(const std::string& path, off_t size,
                 const std::vector<std::pair<off_t, std::vector<unsigned char>>>& marks)
{
  // Every mark must lie inside size: ftruncate runs after the writes and would cut off any byte
  // past it. Unwritten ranges read back as zero.
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  for (const auto& [offset, bytes] : marks)
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), ssize_t(bytes.size()));
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// The four bytes ByteWriter puts for f, ready to be placed at an offset of a sparse file.
std::vector<unsigned char> FloatBytes(float f)
{
  ByteWriter w;
  w.Put(f);
  return w.Bytes();
}

// numpy's reading of a file: the voxel sum, then probes at the corners, the brightest
// voxel and a spread of non-zero voxels.
struct Oracle {
  // numpy's uint64 sum of all voxels.
  uint64_t sum = 0;
  struct Probe { int x, y, z; unsigned value; };
  // Four corners, the argmax, then up to 12 non-zero voxels spread evenly over np.argwhere's
  // order.
  std::vector<Probe> probes;
};

// The script's head leaves the volume in vol as a (Z, Y, X) array.
const char kOracleTail[] = R"(
Z, Y, X = vol.shape
pts = [(0, 0, 0), (X - 1, 0, 0), (0, Y - 1, Z - 1), (X - 1, Y - 1, Z - 1)]
z, y, x = np.unravel_index(int(np.argmax(vol)), vol.shape); pts.append((x, y, z))
nz = np.argwhere(vol)
for i in (np.linspace(0, len(nz) - 1, 12).astype(int) if len(nz) else []):
    z, y, x = nz[i]; pts.append((x, y, z))
print(int(vol.sum(dtype=np.uint64)))
for x, y, z in pts: print(x, y, z, int(vol[z, y, x]))
)";

// X, Z and Y lie at 12, 16 and 20 in that order. B-scan k's floats start at 2048 + W*H + k*(S +
// 4XY) + S. Samples outside (0, 1] become 0, the rest fourth-rooted and scaled to 65535. File
// B-scan k lands at z = Z-1-k.
const char kHeidelbergOracle[] = R"(import sys, struct, numpy as np
d = open(sys.argv[1], 'rb').read()
X, Z, Y = struct.unpack_from('<3i', d, 12)
W, H = struct.unpack_from('<2i', d, 48)
S, = struct.unpack_from('<i', d, 100)
vol = np.zeros((Z, Y, X), np.uint16)
for k in range(Z):
    a = np.frombuffer(d, '<f4', X * Y, 2048 + W * H + k * (S + 4 * X * Y) + S)
    a = a.astype(np.float64).reshape(Y, X)
    a = np.where((a > 0) & (a <= 1), a, 0)
    vol[Z - 1 - k] = np.floor(np.power(a, 0.25) * 65535 + 0.5)
)";

// The four ints 17 bytes past the marker are X, Y, bits and Z. The big-endian uint16 voxels start
// 37 bytes past it, after four more bytes.
const char kTopconOracle[] = R"(import sys, struct, numpy as np
d = open(sys.argv[1], 'rb').read()
j = d.find(b'@IMG_SCAN')
X, Y, bits, Z = struct.unpack_from('<4i', d, j + 17)
vol = np.frombuffer(d, '>u2', X * Y * Z, j + 37).reshape(Z, Y, X)
)";

// More than five probes means the output parsed and the volume had a non-zero voxel. The four
// corners and the argmax alone give five, and any non-zero voxel adds 12.
Oracle RunOracle(const TempDir& dir, const std::string& head, const std::string& path)
{
  const std::string script = dir.File("oracle.py");
  EXPECT_TRUE(fixtures::WriteText(script, head + kOracleTail));
  std::string output;
  EXPECT_EQ(fixtures::RunCommand("/usr/bin/python3 " + script + " " + path, &output), 0);
  Oracle oracle;
  std::istringstream lines(output);
  lines >> oracle.sum;
  Oracle::Probe p{};
  while (lines >> p.x >> p.y >> p.z >> p.value)
    oracle.probes.push_back(p);
  EXPECT_GT(oracle.probes.size(), 5u) << output;
  return oracle;
}

void ExpectMatches(const LOCTVolume& v, const Oracle& oracle)
{
  EXPECT_EQ(VoxelSum(v), oracle.sum);
  for (const Oracle::Probe& p : oracle.probes)
    EXPECT_EQ(Voxel(v, p.x, p.y, p.z), p.value) << "at " << p.x << " " << p.y << " " << p.z;
}

// A refused scan says "Unsupported OCT"; one shorter than its header says tells first how
// many bytes it holds and how many the header needs (more than it holds).
void ExpectRefusal(const std::string& out, bool cut, size_t size)
{
  // A refusal without a size complaint must print exactly one line.
  if (!cut) {
    EXPECT_EQ(out, kUnsupported);
    return;
  }
  const std::string holds = "Error: The file holds " + std::to_string(size) + " bytes; its header needs ";
  ASSERT_EQ(out.rfind(holds, 0), 0u) << out;
  const size_t end = out.find('\n');
  // The figure between the prefix and the first newline is either decimal digits larger than the
  // file, or a phrase used when the needed size overflows.
  const std::string needs = out.substr(holds.size(), end - holds.size());
  if (needs.find_first_not_of("0123456789") == std::string::npos)
    EXPECT_GT(std::stoull(needs), size) << out;
  else
    EXPECT_EQ(needs, "more than any file can hold");
  // Whatever follows the size line must be the plain refusal, so nothing else may be printed.
  EXPECT_EQ(out.substr(end + 1), kUnsupported);
}

// ---- real device files ----

TEST(DeviceScanSamples, HeidelbergVolReadsAsNumpyReadsIt)
{
  const TempDir dir;
  const std::string path = fixtures::CopySample("heidelberg_valid.vol", dir.Path().string());
  LOCTVolume v;
  const auto [result, out] = Read(v, path);
  ASSERT_EQ(result, kScanOk) << out;
  EXPECT_TRUE(v.loaded);
  EXPECT_EQ(v.format, FormatHeidelberg);
  EXPECT_EQ(v.sizeX, 768);
  EXPECT_EQ(v.sizeY, 496);
  EXPECT_EQ(v.sizeZ, 1);
  EXPECT_NEAR(v.spacingX, 0.017891, 1e-6);
  EXPECT_NEAR(v.spacingY, 0.0038717, 1e-7);
  // A file with one B-scan reads with a Z spacing of zero.
  EXPECT_EQ(v.spacingZ, 0.0f);
  EXPECT_EQ(v.bytesPerVoxel, 2);
  EXPECT_EQ(v.laterality, LateralityOD);
  EXPECT_EQ(v.centerType, CenterNA);
  ExpectMatches(v, RunOracle(dir, kHeidelbergOracle, path));
}

TEST(DeviceScanSamples, AHeidelbergVolCutShortSaysHowManyBytesItLacks)
{
  const TempDir dir;
  const std::string path = fixtures::CopySample("heidelberg_valid.vol", dir.Path().string());
  // 1,000,000 bytes is less than the 2,161,664 the header promises, so the refusal names both
  // figures.
  std::filesystem::resize_file(path, 1000000);
  LOCTVolume v;
  const auto [result, out] = Read(v, path);
  EXPECT_EQ(result, kScanUnsupported);
  EXPECT_EQ(out, std::string("Error: The file holds 1000000 bytes; its header needs 2161664\n") + kUnsupported);
  EXPECT_FALSE(v.loaded);
}

TEST(DeviceScanSamples, TopconFdsReadsWithItsHeadersSizes)
{
  const TempDir dir;
  const std::string path = fixtures::CopySample("topcon_minimized.fds", dir.Path().string());
  LOCTVolume v;
  const auto [result, out] = Read(v, path);
  ASSERT_EQ(result, kScanOk);
  // The minimised sample has a depth of 3, which is not in the depth table, so it reads with the
  // 0.0026 mm fallback and a warning.
  EXPECT_EQ(out, "Warning: Unknown Topcon depth of 3 samples, voxel height 0.0026 mm assumed\n");
  EXPECT_TRUE(v.loaded);
  EXPECT_EQ(v.format, FormatTopcon);
  EXPECT_EQ(v.sizeX, 2);
  EXPECT_EQ(v.sizeY, 3);
  EXPECT_EQ(v.sizeZ, 4);
  EXPECT_EQ(v.bytesPerVoxel, 2);
  EXPECT_EQ(v.spacingX, 3.0f);
  EXPECT_EQ(v.spacingY, 0.0026f);
  EXPECT_EQ(v.spacingZ, 1.5f);
  ExpectMatches(v, RunOracle(dir, kTopconOracle, path));

  // The same real file with a depth the devices write (the file holds enough bytes after
  // the record for it) reads its voxels as numpy reads them.
  std::string bytes = fixtures::ReadAll(path);
  // The depth is the second int after the marker's 17 bytes, at 907 + 21. Setting it to 480 makes
  // the table give 0.0035 mm.
  ASSERT_EQ(bytes.find("@IMG_SCAN"), 907u);
  ByteWriter depth;
  depth.Put<int32_t>(480);
  bytes.replace(907 + 21, 4, reinterpret_cast<const char*>(depth.Bytes().data()), 4);
  const std::string patched = dir.File("deeper.fds");
  ASSERT_TRUE(fixtures::WriteText(patched, bytes));
  LOCTVolume deeper;
  ASSERT_EQ(Read(deeper, patched).first, kScanOk);
  EXPECT_EQ(deeper.sizeY, 480);
  EXPECT_EQ(deeper.spacingY, 0.0035f);
  ExpectMatches(deeper, RunOracle(dir, kTopconOracle, patched));
}

// ---- Heidelberg ----

struct VolSpec {
  // Defaults: 3 A-scans, depth 4, 2 B-scans, a 5 by 2 fundus and a 7-byte B-scan header. Small
  // enough that each voxel gets its own sample.
  int32_t sizeX = 3, sizeY = 4, sizeZ = 2;
  int32_t fundusW = 5, fundusH = 2, headerSize = 7;
  std::string eye = "OS";
};

// Sample of file B-scan k at (x, y): distinct, inside (0, 1).
float VolSample(int x, int y, int k) { return float(1 + x + 3 * y + 12 * k) / 64.0f; }

ByteWriter BuildVol(const VolSpec& s, const std::function<float(int, int, int)>& sample = VolSample)
{
  ByteWriter w;
  // The text is padded to 12 bytes. The sizes follow in the file's X, Z, Y order at 12, 16 and 20,
  // and the spacings at 24, 32 and 40.
  w.PutText("HSF-OCT-103", 12).Put(s.sizeX).Put(s.sizeZ).Put(s.sizeY);
  w.Put(0.011).Put(0.125).Put(0.0039);  // spacing x, z, y
  // Fundus size at 48 and 52, eye text at 84, B-scan header size at 100, ending the written header
  // at 104.
  w.Put(s.fundusW).Put(s.fundusH).PutZeros(28).PutText(s.eye, 4).PutZeros(12).Put(s.headerSize);
  // Zeros pad the header to 2048, then a zero fundus image of W*H bytes; the B-scans start at 2048
  // + W*H.
  w.PutZeros(2048 - 104 + size_t(s.fundusW) * size_t(s.fundusH));
  for (int k = 0; k < s.sizeZ; ++k) {
    w.PutZeros(size_t(s.headerSize));
    for (int y = 0; y < s.sizeY; ++y)
      for (int x = 0; x < s.sizeX; ++x)
        w.Put(sample(x, y, k));
  }
  return w;
}

// The oracle's mapping in C++. For example, 0.0625 has fourth root 0.5, and 0.5 * 65535 + 0.5 =
// 32768 after floor.
uint16_t FourthRootValue(float f) { return uint16_t(std::floor(std::pow(double(f), 0.25) * 65535 + 0.5)); }

TEST(HeidelbergVol, StoresFileBscansInReverseWithTheirRowsAsTheyAre)
{
  const TempDir dir;
  ASSERT_TRUE(BuildVol(VolSpec{}).SaveTo(dir.File("a.vol")));
  LOCTVolume v;
  ASSERT_EQ(Read(v, dir.File("a.vol")).first, kScanOk);
  EXPECT_EQ(v.sizeX, 3);
  EXPECT_EQ(v.sizeY, 4);
  EXPECT_EQ(v.sizeZ, 2);
  EXPECT_EQ(v.spacingX, 0.011f);
  EXPECT_EQ(v.spacingY, 0.0039f);
  EXPECT_EQ(v.spacingZ, 0.125f);
  // File B-scan k must land at z = 1 - k, while x and y keep the file's order.
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Voxel(v, x, y, 1 - k), FourthRootValue(VolSample(x, y, k))) << x << y << k;
}

TEST(HeidelbergVol, SamplesOutsideZeroToOneStoreZero)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct { float sample; uint16_t value; } kCases[] = {
    {1.0f, 65535}, {0.0001f, 6553},  // the float nearest 0.0001 lies just below it {0.0625f, 32768}, {0.0f, 0}, {1.5f, 0},
    {std::numeric_limits<float>::max(), 0}, {-0.25f, 0}, {-1e-30f, 0}, {nan, 0},
  };
  const TempDir dir;
  const int count = int(std::size(kCases));
  // One row, one B-scan, no fundus and no B-scan header, so case x is the sample at voxel (x, 0,
  // 0).
  const VolSpec spec{count, 1, 1, 0, 0, 0, "OD"};
  ASSERT_TRUE(BuildVol(spec, [&](int x, int, int) { return kCases[x].sample; }).SaveTo(dir.File("a.vol")));
  LOCTVolume v;
  ASSERT_EQ(Read(v, dir.File("a.vol")).first, kScanOk);
  for (int x = 0; x < count; ++x)
    EXPECT_EQ(Voxel(v, x, 0, 0), kCases[x].value) << "sample " << kCases[x].sample;
}

TEST(HeidelbergVol, EyeTextGivesLaterality)
{
  // Only the exact upper-case texts map to an eye. Empty, longer or lower-case text reads as
  // unknown rather than failing the scan.
  const struct { std::string eye; Laterality laterality; } kCases[] = {
    {"OD", LateralityOD}, {"OS", LateralityOS}, {"", LateralityNA}, {"ODX", LateralityNA},
    {"OSOS", LateralityNA}, {"od", LateralityNA},
  };
  const TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.eye);
    VolSpec spec;
    spec.eye = c.eye;
    ASSERT_TRUE(BuildVol(spec).SaveTo(dir.File("a.vol")));
    LOCTVolume v;
    ASSERT_EQ(Read(v, dir.File("a.vol")).first, kScanOk);
    EXPECT_EQ(v.laterality, c.laterality);
  }
}

TEST(HeidelbergVol, TruncatedOrLyingHeadersAreRefused)
{
  const ByteWriter valid = BuildVol(VolSpec{});
  // With the defaults this is 2048 + 10 + 2 * (7 + 48) = 2168 bytes.
  const size_t full = valid.Size();
  // `cut`: the file is shorter than its header says, which the reason names.
  const struct { const char* what; size_t keep; size_t at; int32_t value; bool cut; } kCases[] = {
    {"empty", 0, 0, 0, false},
    {"inside the header", 50, 0, 0, false},
    {"inside the fundus image", 2052, 0, 0, true},
    {"last sample short", full - 1, 0, 0, true},
    {"no A-scans", full, 12, 0, false},
    {"negative B-scan count", full, 16, -2, false},
    {"negative depth", full, 20, -4, false},
    {"negative fundus width", full, 48, -5, false},
    {"fundus larger than the file", full, 52, 1 << 30, true},
    {"negative B-scan header", full, 100, -7, false},
    {"B-scan header larger than the file", full, 100, 1 << 30, true},
    {"more B-scans than the file holds", full, 16, 3, true},
    {"voxel count beyond any device", full, 12, 1 << 30, false},
  };
  const TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ByteWriter lying = valid;
    // Offset 0 holds the format text, never a size, so it serves as the mark for no patch.
    if (c.at != 0)
      lying.PatchAt(c.at, c.value);
    ASSERT_TRUE(fixtures::WriteBytes(dir.File("a.vol"), lying.Bytes().data(), c.keep));
    LOCTVolume v;
    const auto [result, out] = Read(v, dir.File("a.vol"));
    EXPECT_EQ(result, kScanUnsupported);
    ExpectRefusal(out, c.cut, c.keep);
    EXPECT_FALSE(v.loaded);
  }
}

// ---- Topcon ----

struct FdsSpec {
  // Marker offset, A-scans, depth, bit depth and B-scans. The default depth of 480 is in the depth
  // table, so no warning is printed.
  size_t markerAt = 100;
  int32_t sizeX = 3, sizeY = 480, bits = 16, sizeZ = 2;
};

// For example, i = 1 gives 258, high byte 1 and low byte 2. A byte-swapped read would therefore
// fail the comparison.
uint16_t FdsValue(uint64_t i) { return uint16_t(i * 257 + 1); }  // both bytes differ

// Junk that holds partial markers, so the search must not stop at a near miss.
ByteWriter FdsPrefix(size_t length)
{
  // Partial copies of the marker that break off just before its last letter.
  const std::string decoy = "@IMG_SCA_";
  ByteWriter w;
  for (size_t i = 0; i < length; ++i)
    w.Put<char>(decoy[i % decoy.size()]);
  return w;
}

ByteWriter BuildFds(const FdsSpec& s)
{
  ByteWriter w = FdsPrefix(s.markerAt);
  // The marker is padded to 17 bytes. X, Y, bits and Z follow at +17, +21, +25 and +29, and four
  // zero bytes put the voxels at +37.
  w.PutText("@IMG_SCAN_03", 17).Put(s.sizeX).Put(s.sizeY).Put(s.bits).Put(s.sizeZ).PutZeros(4);
  ByteWriter voxels(true);
  // Negative sizes count as zero, so a lying header builds a file with no voxels instead of a huge
  // loop.
  const auto positive = [](int32_t n) { return uint64_t(std::max(n, 0)); };
  const uint64_t count = positive(s.sizeX) * positive(s.sizeY) * positive(s.sizeZ);
  for (uint64_t i = 0; i < count; ++i)
    voxels.Put(FdsValue(i));
  return w.PutBytes(voxels.Bytes());
}

TEST(TopconFds, ReadsBigEndianVoxelsInVolumeOrderWithDepthSpacing)
{
  // The bit depth only sets bytesPerVoxel: the 8-bit case is still written and read as two-byte
  // voxels, as the loop checks.
  const struct { int32_t sizeY; float spacingY; int32_t bits; int32_t bytesPerVoxel; } kCases[] = {
    {480, 0.0035f, 16, 2}, {650, 0.0035f, 8, 1}, {885, 0.0026f, 12, 2}, {992, 0.0026f, 16, 2},
    {500, 0.0026f, 16, 2},  // a depth no device writes: read, with a warning
  };
  const TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sizeY);
    FdsSpec spec;
    spec.sizeY = c.sizeY;
    spec.bits = c.bits;
    ASSERT_TRUE(BuildFds(spec).SaveTo(dir.File("a.fds")));
    LOCTVolume v;
    ASSERT_EQ(Read(v, dir.File("a.fds")).first, kScanOk);
    EXPECT_EQ(v.format, FormatTopcon);
    EXPECT_EQ(v.sizeX, 3);
    EXPECT_EQ(v.sizeY, c.sizeY);
    EXPECT_EQ(v.sizeZ, 2);
    // X and Z spacing match 6 divided by the count. Here 3 A-scans give 2.0 and 2 B-scans give
    // 3.0; the real file's 2 and 4 give 3.0 and 1.5.
    EXPECT_EQ(v.spacingX, 2.0f);
    EXPECT_EQ(v.spacingY, c.spacingY);
    EXPECT_EQ(v.spacingZ, 3.0f);
    EXPECT_EQ(v.bytesPerVoxel, c.bytesPerVoxel);
    EXPECT_EQ(v.laterality, LateralityNA);
    for (uint64_t i = 0; i < v.VoxelCount(); ++i)
      ASSERT_EQ(v.Voxels()[i], FdsValue(i)) << "voxel " << i;
  }
}

TEST(TopconFds, FindsTheFirstMarkerWhereverItStands)
{
  // Around the 64 KiB boundary of the search window: marker before, across and after it.
  const size_t kOffsets[] = {0, 100, 65527, 65532, 65535, 65536, 200000};
  const TempDir dir;
  for (const size_t at : kOffsets) {
    SCOPED_TRACE(at);
    FdsSpec spec;
    spec.markerAt = at;
    ByteWriter file = BuildFds(spec);
    FdsSpec later;  // a second record must not be taken
    later.markerAt = 0;
    later.sizeX = 5;
    file.PutBytes(BuildFds(later).Bytes());
    ASSERT_TRUE(file.SaveTo(dir.File("a.fds")));
    LOCTVolume v;
    ASSERT_EQ(Read(v, dir.File("a.fds")).first, kScanOk);
    EXPECT_EQ(v.sizeX, 3);
    // (2, 479, 1) is the last of 3 * 480 * 2 = 2880 voxels. It must hold the first record's last
    // value, not a byte of the second record.
    EXPECT_EQ(Voxel(v, 2, 479, 1), FdsValue(v.VoxelCount() - 1));
  }
}

TEST(TopconFds, TruncatedOrLyingHeadersAreRefused)
{
  const auto with = [](auto change) { FdsSpec s; change(s); return BuildFds(s); };
  const ByteWriter valid = BuildFds(FdsSpec{});
  // keep is clamped to the file size, so SIZE_MAX means the whole file.
  const struct { const char* what; ByteWriter file; size_t keep; bool cut; } kCases[] = {
    {"empty", ByteWriter(), 0, false},
    {"no marker", FdsPrefix(5000), 5000, false},
    {"marker at the very end", valid, 109, false},
    {"record cut inside", valid, 130, false},
    {"last voxel short", valid, valid.Size() - 1, true},
    {"no A-scans", with([](FdsSpec& s) { s.sizeX = 0; }), SIZE_MAX, false},
    {"negative B-scan count", with([](FdsSpec& s) { s.sizeZ = -1; }), SIZE_MAX, false},
  };
  const TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixtures::WriteBytes(dir.File("a.fds"), c.file.Bytes().data(),
                                     std::min(c.keep, c.file.Size())));
    LOCTVolume v;
    const auto [result, out] = Read(v, dir.File("a.fds"));
    EXPECT_EQ(result, kScanUnsupported);
    ExpectRefusal(out, c.cut, std::min(c.keep, c.file.Size()));
    EXPECT_FALSE(v.loaded);
  }
  // Sizes whose product overflows 32 and 64 bits must not pass as a small volume.
  ByteWriter huge = BuildFds(FdsSpec{});
  // 2^30 * 992 is 31 * 2^35, which wraps to 0 in 32 bits. Times another 2^30 it is 31 * 2^65,
  // which wraps to 0 in 64 bits. An unchecked product would therefore look like an empty volume.
  huge.PatchAt<int32_t>(100 + 17, 1 << 30);
  huge.PatchAt<int32_t>(100 + 21, 992);
  huge.PatchAt<int32_t>(100 + 29, 1 << 30);
  ASSERT_TRUE(huge.SaveTo(dir.File("huge.fds")));
  LOCTVolume v;
  EXPECT_EQ(Read(v, dir.File("huge.fds")).first, kScanUnsupported);
}

// ---- Zeiss and Optovue: recognised by size ----

TEST(SizeKeyedGeometry, TablesGiveSizesAndSpacing)
{
  using Lookup = int (*)(uint64_t, LOCTVolume&);
  // Each file size must match exactly. Zeiss sizes are X*Y*Z bytes: for example, 200 * 1024 * 200
  // = 40960000.
  const struct { Lookup lookup; uint64_t fileSize; int32_t x, y, z; float sx, sy, sz; ScanFormat format; } kCases[] = {
    {devicescan::GetZeissGeometry, 40960000, 200, 1024, 200, 0.03015075f, 0.001955034f, 0.03015075f, FormatZeiss},
    {devicescan::GetZeissGeometry, 67108864, 512, 1024, 128, 0.01174168f, 0.001955034f, 0.04724409f, FormatZeiss},
    {devicescan::GetZeissGeometry, 20971520, 4096, 1024, 5, 0.001465201f, 0.001955034f, 0.25f, FormatZeiss},
    {devicescan::GetZeissGeometry, 5242880, 1024, 1024, 5, 0.008797654f, 0.001955034f, 0.5f, FormatZeiss},
    {devicescan::GetOptovueGeometry, 139207680, 513, 640, 101, 0.011695906f, 0.003f, 0.05940594f, FormatOptovue},
    {devicescan::GetOptovueGeometry, 141926400, 385, 640, 141, 0.018181818f, 0.003f, 0.04964539f, FormatOptovue},
    {devicescan::GetOptovueGeometry, 167049216, 513, 768, 101, 0.011695906f, 0.003f, 0.05940594f, FormatOptovue},
    {devicescan::GetOptovueGeometry, 236584960, 304, 640, 304, 0.009868421f, 0.003135938f, 0.01f, FormatOptovue},
    {devicescan::GetOptovueGeometry, 314572800, 320, 768, 320, 0.0375f, 0.003135417f, 0.028f, FormatOptovue},
    {devicescan::GetOptovueGeometry, 317521920, 320, 768, 320, 0.0375f, 0.003f, 0.028125f, FormatOptovue},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fileSize);
    LOCTVolume v;
    ASSERT_EQ(c.lookup(c.fileSize, v), kScanOk);
    EXPECT_EQ(v.format, c.format);
    EXPECT_EQ(v.sizeX, c.x);
    EXPECT_EQ(v.sizeY, c.y);
    EXPECT_EQ(v.sizeZ, c.z);
    EXPECT_EQ(v.spacingX, c.sx);
    EXPECT_EQ(v.spacingY, c.sy);
    EXPECT_EQ(v.spacingZ, c.sz);
    EXPECT_EQ(v.bytesPerVoxel, 1);
    // Optovue files may hold more than the volume; Zeiss files are exactly the volume.
    EXPECT_LE(v.VoxelCount() * (c.format == FormatZeiss ? 1 : 4), c.fileSize);
  }
  const StdoutCapture out;
  LOCTVolume v;
  // An off-by-one size, one format's size passed to the other's lookup, and zero all fail. Each
  // failure prints the refusal once, four lines in all.
  EXPECT_EQ(devicescan::GetZeissGeometry(40960001, v), kScanUnsupported);
  EXPECT_EQ(devicescan::GetZeissGeometry(139207680, v), kScanUnsupported);
  EXPECT_EQ(devicescan::GetOptovueGeometry(40960000, v), kScanUnsupported);
  EXPECT_EQ(devicescan::GetOptovueGeometry(0, v), kScanUnsupported);
  EXPECT_EQ(out.Text(), std::string(kUnsupported) + kUnsupported + kUnsupported + kUnsupported);
}

TEST(ZeissRaw, EachFileBscanIsTheStoredBscanTurnedHalfRound)
{
  const TempDir dir;
  const off_t bscan = 1024 * 1024;
  // Five 1 MiB B-scans of 1024 by 1024 bytes. Byte i of a B-scan lands at x = 1023 - i % 1024 and
  // y = 1023 - i / 1024; byte 1027 gives (1020, 1022).
  WriteSparse(dir.File("a.img"), 5242880,
              {{0, {7}}, {1 * 1024 + 3, {13}}, {bscan - 1, {5}}, {bscan, {9}}, {5242880 - 1, {11}}});
  LOCTVolume v;
  ASSERT_EQ(Read(v, dir.File("a.img")).first, kScanOk);
  EXPECT_EQ(v.format, FormatZeiss);
  EXPECT_EQ(v.laterality, LateralityNA);
  EXPECT_EQ(v.sizeZ, 5);
  EXPECT_EQ(Voxel(v, 1023, 1023, 0), 7);   // first byte: bottom right
  EXPECT_EQ(Voxel(v, 1020, 1022, 0), 13);  // second row from the bottom, fourth from the right
  EXPECT_EQ(Voxel(v, 0, 0, 0), 5);         // last byte of the first B-scan: top left
  EXPECT_EQ(Voxel(v, 1023, 1023, 1), 9);
  EXPECT_EQ(Voxel(v, 0, 0, 4), 11);        // last byte of the file
  EXPECT_EQ(VoxelSum(v), 7u + 13 + 5 + 9 + 11);

  // One byte over a table size matches no geometry, so a headerless file is refused.
  WriteSparse(dir.File("b.raw"), 40960001, {});
  LOCTVolume other;
  const auto [result, out] = Read(other, dir.File("b.raw"));
  EXPECT_EQ(result, kScanUnsupported);
  EXPECT_EQ(out, kUnsupported);
}

TEST(OptovueRaw, AscansRunBottomUpAndTheRestOfTheFileIsIgnored)
{
  const TempDir dir;
  const off_t x = 513, y = 640, z = 101;
  // Float index i is y = 639 - i % 640, x = (i / 640) % 513 and z = i / (640 * 513). Each stores
  // floor(f / 10): for example, 2549.9 gives 254 and 30 gives 3.
  const auto at = [](off_t index) { return index * 4; };
  WriteSparse(dir.File("a.oct"), 139207680,
              {{at(0), FloatBytes(2549.9f)},            // (0, 639, 0): 254
               {at(1), FloatBytes(-20.0f)},             // negative noise stays dark
               {at(y - 1), FloatBytes(30.0f)},          // top of the first A-scan
               {at(y), FloatBytes(1000.0f)},            // the 641st float: (1, 639, 0)
               {at(x * y), FloatBytes(50.0f)},          // first of the second B-scan
               {at(x * y * z - 1), FloatBytes(70.0f)},  // last float read: (512, 0, 100)
               {at(x * y * z), FloatBytes(90.0f)}});    // beyond the volume
  LOCTVolume v;
  ASSERT_EQ(Read(v, dir.File("a.oct")).first, kScanOk);
  EXPECT_EQ(v.format, FormatOptovue);
  EXPECT_EQ(Voxel(v, 0, 639, 0), 254);
  EXPECT_EQ(Voxel(v, 0, 638, 0), 0);
  EXPECT_EQ(Voxel(v, 0, 0, 0), 3);
  EXPECT_EQ(Voxel(v, 1, 639, 0), 100);
  EXPECT_EQ(Voxel(v, 0, 639, 1), 5);
  EXPECT_EQ(Voxel(v, 512, 0, 100), 7);
  // The 90.0 past the volume is absent from the sum, so trailing floats are never read into it.
  EXPECT_EQ(VoxelSum(v), 254u + 3 + 100 + 5 + 7);
}

TEST(OptovueRaw, SamplesSaturateToTheByteRange)
{
  const float inf = std::numeric_limits<float>::infinity();
  // Truncation, not rounding: 9.99 gives 0 and 10 gives 1. Anything at or above 2560 clamps to
  // 255, and negatives and NaN give 0.
  const struct { float sample; uint16_t value; } kCases[] = {
    {2549.9f, 254}, {2560.0f, 255}, {1e6f, 255}, {655365.0f, 255}, {inf, 255}, {10.0f, 1},
    {9.99f, 0}, {-5.0f, 0}, {-20.0f, 0}, {-1e30f, 0}, {-inf, 0},
    {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(devicescan::OptovueValue(c.sample), c.value) << "sample " << c.sample;
}

TEST(DeviceScanFiles, MissingFileIsReportedWithItsPath)
{
  const TempDir dir;
  // The raw readers get their size directly, so each one reaches its open of a file that does not
  // exist.
  const struct { const char* name; std::function<int(LOCTVolume&, const std::string&)> read; } kCases[] = {
    {"missing.img", [](LOCTVolume& v, const std::string& p) { return v.ReadZeissRaw(p, 40960000); }},
    {"missing.oct", [](LOCTVolume& v, const std::string& p) { return v.ReadOptovueRaw(p, 139207680); }},
    {"missing.fds", [](LOCTVolume& v, const std::string& p) { return v.ReadTopconFds(p); }},
    {"missing.vol", [](LOCTVolume& v, const std::string& p) { return v.ReadHeidelbergVol(p); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    // The capture is given descriptor 2, standard error, where the open failure is reported.
    const StdoutCapture err(2);
    LOCTVolume v;
    EXPECT_EQ(c.read(v, path), kScanOpenFailed);
    // The message must begin with the path and a colon, so the user sees which file failed.
    EXPECT_EQ(err.Text().rfind(path + ": ", 0), 0u) << err.Text();
    EXPECT_FALSE(v.loaded);
  }
}

}  // namespace
