/*
 * Turns wide or floating-point voxel values into unsigned 16 bits in one of two ways: each value
 * is rounded and clamped, or the volume's finite range is mapped linearly onto 0-65535.
 * VoxelSpan::Add gathers the range and whether every value is whole, MappingOf picks the mapping,
 * and MapToUnsigned16 applies it. A slab reader calls Add over every slab before it maps any, so
 * Stretched uses the whole volume's range.
 */
#include "data/VoxelRange.h"

#include "data/Diagnostics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTop = 65535.0;

uint16_t Saturate(double value)
{
  if (!(value > 0.0))  // negative, zero or not a number
    return 0;
  if (value >= kTop)
    return 65535;
  // Adding 0.5 and then truncating rounds halves upward: 2.5 becomes 3 and 0.4 becomes 0.
  return static_cast<uint16_t>(value + 0.5);
}

}  // namespace

template <typename T>
void VoxelSpan::Add(const T* values, size_t count)
{
  for (size_t i = 0; i < count; ++i)
    if (std::isfinite(values[i])) {
      // A single fractional finite value makes whole false for the rest of the span; infinities
      // and NaN change neither this nor the range.
      whole = whole && std::trunc(values[i]) == values[i];
      low = std::min(low, double(values[i]));
      high = std::max(high, double(values[i]));
    }
}

template <typename T>
void MapToUnsigned16(const T* values, size_t count, VoxelMapping mapping, const VoxelSpan& span, uint16_t* out)
{
  if (mapping == VoxelMapping::Saturated) {
    std::transform(values, values + count, out, [](T v) { return Saturate(double(v)); });
    return;
  }
  // When every finite value is equal, or there are none, scale is 0 and each finite voxel maps to
  // 0. Example: with low 0 and high 1, the value 0.5 gives 32767.5, which rounds to 32768.
  const double scale = span.high > span.low ? kTop / (span.high - span.low) : 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double v = double(values[i]);
    // Non-finite values skip the shift: NaN and -infinity saturate to 0, and +infinity saturates
    // to 65535.
    out[i] = std::isfinite(v) ? Saturate((v - span.low) * scale) : Saturate(v);
  }
}

void WarnIfStretched(VoxelMapping mapping)
{
  if (mapping == VoxelMapping::Stretched)
    diag::Warning("The voxels are not whole numbers: their range is mapped onto 0-65535");
}

template <typename T>
VoxelMapping ConvertToUnsigned16(const T* values, size_t count, bool storedAsFloat, uint16_t* out)
{
  // For integer storage the span stays empty; MappingOf then returns Saturated, which ignores the
  // span.
  VoxelSpan span;
  if (storedAsFloat)
    span.Add(values, count);
  const VoxelMapping mapping = span.MappingOf(storedAsFloat);
  MapToUnsigned16(values, count, mapping, span, out);
  return mapping;
}

template <typename T>
void ConvertVoxelsToUnsigned16(const T* values, size_t count, bool storedAsFloat, uint16_t* out)
{
  WarnIfStretched(ConvertToUnsigned16(values, count, storedAsFloat, out));
}

// Only float and double are instantiated, so other files can use only these types.
template void VoxelSpan::Add<float>(const float*, size_t);
template void VoxelSpan::Add<double>(const double*, size_t);
template void MapToUnsigned16<float>(const float*, size_t, VoxelMapping, const VoxelSpan&, uint16_t*);
template void MapToUnsigned16<double>(const double*, size_t, VoxelMapping, const VoxelSpan&, uint16_t*);
template VoxelMapping ConvertToUnsigned16<float>(const float*, size_t, bool, uint16_t*);
template VoxelMapping ConvertToUnsigned16<double>(const double*, size_t, bool, uint16_t*);
template void ConvertVoxelsToUnsigned16<float>(const float*, size_t, bool, uint16_t*);
template void ConvertVoxelsToUnsigned16<double>(const double*, size_t, bool, uint16_t*);
