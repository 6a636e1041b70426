#pragma once
// Voxels of a signed, wider or floating-point type brought into the unsigned 16-bit range
// every scan is held in. A plain cast would wrap negative values round to near-white and is
// undefined for floating-point values outside the range.
#include <cstddef>
#include <cstdint>
#include <limits>

enum class VoxelMapping {
  Saturated,  // each value rounded to the nearest integer and clamped to 0-65535
  Stretched,  // the values' own finite minimum-maximum mapped linearly onto 0-65535
};

// What the mapping of a volume depends on, gathered over all its values (a slab at a time if
// need be): whether every finite value is whole, and the finite values' range.
struct VoxelSpan {
  bool whole = true;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  template <typename T>
  void Add(const T* values, size_t count);
  // The mapping of values stored as floating point (true) or as integers.
  VoxelMapping MappingOf(bool storedAsFloat) const
  {
    return storedAsFloat && !whole ? VoxelMapping::Stretched : VoxelMapping::Saturated;
  }
};

// Brings `count` values into unsigned 16 bits by the mapping, the span that of the whole
// volume the values belong to (for Stretched; Saturated needs none).
template <typename T>
void MapToUnsigned16(const T* values, size_t count, VoxelMapping mapping, const VoxelSpan& span, uint16_t* out);

// The "Warning: " line a volume reader gives its user when the values had to be stretched.
void WarnIfStretched(VoxelMapping mapping);

// Values stored as integers (also when a scale factor made them fractional) are saturated.
// Values stored as floating point are saturated when every one is an integer, and stretched
// otherwise: normalised 0-1 intensities, for instance, would all round to black.
// Not-a-number voxels become 0, infinities the ends of the range. Returns the mapping used.
template <typename T>
VoxelMapping ConvertToUnsigned16(const T* values, size_t count, bool storedAsFloat, uint16_t* out);

// The same, with a "Warning: " line when the values had to be stretched: what a volume
// reader tells its user.
template <typename T>
void ConvertVoxelsToUnsigned16(const T* values, size_t count, bool storedAsFloat, uint16_t* out);
