#pragma once
// A MetaImage scan or label volume for the benchmarks, written by the program's own writer:
// its voxels a pattern that spreads over the whole range of the given bytes per voxel.
#include "data/LOCTVolume.h"

#include <cstdint>
#include <stdexcept>
#include <string>

inline void WritePatternMetaImage(const std::string& header, const int size[3], int bytesPerVoxel)
{
  LOCTVolume volume;
  const float spacing[3] = {0.0117f, 0.0039f, 0.047f};
  (void)volume.CreateVolume(size, FormatMetaImage, spacing, bytesPerVoxel, LateralityOD, CenterMacula);
  unsigned short* voxel = volume.Voxels();
  const unsigned shift = bytesPerVoxel == 1 ? 24 : 16;
  for (uint64_t i = 0; i < volume.VoxelCount(); ++i)
    voxel[i] = static_cast<unsigned short>(uint32_t(i * 2654435761u) >> shift);
  if (volume.WriteMetaImage(header) != 0)
    throw std::runtime_error("cannot write " + header);
}
