#pragma once
// A triangle in window pixels, widened by a margin: whether a point (a pixel centre, say) lies
// within it. Each edge gives the distance of a point from it, positive inwards, scaled by the
// edge's length, by which the margin is scaled instead; a point lies within where no edge puts
// it farther out than the margin.
#include <array>
#include <cmath>

class WidenedTriangle {
public:
  // Twice the triangle's signed area: 0 for one without area, which has no inside to widen.
  template <typename Point>
  static double TwiceArea(const Point& a, const Point& b, const Point& c)
  {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  }

  // `twiceArea` is TwiceArea(a, b, c), and not 0.
  template <typename Point>
  WidenedTriangle(const Point& a, const Point& b, const Point& c, double twiceArea, double margin)
  {
    const double inwards = twiceArea > 0.0 ? 1.0 : -1.0;
    const auto edge = [inwards, margin](const Point& from, const Point& to) {
      const double dx = to.x - from.x;
      const double dy = to.y - from.y;
      return Edge{-dy * inwards, dx * inwards, (dy * from.x - dx * from.y) * inwards,
                  margin * std::sqrt(dx * dx + dy * dy)};
    };
    m_Edges = {edge(a, b), edge(b, c), edge(c, a)};
  }

  bool Holds(double x, double y) const
  {
    for (const Edge& e : m_Edges)
      if (e.nx * x + e.ny * y + e.offset < -e.slack)
        return false;
    return true;
  }

private:
  struct Edge {
    double nx;
    double ny;
    double offset;
    double slack;  // the margin, scaled as the distance is
  };
  std::array<Edge, 3> m_Edges{};
};
