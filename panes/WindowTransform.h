#pragma once
// Scene points in window pixels, under the transform OpenGL draws them with: the model-view
// and projection matrices (column-major, as OpenGL keeps them) and the viewport (x, y, width,
// height).
#include "panes/Scene3D.h"

#include <array>
#include <cmath>

class WindowTransform {
public:
  WindowTransform() = default;
  WindowTransform(const std::array<double, 16>& modelview, const std::array<double, 16>& projection,
                  const std::array<int, 4>& viewport);

  // A point in window pixels; not `valid` at or behind the eye's plane, where it cannot be
  // divided out, nor where the transform gives no finite value.
  struct Point {
    double x = 0.0;
    double y = 0.0;
    bool valid = false;
  };
  // Asked for every grid point of every surface in a full picture: kept inline.
  Point Project(const ScenePoint& p) const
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
  const std::array<int, 4>& Viewport() const { return m_Viewport; }

  bool operator==(const WindowTransform& o) const { return m_Transform == o.m_Transform && m_Viewport == o.m_Viewport; }
  bool operator!=(const WindowTransform& o) const { return !(*this == o); }

private:
  // Clip-space w below this is too close to the eye's plane to divide by.
  static constexpr double kMinimumW = 1e-9;

  std::array<double, 16> m_Transform{};  // projection times model-view
  std::array<int, 4> m_Viewport{};
};
