#pragma once
// Scene points in window pixels, under the transform OpenGL draws them with: the model-view
// and projection matrices (column-major, as OpenGL keeps them) and the viewport (x, y, width,
// height).
#include "panes/Scene3D.h"

#include <array>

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
  Point Project(const ScenePoint& p) const;
  const std::array<int, 4>& Viewport() const { return m_Viewport; }

  bool operator==(const WindowTransform& o) const { return m_Transform == o.m_Transform && m_Viewport == o.m_Viewport; }
  bool operator!=(const WindowTransform& o) const { return !(*this == o); }

private:
  std::array<double, 16> m_Transform{};  // projection times model-view
  std::array<int, 4> m_Viewport{};
};
