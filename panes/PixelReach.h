#pragma once
// Whether a triangle can colour a pixel of the viewport, from the transform OpenGL draws it
// with. A filled triangle without multisampling sets only the pixels whose centres it covers;
// one that covers no pixel centre of the viewport sets none, and leaving it out of a draw
// changes nothing drawn, depth and stencil included. Seen edge-on, as from the 3-D pane's
// first view, many cells of a surface are slivers between pixel centres.
//
// The test is conservative: the triangle is widened by far more than the rounding between
// these double-precision window coordinates and the rasteriser's own (single precision and
// a fixed sub-pixel grid); a triangle without area here, which the rasteriser's snapping may
// give some, counts as covering the centres of its widened rectangle; one whose rectangle
// holds many centres is not looked at closer and counts as reaching; and a triangle with a
// corner at or behind the eye's plane, which clipping would cut, always counts as reaching.
#include "panes/Scene3D.h"
#include "panes/WindowTransform.h"

#include <algorithm>
#include <array>

class PixelReach {
public:
  explicit PixelReach(const WindowTransform& window) : m_Window(window) {}

  // A point in window coordinates (x, y), with the range of pixel columns and rows whose
  // centres lie within the margin of it (empty, from past to, where none does); `front` is
  // false at or behind the eye's plane. A triangle's rectangle holds the centres from the
  // least `from` of its corners to the largest `to`.
  struct WindowPoint {
    double x = 0.0;
    double y = 0.0;
    int fromX = 0;
    int toX = 0;
    int fromY = 0;
    int toY = 0;
    bool front = false;
  };
  // Asked for every grid point of every surface in a full picture: kept inline.
  WindowPoint Project(const ScenePoint& p) const
  {
    const WindowTransform::Point at = m_Window.Project(p);
    if (!at.valid)
      return {};
    WindowPoint out;
    out.x = at.x;
    out.y = at.y;
    CentresAround(at.x, out.fromX, out.toX);
    CentresAround(at.y, out.fromY, out.toY);
    out.front = true;
    return out;
  }
  bool Reaches(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c) const
  {
    if (!a.front || !b.front || !c.front)
      return true;
    const auto least = [](int u, int v, int w) { return u < v ? (u < w ? u : w) : (v < w ? v : w); };
    const auto largest = [](int u, int v, int w) { return u > v ? (u > w ? u : w) : (v > w ? v : w); };
    const std::array<int, 4>& viewport = m_Window.Viewport();
    const int fromX = std::max(least(a.fromX, b.fromX, c.fromX), viewport[0]);
    const int toX = std::min(largest(a.toX, b.toX, c.toX), viewport[0] + viewport[2] - 1);
    const int fromY = std::max(least(a.fromY, b.fromY, c.fromY), viewport[1]);
    const int toY = std::min(largest(a.toY, b.toY, c.toY), viewport[1] + viewport[3] - 1);
    return fromX <= toX && fromY <= toY && CoversACentre(a, b, c, {fromX, toX, fromY, toY});
  }

private:
  // Window coordinates here and in the rasteriser differ by a few thousandths of a pixel at
  // most (single-precision transforms, vertices snapped to 1/256 pixel); the margin dwarfs that.
  static constexpr double kMargin = 1.0 / 16.0;
  // Window coordinates as far out as this are kept there, so that they convert to int.
  static constexpr double kFarOut = 1e9;
  // A rectangle of more centres than this is taken as covered without looking closer: a
  // triangle that large mostly is.
  static constexpr long kMostCentresLookedAt = 16;

  // Whether a pixel centre of the rectangle (columns from, to, rows from, to) lies in the
  // triangle widened by the margin.
  static bool CoversACentre(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c,
                            const std::array<int, 4>& centres);

  // The pixels k whose centre k + 0.5 lies within the margin of `at`: from the first to the
  // last. The integer part of a value within int's range, stepped by one where the cut went
  // the wrong way, is its floor or ceiling exactly.
  static void CentresAround(double at, int& first, int& last)
  {
    at = std::clamp(at, -kFarOut, kFarOut);
    const double low = at - kMargin - 0.5;
    const double high = at + kMargin - 0.5;
    const int lowCut = static_cast<int>(low);
    const int highCut = static_cast<int>(high);
    first = lowCut + (low > lowCut ? 1 : 0);
    last = highCut - (high < highCut ? 1 : 0);
  }

  WindowTransform m_Window;
};
