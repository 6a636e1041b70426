// What a sparse 3 GB file planted under a result's name costs the read that meets it.
//
// Beside a dense layer label of a 512 x 1024 x 128 scan (7.47 M voxels set, as a segmented
// retinal layer has), under the label's mesh-cache name: the read is bounded by what marching
// cubes can make of the label, by its boundary voxels, and, as the baseline of the same run,
// by all the voxels it sets.
//
// Under a surfaces file's name, declaring a huge grid, in a batch thickness analysis: once in
// a folder with a real scan of that size and its real surfaces file, once in a folder of the
// real surfaces file without its scan. The baseline of the same run is the read the grid the
// file declares lets through: the whole file, read as text and then loaded by the XML parser.
//
// Each read runs in a child process; its peak resident memory (VmHWM, reset before the read)
// is reported beside the time.
#include "data/BinaryReader.h"
#include "data/LMesh.h"
#include "data/LOCTVolume.h"
#include "data/LSurfaces.h"
#include "data/ReadBounds.h"
#include "data/ReadableFile.h"
#include "model/ThicknessAnalysis.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <tinyxml2.h>

namespace {

constexpr int kSize[3] = {512, 1024, 128};
constexpr float kSpacing[3] = {0.0117f, 0.0039f, 0.047f};
constexpr int kLayerTop = 400, kLayerRows = 114;
constexpr uint64_t kPlantedBytes = uint64_t(3) << 30;

struct Setting {
  std::vector<unsigned short> labels;
  std::filesystem::path folder;
  uint64_t setVoxels = 0;
  uint64_t realCacheBytes = 0;
};

const Setting& TheSetting()
{
  static const Setting setting = [] {
    Setting s;
    const size_t plane = size_t(kSize[0]) * size_t(kSize[1]);
    s.labels.assign(plane * size_t(kSize[2]), 0);
    for (size_t z = 0; z < size_t(kSize[2]); ++z)
      std::fill_n(s.labels.begin() + std::ptrdiff_t(z * plane + size_t(kLayerTop) * size_t(kSize[0])),
                  size_t(kLayerRows) * size_t(kSize[0]), 255);
    s.setVoxels = uint64_t(std::count(s.labels.begin(), s.labels.end(), 255));
    char pattern[] = "/tmp/strataview-planted-cache-XXXXXX";
    s.folder = ::mkdtemp(pattern);
    LMesh mesh;
    mesh.SetLabelVolume(kSize, kSpacing, s.labels.data(), 1);
    if (mesh.Build(true, 0) && mesh.WriteVtk((s.folder / "real.vtk").string()) == 0)
      s.realCacheBytes = std::filesystem::file_size(s.folder / "real.vtk");
    { std::ofstream planted(s.folder / "planted.vtk"); }
    std::filesystem::resize_file(s.folder / "planted.vtk", kPlantedBytes);
    return s;
  }();
  return setting;
}

uint64_t PeakResidentBytes()
{
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// The peak memory the work adds, measured in a child.
uint64_t PeakOf(const std::function<void()>& work)
{
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0)
    return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const uint64_t before = PeakResidentBytes();
    work();
    const uint64_t growth = PeakResidentBytes() - before;
    (void)!::write(pipeEnds[1], &growth, sizeof growth);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  uint64_t growth = 0;
  (void)!::read(pipeEnds[0], &growth, sizeof growth);
  ::close(pipeEnds[0]);
  ::waitpid(child, nullptr, 0);
  return growth;
}

// The peak memory the read of the planted cache under the bound adds.
uint64_t PeakOfRead(uint64_t bound)
{
  return PeakOf([bound] {
    LMesh mesh;
    (void)mesh.ReadVtk((TheSetting().folder / "planted.vtk").string(), kSize, kSpacing, bound);
  });
}

void Report(benchmark::State& state, uint64_t bound, uint64_t peak)
{
  state.counters["bound_MB"] = double(bound) / 1e6;
  state.counters["peak_growth_MB"] = double(peak) / 1e6;
  state.counters["planted_MB"] = double(kPlantedBytes) / 1e6;
  state.counters["real_cache_MB"] = double(TheSetting().realCacheBytes) / 1e6;
}

// Baseline: the bound by every voxel the label sets.
void BM_PlantedCacheBoundBySetVoxels(benchmark::State& state)
{
  const Setting& s = TheSetting();
  const uint64_t bound = readbounds::MeshCacheBytes(kSize, kSpacing, s.setVoxels);
  uint64_t peak = 0;
  for (auto _ : state)
    peak = PeakOfRead(bound);
  Report(state, bound, peak);
}

void BM_PlantedCacheBoundByBoundaryVoxels(benchmark::State& state)
{
  const Setting& s = TheSetting();
  uint64_t bound = 0, peak = 0;
  for (auto _ : state) {
    bound = readbounds::MeshCacheBytes(kSize, kSpacing, CountMeshBoundaryVoxels(s.labels.data(), kSize, 1));
    peak = PeakOfRead(bound);
  }
  Report(state, bound, peak);
}

BENCHMARK(BM_PlantedCacheBoundBySetVoxels)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlantedCacheBoundByBoundaryVoxels)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a batch thickness analysis ----

constexpr int kSurfaceCount = 11;
const char* const kFilter = "_Surfaces_Vamo.xml";
// The beginning of a surfaces file that declares a grid of 10^10 A-scans.
const char* const kHugeGridHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surfaces>\n<version>4.0.0</version>\n<scan_characteristics>\n"
    "<size><unit>voxel</unit><x>100000</x><y>1024</y><z>100000</z></size>\n</scan_characteristics>\n"
    "<surface_size><x>100000</x><z>100000</z></surface_size>\n<surface_num>11</surface_num>\n";

struct Batch {
  std::filesystem::path withScan;     // the scan, its surfaces file and the planted one
  std::filesystem::path withoutScan;  // the surfaces file and the planted one
  std::filesystem::path alone;        // the surfaces file alone
  uint64_t realSurfacesBytes = 0;
};

void WriteBatchFolder(const std::filesystem::path& folder, const LSurfaces& surfaces, const LOCTVolume* scan,
                      bool planted = true)
{
  std::filesystem::create_directories(folder);
  if (scan)
    (void)scan->WriteMetaImage((folder / "eye_OCT.mhd").string());
  (void)surfaces.WriteXml((folder / "eye_Surfaces_Vamo.xml").string());
  if (!planted)
    return;
  { std::ofstream(folder / "planted_Surfaces_Vamo.xml") << kHugeGridHead; }
  std::filesystem::resize_file(folder / "planted_Surfaces_Vamo.xml", kPlantedBytes);
}

const Batch& TheBatch()
{
  static const Batch batch = [] {
    Batch b;
    LResultHeader header = UnknownResultHeader();
    header.version = "4.0.0";
    header.sizeX = kSize[0];
    header.sizeY = kSize[1];
    header.sizeZ = kSize[2];
    header.voxelSizeX = kSpacing[0];
    header.voxelSizeY = kSpacing[1];
    header.voxelSizeZ = kSpacing[2];
    std::vector<int32_t> rows;
    for (int s = 0; s < kSurfaceCount; ++s)
      rows.push_back(5 + s);
    LSurfaces surfaces;
    surfaces.Create(kSize[0], kSize[2], kSurfaceCount, rows, rows, {}, header);
    for (int s = 0; s < kSurfaceCount; ++s)
      for (int z = 0; z < kSize[2]; ++z)
        for (int x = 0; x < kSize[0]; ++x)
          surfaces.Point(s, x, z).y = 300 + 40 * s + (x + z) % 7;
    LOCTVolume scan;
    (void)scan.CreateVolume(kSize, FormatMetaImage, kSpacing, 1, LateralityOD, CenterMacula);
    b.withScan = TheSetting().folder / "with scan";
    b.withoutScan = TheSetting().folder / "without scan";
    WriteBatchFolder(b.withScan, surfaces, &scan);
    WriteBatchFolder(b.withoutScan, surfaces, nullptr);
    b.alone = TheSetting().folder / "alone";
    WriteBatchFolder(b.alone, surfaces, nullptr, false);
    b.realSurfacesBytes = std::filesystem::file_size(b.withScan / "eye_Surfaces_Vamo.xml");
    return b;
  }();
  return batch;
}

void ReportBatch(benchmark::State& state, uint64_t peak)
{
  state.counters["peak_growth_MB"] = double(peak) / 1e6;
  state.counters["planted_MB"] = double(kPlantedBytes) / 1e6;
  state.counters["real_surfaces_MB"] = double(TheBatch().realSurfacesBytes) / 1e6;
}

// Baseline: the planted file read as the grid it declares lets it be, whole.
void BM_PlantedSurfacesReadWholeUnderItsDeclaredGrid(benchmark::State& state)
{
  const std::string path = (TheBatch().withoutScan / "planted_Surfaces_Vamo.xml").string();
  std::string head;
  (void)readable::ReadHead(path, readbounds::kResultHeaderBytes, head);
  const uint64_t bound = readbounds::DeclaredSurfacesFileBytes(head);
  uint64_t peak = 0;
  for (auto _ : state)
    peak = PeakOf([&] {
      std::string text;
      (void)binary::ReadWholeFile(path, text, bound);
      tinyxml2::XMLDocument document;
      (void)document.LoadFile(path.c_str());
    });
  ReportBatch(state, peak);
  state.counters["bound_MB"] = double(bound) / 1e6;
}

void RunBatch(benchmark::State& state, const std::filesystem::path& folder)
{
  ThicknessAnalysisRequest request;
  request.folder = folder.string();
  request.gridName = kNoGridName;
  request.surfacesFilter = kFilter;
  request.outputPath = (TheSetting().folder / "report.csv").string();
  uint64_t peak = 0;
  for (auto _ : state)
    peak = PeakOf([&] { (void)RunThicknessAnalysis(request); });
  ReportBatch(state, peak);
}

// Reference: the same batch without the planted file.
void BM_BatchOfTheRealFileAlone(benchmark::State& state)
{
  RunBatch(state, TheBatch().alone);
}

void BM_BatchBesideTheScan(benchmark::State& state)
{
  RunBatch(state, TheBatch().withScan);
}

void BM_BatchWithoutTheScan(benchmark::State& state)
{
  RunBatch(state, TheBatch().withoutScan);
}

BENCHMARK(BM_PlantedSurfacesReadWholeUnderItsDeclaredGrid)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchOfTheRealFileAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchBesideTheScan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchWithoutTheScan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  TheSetting();
  TheBatch();
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(TheSetting().folder);
  return 0;
}
