// What a sparse 3 GB file planted under a label's mesh-cache name costs the read that meets
// it, beside a dense layer label of a 512 x 1024 x 128 scan (7.47 M voxels set, as a
// segmented retinal layer has). The read is bounded by what marching cubes can make of the
// label: by its boundary voxels, and, as the baseline of the same run, by all the voxels it
// sets. Each read runs in a child process; its peak resident memory (VmHWM, reset before the
// read) and the real cache's size are reported beside the time.
#include "data/LMesh.h"
#include "data/ReadBounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The peak memory the read of the planted cache under the bound adds, measured in a child.
uint64_t PeakOfRead(uint64_t bound)
{
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0)
    return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const uint64_t before = PeakResidentBytes();
    LMesh mesh;
    (void)mesh.ReadVtk((TheSetting().folder / "planted.vtk").string(), kSize, kSpacing, bound);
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

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  TheSetting();
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(TheSetting().folder);
  return 0;
}
