#include "panes/PixelReach.h"

#include <algorithm>
#include <cmath>

namespace {

// Window coordinates here and in the rasteriser differ by a few thousandths of a pixel at
// most (single-precision transforms, vertices snapped to 1/256 pixel); the margin dwarfs that.
constexpr double kMargin = 1.0 / 16.0;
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

PixelReach::WindowPoint PixelReach::Project(const ScenePoint& p) const
{
  const WindowTransform::Point at = m_Window.Project(p);
  if (!at.valid)
    return {};
  WindowPoint out;
  CentresAround(at.x, out.fromX, out.toX);
  CentresAround(at.y, out.fromY, out.toY);
  out.front = true;
  return out;
}
