// The decoder helper's peak memory, as the kernel counts it (the largest resident set of the
// ended helper, which is its VmHWM), beside the bytes of the voxels it hands over: the same
// run's baseline, beside the peak of the reading process. A helper that decodes with no second copy peaks near the voxels' bytes (the
// shared file it fills is resident in it too) plus what it needs to start; one whose voxels
// the program reads itself (a stretch of a data file) near what it needs to start. Each read
// runs in a child process of its own, so that the figure is that read's helper alone.
//
//   M: a 512 x 1024 x 128 scan of 16 bits and an 8-bit label of its size, as MetaImage, the
//      label also with its data at the end of its file (left to the toolkit);
//   L: a 1024 x 1024 x 256 scan of 16 bits as one NIfTI file, plain and compressed.
#include "data/DecoderHelper.h"
#include "data/LOCTVolume.h"
#include "PatternMetaImage.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <itkImageFileWriter.h>
#include <itkMetaImageIO.h>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

class BenchFolder {
public:
  BenchFolder()
  {
    std::string pattern = (fs::temp_directory_path() / "strataview-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("cannot create a temporary folder");
    m_Path = pattern;
  }
  ~BenchFolder()
  {
    std::error_code ignored;
    fs::remove_all(m_Path, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  std::string File(const std::string& name) const { return (m_Path / name).string(); }

private:
  fs::path m_Path;
};

const BenchFolder& Folder()
{
  static const BenchFolder folder;
  return folder;
}

// A MetaImage volume of the pattern (written once).
std::string MetaImage(const std::string& name, const int size[3], int bytesPerVoxel)
{
  const std::string path = Folder().File(name);
  if (fs::exists(path))
    return path;
  WritePatternMetaImage(path, size, bytesPerVoxel);
  return path;
}

// The scan and the label of the size whose letter is given.
std::string Scan(const std::string& letter, const int size[3]) { return MetaImage(letter + ".mhd", size, 2); }
std::string Labels(const std::string& letter, const int size[3]) { return MetaImage(letter + "-labels.mhd", size, 1); }

// The same data file behind a header that places the voxels at its end, for the toolkit.
std::string AtEnd(const std::string& header, const std::string& name)
{
  const std::string path = Folder().File(name);
  std::ifstream in(header);
  std::ofstream out(path);
  for (std::string line; std::getline(in, line);)
    out << (line.rfind("ElementDataFile", 0) == 0 ? "HeaderSize = -1\n" : "") << line << "\n";
  return path;
}

// How a NIfTI file stores the pattern.
enum class Stored { UInt16, Float32, ScaledInt16 };

void PutStored(std::vector<char>& out, size_t i, uint16_t value, Stored stored)
{
  if (stored == Stored::Float32) {
    const float fraction = float(value) * 0.25f;  // not whole: stretched over the range
    std::memcpy(&out[i * 4], &fraction, 4);
  } else if (stored == Stored::ScaledInt16) {
    const int16_t half = int16_t(value >> 1);
    std::memcpy(&out[i * 2], &half, 2);
  } else {
    std::memcpy(&out[i * 2], &value, 2);
  }
}

// One NIfTI-1 file of the pattern, its header written field by field; gzip-compressed (at
// zlib's fastest level) for a name that ends in ".gz".
std::string Nifti(const std::string& name, const int size[3], Stored stored = Stored::UInt16)
{
  const std::string path = Folder().File(name);
  if (fs::exists(path))
    return path;
  std::vector<char> header(352, 0);
  const auto put = [&](size_t at, const auto value) { std::memcpy(&header[at], &value, sizeof value); };
  put(0, int32_t(348));
  const int16_t dims[8] = {3, int16_t(size[0]), int16_t(size[1]), int16_t(size[2]), 1, 1, 1, 1};
  std::memcpy(&header[40], dims, sizeof dims);
  const size_t voxelBytes = stored == Stored::Float32 ? 4 : 2;
  put(70, int16_t(stored == Stored::UInt16 ? 512 : stored == Stored::Float32 ? 16 : 4));
  put(72, int16_t(voxelBytes * 8));
  const float pixdim[8] = {1.0f, 0.0117f, 0.0039f, 0.047f, 1.0f, 1.0f, 1.0f, 1.0f};
  std::memcpy(&header[76], pixdim, sizeof pixdim);
  put(108, 352.0f);  // vox_offset
  if (stored == Stored::ScaledInt16)
    put(112, 2.0f);  // scl_slope
  std::memcpy(&header[344], "n+1", 4);
  const std::unique_ptr<gzFile_s, decltype(&gzclose)> out(
      gzopen(path.c_str(), name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0 ? "wb1" : "wbT"),
      &gzclose);
  bool written = out && gzwrite(out.get(), header.data(), unsigned(header.size())) == int(header.size());
  const size_t slice = size_t(size[0]) * size_t(size[1]);
  std::vector<char> voxels(slice * voxelBytes);
  for (int z = 0; written && z < size[2]; ++z) {
    for (size_t i = 0; i < slice; ++i)
      PutStored(voxels, i, uint16_t(uint32_t((i + slice * size_t(z)) * 2654435761u) >> 16), stored);
    written = gzwrite(out.get(), voxels.data(), unsigned(voxels.size())) == int(voxels.size());
  }
  if (!written)
    throw std::runtime_error("cannot write " + path);
  return path;
}

// The scan written again: by the program's own writer in the format the name's extension
// gives (Analyze for ".hdr", TIFF for ".tif"), or compressed as a MetaImage, its data in the
// header file for a ".mha" name, in a ".zraw" file beside a ".mhd" header otherwise.
std::string Rewritten(const std::string& name, const std::string& scan, bool compressed = false)
{
  const std::string path = Folder().File(name);
  if (fs::exists(path))
    return path;
  LOCTVolume volume;
  if (volume.ReadScanFile(scan) != kScanOk)
    throw std::runtime_error("cannot read the scan for " + path);
  if (!compressed) {
    if (volume.WriteMetaImage(path) != 0)
      throw std::runtime_error("cannot write " + path);
    return path;
  }
  auto writer = itk::ImageFileWriter<LOCTVolume::ImageType>::New();
  writer->SetImageIO(itk::MetaImageIO::New());
  writer->SetFileName(path);
  writer->SetInput(volume.image);
  writer->SetUseCompression(true);
  writer->Update();
  return path;
}

// The peak resident bytes of one read's helper and of the process that reads (this one's
// child); 0 when the read failed.
struct Peaks {
  uint64_t helper = 0;
  uint64_t reader = 0;
};

Peaks ReadPeaks(const std::string& path, bool labels)
{
  int pipe[2];
  if (::pipe(pipe) != 0)
    return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const char* other = std::getenv("STRATAVIEW_BENCH_DECODER");
    decoder::UseHelper(other && *other ? other : STRATAVIEW_DECODER);
    LOCTVolume volume;
    const int read = labels ? volume.ReadLabelFile(path) : volume.ReadScanFile(path);
    rusage helper{}, reader{};
    ::getrusage(RUSAGE_CHILDREN, &helper);
    ::getrusage(RUSAGE_SELF, &reader);
    Peaks peaks;
    if (read == kScanOk)
      peaks = {uint64_t(helper.ru_maxrss) * 1024, uint64_t(reader.ru_maxrss) * 1024};
    (void)!::write(pipe[1], &peaks, sizeof peaks);
    ::_exit(0);
  }
  ::close(pipe[1]);
  Peaks peaks;
  if (child < 0 || ::read(pipe[0], &peaks, sizeof peaks) != ssize_t(sizeof peaks))
    peaks = Peaks();
  ::close(pipe[0]);
  if (child > 0)
    ::waitpid(child, nullptr, 0);
  return peaks;
}

constexpr int kM[3] = {512, 1024, 128};
constexpr int kL[3] = {1024, 1024, 256};

void Peak(benchmark::State& state, const std::string& path, const int size[3], bool labels)
{
  const double voxelMiB = double(size[0]) * size[1] * size[2] * 2 / (1 << 20);
  Peaks peaks;
  for (auto _ : state)
    peaks = ReadPeaks(path, labels);
  if (peaks.helper == 0)
    state.SkipWithError("the read failed");
  state.counters["helper_peak_MiB"] = double(peaks.helper) / (1 << 20);
  state.counters["reader_peak_MiB"] = double(peaks.reader) / (1 << 20);
  state.counters["voxel_MiB"] = voxelMiB;
  state.counters["helper_per_voxel_byte"] = double(peaks.helper) / (1 << 20) / voxelMiB;
}

// One file of each format at one size, named by the size's letter; written when first read.
struct Case {
  const char* name;
  std::string (*file)(const std::string& letter, const int size[3]);
  bool labels;
};

const Case kCases[] = {
    {"MetaImageScan", Scan, false},
    {"CompressedMetaImageInHeader", [](const std::string& l, const int s[3]) { return Rewritten(l + "-c.mha", Scan(l, s), true); }, false},
    {"CompressedMetaImageBeside", [](const std::string& l, const int s[3]) { return Rewritten(l + "-c.mhd", Scan(l, s), true); }, false},
    {"NiftiScan", [](const std::string& l, const int s[3]) { return Nifti(l + ".nii", s); }, false},
    {"CompressedNiftiScan", [](const std::string& l, const int s[3]) { return Nifti(l + ".nii.gz", s); }, false},
    {"FloatNiftiScan", [](const std::string& l, const int s[3]) { return Nifti(l + "-f.nii", s, Stored::Float32); }, false},
    {"CompressedFloatNiftiScan", [](const std::string& l, const int s[3]) { return Nifti(l + "-f.nii.gz", s, Stored::Float32); }, false},
    {"ScaledNiftiScan", [](const std::string& l, const int s[3]) { return Nifti(l + "-s.nii", s, Stored::ScaledInt16); }, false},
    {"CompressedScaledNiftiScan", [](const std::string& l, const int s[3]) { return Nifti(l + "-s.nii.gz", s, Stored::ScaledInt16); }, false},
    {"AnalyzeScan", [](const std::string& l, const int s[3]) { return Rewritten(l + ".hdr", Scan(l, s)); }, false},
    {"TiffScan", [](const std::string& l, const int s[3]) { return Rewritten(l + ".tif", Scan(l, s)); }, false},
    {"MetaImageLabels", Labels, true},
    {"MetaImageLabelsDataAtEnd", [](const std::string& l, const int s[3]) { return AtEnd(Labels(l, s), l + "-labels-at-end.mhd"); }, true},
};

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  for (const auto& [letter, size] : {std::pair<std::string, const int*>{"M", kM}, {"L", kL}})
    for (const Case& c : kCases)
      benchmark::RegisterBenchmark(("HelperPeak" + std::string(c.name) + letter).c_str(),
                                   [c, letter = letter, size = size](benchmark::State& state) {
                                     Peak(state, c.file(letter, size), size, c.labels);
                                   })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
