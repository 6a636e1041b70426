#include "panes/PixelReach.h"

#include <cmath>

// Each edge as the distance of a point from it, positive inwards: a centre is covered where
// none of the three puts it farther out than the margin. Centres are few here: an edge-on
// sliver's rectangle holds one or two.
bool PixelReach::CoversACentre(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c,
                               const std::array<int, 4>& centres)
{
  const auto [fromX, toX, fromY, toY] = centres;
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area == 0.0 || static_cast<long>(toX - fromX + 1) * (toY - fromY + 1) > kMostCentresLookedAt)
    return true;
  // Scaled by the edge's length, which the margin is scaled by instead.
  struct Edge {
    double nx;
    double ny;
    double offset;
    double slack;
    bool Holds(double x, double y) const { return nx * x + ny * y + offset >= -slack; }
  };
  const double inwards = area > 0.0 ? 1.0 : -1.0;
  const auto edge = [inwards](const WindowPoint& from, const WindowPoint& to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return Edge{-dy * inwards, dx * inwards, (dy * from.x - dx * from.y) * inwards,
                kMargin * std::sqrt(dx * dx + dy * dy)};
  };
  const Edge edges[3] = {edge(a, b), edge(b, c), edge(c, a)};
  for (int row = fromY; row <= toY; ++row)
    for (int column = fromX; column <= toX; ++column) {
      const double x = column + 0.5;
      const double y = row + 0.5;
      if (edges[0].Holds(x, y) && edges[1].Holds(x, y) && edges[2].Holds(x, y))
        return true;
    }
  return false;
}
