/*
 * Builds Bioptigen scan files byte by byte and checks what LOCTVolume::ReadScanFile makes of them.
 * BioptigenFile says what a file claims and holds. Build lays it out with ByteWriter: magic text,
 * name, a patched data offset, 22 length-prefixed entries, a gap, then the frames. Save writes it
 * into a TempDir, and Read runs the reader while capturing what it prints. The tests cover a
 * correct volume, entries of the wrong length, and headers that do not match the bytes, which must
 * be refused with the printed reasons.
 */
#include "data/LOCTVolume.h"
#include "fixtures/ByteWriter.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// What a fixture file says and holds. Sizes differ per axis so that a mix-up fails.
struct BioptigenFile {
  int32_t frames = 3;    // sizeZ
  int32_t aScans = 4;    // sizeX
  int32_t samples = 5;   // sizeY
  int32_t bytes = 2;
  double lateralRange = 6.0;
  double depthRange = 1.0;
  double frameRange = 6.0;
  int32_t doppler = 0;
  std::string name = "Bioptigen scan";
  int oddEntry = -1;          // this entry's value is written 3 bytes long
  std::map<int, int32_t> lies;  // integer entries that differ from what the file holds
  int64_t dataShift = 0;      // added to the offset the header gives for the frames
  uint32_t gap = 11;          // bytes between the last entry and the first frame
};

// Gives every voxel its own nonzero value at these sizes, since y stays below 5 and 10 * x below
// 100. For example, Sample(3, 4, 2) is 1 + 4 + 30 + 200 = 235.
uint16_t Sample(int x, int y, int z) { return uint16_t(1 + y + 10 * x + 100 * z); }

// Entries 0 to 3 and 20 hold 4-byte integers, and 12, 14 and 15 hold 8-byte doubles; every other
// entry is two filler bytes.
bool IsInteger(int entry) { return entry <= 3 || entry == 20; }
bool IsRange(int entry) { return entry == 12 || entry == 14 || entry == 15; }

int32_t IntegerOf(const BioptigenFile& f, int entry)
{
  switch (entry) {
  case 0: return f.frames;
  case 1: return f.aScans;
  case 2: return f.samples;
  case 3: return f.bytes;
  default: return f.doppler;
  }
}

double RangeOf(const BioptigenFile& f, int entry)
{
  return entry == 12 ? f.depthRange : entry == 14 ? f.lateralRange : f.frameRange;
}

ByteWriter Build(const BioptigenFile& f)
{
  ByteWriter w;
  w.PutText("BIOPTI");
  w.Put<int32_t>(int32_t(f.name.size())).PutText(f.name);
  // The frame offset is written as a zero placeholder here and patched once the entries and gap
  // are written and the frames' start is known.
  const size_t offsetAt = w.Size();
  w.Put<int32_t>(0);
  for (int entry = 0; entry < 22; ++entry) {
    // Keys run from "KEY_0" (5 bytes) to "KEY_441" (7 bytes), so the reader must follow each key's
    // length prefix.
    const std::string key = "KEY_" + std::to_string(entry * entry);  // lengths vary
    w.Put<int32_t>(int32_t(key.size())).PutText(key);
    if (entry == f.oddEntry)
      w.Put<int32_t>(3).PutText("odd");
    else if (f.lies.count(entry))
      w.Put<int32_t>(4).Put<int32_t>(f.lies.at(entry));
    else if (IsInteger(entry))
      w.Put<int32_t>(4).Put<int32_t>(IntegerOf(f, entry));
    else if (IsRange(entry))
      w.Put<int32_t>(8).Put<double>(RangeOf(f, entry));
    else
      w.Put<int32_t>(2).PutText("ab");
  }
  w.PutBytes(std::vector<unsigned char>(f.gap, 0xEE));
  // The header holds the frames' start less 25, plus dataShift. With no shift, frames beginning at
  // byte N are stored as N - 25, so the reader must add 25 back to find them.
  w.PatchAt<int32_t>(offsetAt, int32_t(int64_t(w.Size()) - 25 + f.dataShift));
  // Each frame is 130 lead bytes, then two-byte samples A-scan by A-scan with y running fastest.
  // Only with the Doppler flag at exactly 1 do a 22-byte lead and one more sample per voxel
  // follow.
  for (int z = 0; z < f.frames; ++z) {
    w.PutBytes(std::vector<unsigned char>(130, 0xAB));
    for (int x = 0; x < f.aScans; ++x)
      for (int y = 0; y < f.samples; ++y)
        w.Put<uint16_t>(Sample(x, y, z));
    if (f.doppler == 1) {
      w.PutBytes(std::vector<unsigned char>(22, 0xCD));
      for (int i = 0; i < f.aScans * f.samples; ++i)
        w.Put<uint16_t>(uint16_t(60000 + i));
    }
  }
  return w;
}

std::string Save(const TempDir& dir, const ByteWriter& w)
{
  const std::string path = dir.File("scan.OCT");
  EXPECT_TRUE(w.SaveTo(path));
  return path;
}

int Read(const std::string& path, LOCTVolume& volume, std::string* out = nullptr)
{
  const StdoutCapture capture;
  const int result = volume.ReadScanFile(path);
  if (out)
    *out = capture.Text();
  return result;
}

TEST(BioptigenReader, FramesFillTheVolumeAScanByAScan)
{
  const struct { const char* what; int32_t doppler; std::string name; uint32_t gap; } cases[] = {
    {"plain frames", 0, "Bioptigen scan", 11},
    {"a Doppler frame after every frame", 1, "Bioptigen scan", 11},
    {"empty name, frames right after the entries", 0, "", 0},
    {"Doppler flag other than 1", 2, "x", 3}};
  // Each spacing is its range over its count: 6.0 / 4 A-scans = 1.5, 1.0 / 5 samples = 0.2, and
  // 6.0 / 3 frames = 2.0. A flag of 2 must read as no Doppler, since Build then writes no Doppler
  // frames.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    BioptigenFile f;
    f.doppler = c.doppler;
    f.name = c.name;
    f.gap = c.gap;
    LOCTVolume v;
    ASSERT_EQ(Read(Save(dir, Build(f)), v), kScanOk);
    EXPECT_TRUE(v.loaded);
    EXPECT_EQ(v.format, FormatBioptigen);
    EXPECT_EQ(v.sizeX, 4);
    EXPECT_EQ(v.sizeY, 5);
    EXPECT_EQ(v.sizeZ, 3);
    EXPECT_EQ(v.bytesPerVoxel, 2);
    EXPECT_EQ(v.laterality, LateralityNA);
    EXPECT_EQ(v.centerType, CenterNA);
    EXPECT_FLOAT_EQ(v.spacingX, 1.5f);
    EXPECT_FLOAT_EQ(v.spacingY, 0.2f);
    EXPECT_FLOAT_EQ(v.spacingZ, 2.0f);
    // The volume keeps x fastest, then depth y, then frame z, so voxel (x, y, z) sits at x + 4 *
    // (y + 5 * z).
    for (int z = 0; z < 3; ++z)
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
          ASSERT_EQ(v.Voxels()[x + 4 * (y + 5 * z)], Sample(x, y, z))
              << "voxel " << x << "," << y << "," << z;
  }
}

TEST(BioptigenReader, OddSizedEntriesCountAsMissing)
{
  const struct {
    const char* what; int oddEntry; int32_t bytes;
    int32_t bytesPerVoxel; float spacingX; float spacingY;
  } cases[] = {
    {"lateral range not 8 bytes long counts as -1", 14, 2, 2, -0.25f, 0.2f},
    {"depth range not 8 bytes long counts as -1", 12, 2, 2, 1.5f, -0.2f},
    {"value range missing", 3, 2, 2, 1.5f, 0.2f},
    {"value range of one byte kept", -1, 1, 1, 1.5f, 0.2f},
    {"value range neither 1 nor 2 bytes", -1, 7, 2, 1.5f, 0.2f}};
  // A range entry of the wrong length counts as -1, giving a lateral spacing of -1 / 4 = -0.25 or
  // a depth spacing of -1 / 5 = -0.2. A byte count that is missing or neither 1 nor 2 falls back
  // to 2. The last voxel, index 59, must hold its sample in every case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    BioptigenFile f;
    f.oddEntry = c.oddEntry;
    f.bytes = c.bytes;
    LOCTVolume v;
    ASSERT_EQ(Read(Save(dir, Build(f)), v), kScanOk);
    EXPECT_EQ(v.bytesPerVoxel, c.bytesPerVoxel);
    EXPECT_FLOAT_EQ(v.spacingX, c.spacingX);
    EXPECT_FLOAT_EQ(v.spacingY, c.spacingY);
    EXPECT_EQ(v.Voxels()[3 + 4 * (4 + 5 * 2)], Sample(3, 4, 2));
  }
}

TEST(BioptigenReader, HeadersThatDoNotMatchTheFileAreRefused)
{
  const BioptigenFile good;
  const size_t fullSize = Build(good).Size();
  // Three frames of 130 lead bytes plus 4 * 5 two-byte samples take 3 * 170 = 510 bytes at the end
  // of the good file.
  const size_t framesAt = fullSize - 3 * (130 + 2 * 20);
  const auto with = [&](auto change) { BioptigenFile f = good; change(f); return Build(f); };
  const auto cut = [&](size_t keep, const BioptigenFile& f) {
    ByteWriter w = Build(f);
    std::vector<unsigned char> bytes(w.Bytes().begin(), w.Bytes().begin() + long(keep));
    ByteWriter out;
    out.PutBytes(bytes);
    return out;
  };
  BioptigenFile doppler = good;
  doppler.doppler = 1;
  // Cutting 40 bytes from this file removes the 20 two-byte samples of the last Doppler frame but
  // keeps its 22-byte lead.
  const size_t dopplerSize = Build(doppler).Size();

  // `cut`: the file holds fewer bytes than its header's frames need, which the reason says.
  const struct { const char* what; ByteWriter file; bool cut; } cases[] = {
    {"empty file", cut(0, good), false},
    {"cut inside the name", cut(14, good), false},
    {"cut inside the entries", cut(framesAt / 2, good), false},
    {"cut inside the last frame", cut(fullSize - 1, good), true},
    {"last Doppler frame missing", cut(dopplerSize - 40, doppler), true},
    {"no frames", with([](BioptigenFile& f) { f.lies = {{0, 0}}; }), false},
    {"negative A-scan count", with([](BioptigenFile& f) { f.lies = {{1, -4}}; }), false},
    {"frame count missing", with([](BioptigenFile& f) { f.oddEntry = 0; }), false},
    {"one frame more than the file holds", with([](BioptigenFile& f) { f.lies = {{0, 4}}; }), true},
    {"more samples than the file holds", with([](BioptigenFile& f) { f.lies = {{2, 6}}; }), true},
    {"Doppler frames the file does not hold", with([](BioptigenFile& f) { f.lies = {{20, 1}}; }), true},
    {"frames said to begin a byte late", with([](BioptigenFile& f) { f.dataShift = 1; }), true},
    {"frames said to begin inside the entries", with([](BioptigenFile& f) { f.dataShift = -12; }), false},
    {"frames said to begin before the file", with([](BioptigenFile& f) { f.dataShift = -100000; }), false},
    {"frames said to begin past the end", with([](BioptigenFile& f) { f.dataShift = 1 << 30; }), false},
    {"frame count beyond any sane volume", with([](BioptigenFile& f) {
       f.lies = {{0, 2147483647}}; }), false},
    {"sizes whose product overflows 64 bits", with([](BioptigenFile& f) {
       f.lies = {{0, 2147483647}, {1, 2147483647}, {2, 2147483647}}; }), false},
  };
  // Every case must give kScanUnsupported and print the short-file reason first exactly when `cut`
  // is set. For example, the cut at 14 bytes stops 4 bytes into the name, after the 6 magic bytes
  // and the 4-byte length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    LOCTVolume v;
    std::string out;
    EXPECT_EQ(Read(Save(dir, c.file), v, &out), kScanUnsupported);
    // The reason names the byte count of the file as written, so each case builds its own expected
    // prefix.
    const std::string saysShort = "Error: The file holds " + std::to_string(c.file.Size()) + " bytes; its header needs ";
    EXPECT_EQ(out.rfind(saysShort, 0) == 0, c.cut) << out;
    EXPECT_TRUE(out.size() >= 23 && out.compare(out.size() - 23, 23, "Error: Unsupported OCT\n") == 0) << out;
    EXPECT_FALSE(v.loaded);
  }

  // A name length beyond the file, and a negative key length.
  ByteWriter longName;
  // One file has a name length of 2^30 with only 64 bytes behind it. The other has a zero name
  // length and zero offset, then a first key length of -8. Both must be refused.
  longName.PutText("BIOPTI").Put<int32_t>(1 << 30).PutZeros(64);
  ByteWriter negativeKey;
  negativeKey.PutText("BIOPTI").Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(-8).PutZeros(64);
  for (const ByteWriter* w : {&longName, &negativeKey}) {
    const TempDir dir;
    LOCTVolume v;
    EXPECT_EQ(Read(Save(dir, *w), v), kScanUnsupported);
  }
}

TEST(BioptigenReader, MissingFileIsReportedWithItsPath)
{
  const TempDir dir;
  const std::string path = dir.File("absent.oct");
  LOCTVolume v;
  const StdoutCapture err(2);
  // The reason goes to descriptor 2 as the path followed by the system's text for a missing file.
  EXPECT_EQ(v.ReadScanFile(path), kScanOpenFailed);
  EXPECT_EQ(err.Text(), path + ": No such file or directory\n");
}

}  // namespace
