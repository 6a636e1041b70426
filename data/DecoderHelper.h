#pragma once
// Files that a toolkit decodes (ITK, DCMTK, FreeImage) are read in a helper process of ours,
// so that a decoder that crashes, hangs or claims all memory on a crafted file costs that
// read, not the program: the read then fails as the file's error, with an "Error: " line
// saying what happened. The helper runs the very readers the program would run itself.
#include "data/DecodeWire.h"
#include "data/ScanRoute.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LOCTVolume;
class LImage2D;

namespace decoder {

// The helpers' file names; they lie beside the program. The volume helper reads the image
// toolkit's volume formats and the picture helper 2-D pictures, each loading no other
// toolkit, so that they start in a fraction of the time; the first reads the rest (DICOM).
constexpr const char* kHelperName = "strataview-decoder";
constexpr const char* kVolumeHelperName = "strataview-volume-decoder";
constexpr const char* kImageHelperName = "strataview-image-decoder";

// The helper beside the running program.
std::string HelperBesideProgram();

// Toolkit decoders run in `helper` from now on, and the toolkit's volume formats in the
// volume helper beside it; an empty path runs them in this process (the helpers themselves
// do, and so do tests of the readers' insides).
void UseHelper(const std::string& helper);
const std::string& Helper();
std::string VolumeHelper();
std::string ImageHelper();
inline bool Isolated() { return !Helper().empty(); }

// What one read may take: memory on top of what the helper uses at start, and time, which
// grows with the size of the file.
struct Limits {
  uint64_t memoryBytes = uint64_t(8) << 30;
  std::chrono::milliseconds baseTime{30000};
  std::chrono::milliseconds timePerMiB{100};
};
void SetLimits(const Limits& limits);
const Limits& CurrentLimits();

// Tests only: `hook` runs with the path of a data file whose voxels the program reads itself,
// after the helper has checked the file and before the program reads it; none by default.
void SetBeforeVoxelRead(std::function<void(const std::string&)> hook);

// Tests only: `hook` runs with the path of a file the helper is to read, after the program has
// opened and checked it and before the helper starts; none by default.
void SetAfterCheck(std::function<void(const std::string&)> hook);

struct PendingDecode;

// Decodes started before their reads, so that helpers decode files side by side while the
// program does other work. While the object lives, a read of a file started here, for the
// same use, takes the result of the helper started for it instead of starting one; the
// helpers whose results were not taken are stopped with it. A file that fails the program's
// checks, or whose helper cannot be started, is left to its read, which does it all and says
// what went wrong.
class DecodesAhead {
public:
  DecodesAhead();
  ~DecodesAhead();
  DecodesAhead(const DecodesAhead&) = delete;
  DecodesAhead& operator=(const DecodesAhead&) = delete;

  // A scan or label volume that a toolkit decodes (the program's own readers read theirs
  // when they come to them), or a picture.
  void StartVolume(const std::string& path, VoxelUse use);
  void StartImage(const std::string& path);
  // A label mesh's cache file, parsed by the volume helper (see TakeMeshCache).
  void StartMeshCache(const std::string& path);

  // The reads' side: the decode of `path` by `helper` for the request `kind`, taken from
  // the decodes alive; none when there is none.
  static std::unique_ptr<PendingDecode> Take(const std::string& helper, const std::string& kind,
                                             const std::string& path);

private:
  void Start(std::unique_ptr<PendingDecode> decode);

  std::vector<std::unique_ptr<PendingDecode>> m_Started;
  DecodesAhead* m_Outer;
};

// The seams of LOCTVolume::ReadScanFile (ReadLabelFile) and LImage2D::Load: the same results
// and lines as those readers, through the helper. A failed read leaves the volume as it was.
[[nodiscard]] int ReadScan(LOCTVolume& volume, const std::string& path, ScanRoute route,
                           VoxelUse use = VoxelUse::Scan);
[[nodiscard]] int LoadImage(LImage2D& image, const std::string& path);

// The points (millimetre values) and vertex numbers of the mesh cache at `path` as a helper
// started ahead parsed them, when it did, from a file of at most `largest` bytes, and they
// make a mesh; false otherwise (nothing started, the helper failed, the file was larger, or
// what it handed over is no mesh), and the caller reads the file itself. Prints nothing, as
// the cache's own reader does.
[[nodiscard]] bool TakeMeshCache(const std::string& path, uint64_t largest, std::vector<float>& millimetres,
                                 std::vector<int32_t>& indices);

}  // namespace decoder
