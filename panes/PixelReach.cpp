#include "panes/PixelReach.h"

#include <algorithm>
#include <cmath>

namespace {

// Window coordinates here and in the rasteriser differ by a few thousandths of a pixel at
// most (single-precision transforms, vertices snapped to 1/256 pixel); the margin dwarfs that.
constexpr double kMargin = 1.0 / 16.0;
// Clip-space w below this is too close to the eye's plane to divide by.
constexpr double kMinimumW = 1e-9;
// Window coordinates as far out as this are kept there, so that they convert to int.
constexpr double kFarOut = 1e9;

// The pixels k whose centre k + 0.5 lies within the margin of `at`: from the first to the last.
void CentresAround(double at, int& first, int& last)
{
  at = std::clamp(at, -kFarOut, kFarOut);
  first = static_cast<int>(std::ceil(at - kMargin - 0.5));
  last = static_cast<int>(std::floor(at + kMargin - 0.5));
}

}  // namespace

PixelReach::PixelReach(const std::array<double, 16>& modelview, const std::array<double, 16>& projection,
                       const std::array<int, 4>& viewport)
    : m_Viewport(viewport)
{
  for (size_t column = 0; column < 4; ++column)
    for (size_t row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (size_t k = 0; k < 4; ++k)
        sum += projection[k * 4 + row] * modelview[column * 4 + k];
      m_Transform[column * 4 + row] = sum;
    }
}

PixelReach::WindowPoint PixelReach::Project(const ScenePoint& p) const
{
  const auto& m = m_Transform;
  const double x = p.x, y = p.y, z = p.z;
  const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (!(w > kMinimumW))
    return {};
  const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  WindowPoint out;
  CentresAround(m_Viewport[0] + (cx / w + 1.0) * 0.5 * m_Viewport[2], out.fromX, out.toX);
  CentresAround(m_Viewport[1] + (cy / w + 1.0) * 0.5 * m_Viewport[3], out.fromY, out.toY);
  out.front = true;
  return out;
}
