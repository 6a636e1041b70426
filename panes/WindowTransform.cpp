#include "panes/WindowTransform.h"

#include <cmath>
#include <cstddef>

namespace {

// Clip-space w below this is too close to the eye's plane to divide by.
constexpr double kMinimumW = 1e-9;

}  // namespace

WindowTransform::WindowTransform(const std::array<double, 16>& modelview, const std::array<double, 16>& projection,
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

WindowTransform::Point WindowTransform::Project(const ScenePoint& p) const
{
  const std::array<double, 16>& m = m_Transform;
  const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  if (!(w > kMinimumW) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w))
    return {};
  return {m_Viewport[0] + (x / w + 1.0) * 0.5 * m_Viewport[2], m_Viewport[1] + (y / w + 1.0) * 0.5 * m_Viewport[3],
          true};
}
