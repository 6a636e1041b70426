/*
 * Checks pixel centres of the clipped rectangle one by one against the triangle widened by the
 * margin; a triangle without area, or a rectangle of many centres, counts as covered.
 */
#include "panes/PixelReach.h"

#include "panes/WidenedTriangle.h"

// Centres are few here: an edge-on sliver's rectangle holds one or two.
bool PixelReach::CoversACentre(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c,
                               const std::array<int, 4>& centres)
{
  const auto [fromX, toX, fromY, toY] = centres;
  const double area = WidenedTriangle::TwiceArea(a, b, c);
  // For example, columns 3 to 7 and rows 0 to 3 give 5 × 4 = 20 centres, more than 16, so this
  // returns true without looking.
  if (area == 0.0 || static_cast<long>(toX - fromX + 1) * (toY - fromY + 1) > kMostCentresLookedAt)
    return true;
  const WidenedTriangle widened(a, b, c, area, kMargin);
  for (int row = fromY; row <= toY; ++row)
    for (int column = fromX; column <= toX; ++column)
      if (widened.Holds(column + 0.5, row + 0.5))
        return true;
  return false;
}
