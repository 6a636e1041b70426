// A triangle of a full 3-D picture is left out only when no pixel centre of the viewport lies
// in it or within the margin of it: one whose rectangle holds a centre that it passes beside
// is left out, one that holds a centre or passes within the margin of one is drawn, either
// way round, and so is one without area, which the rasteriser's snapping may give some.
#include "panes/PixelReach.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

constexpr int kSize = 8;  // pixels a side
constexpr std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Window {
  double x;
  double y;
};

// The scene point that the identity transforms put at window pixel (x, y).
ScenePoint At(const Window& w)
{
  return {static_cast<float>(w.x * 2.0 / kSize - 1.0), static_cast<float>(w.y * 2.0 / kSize - 1.0), 0.0f};
}

TEST(PixelReach, LeavesOutOnlyTrianglesThatCoverNoPixelCentreWithinTheMargin)
{
  const PixelReach reach(WindowTransform(kIdentity, kIdentity, {0, 0, kSize, kSize}));
  // Beside the diagonal through the centre (0.5, 0.5), at `d` pixels from it to the lower right.
  const auto besideCentre = [](double d) {
    const double s = d / std::sqrt(2.0);
    return std::array<Window, 3>{Window{0.1 + s, 0.1 - s}, Window{0.9 + s, 0.9 - s}, Window{0.9 + s, 0.1 - s}};
  };
  const struct {
    const char* what;
    std::array<Window, 3> corners;
    bool reaches;
  } cases[] = {
    {"a sliver across pixel rows and columns, between their centres", {{{0.0, 0.0}, {4.0, 2.0}, {4.0, 2.1}}}, false},
    {"the same sliver through the centre (0.5, 0.5)", {{{0.0, 0.25}, {4.0, 2.25}, {4.0, 2.35}}}, true},
    {"a centre on its edge", besideCentre(0.0), true},
    {"a centre within the margin outside its edge", besideCentre(0.05), true},
    {"a centre just beyond the margin", besideCentre(0.08), false},
    {"without area, along a line through a centre", {{{0.2, 0.2}, {0.6, 0.6}, {1.0, 1.0}}}, true},
    {"without area, its corners at one place", {{{0.45, 0.5}, {0.45, 0.5}, {0.45, 0.5}}}, true},
    {"a large triangle", {{{0.0, 0.0}, {8.0, 0.0}, {0.0, 8.0}}}, true},
    {"beyond the viewport", {{{8.6, 0.2}, {9.5, 0.2}, {9.0, 3.0}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& [a, b, d] = c.corners;
    EXPECT_EQ(reach.Reaches(reach.Project(At(a)), reach.Project(At(b)), reach.Project(At(d))), c.reaches);
    EXPECT_EQ(reach.Reaches(reach.Project(At(d)), reach.Project(At(b)), reach.Project(At(a))), c.reaches)
        << "wound the other way";
  }
}

TEST(PixelReach, ATriangleReachingBehindTheEyeIsAlwaysDrawn)
{
  // A perspective whose eye is at the origin: a corner with w <= 0 cannot be divided out.
  std::array<double, 16> perspective = kIdentity;
  perspective[11] = -1.0;  // w = -z
  perspective[15] = 0.0;
  const PixelReach reach(WindowTransform(kIdentity, perspective, {0, 0, kSize, kSize}));
  const PixelReach::WindowPoint behind = reach.Project({0.0f, 0.0f, 1.0f});
  const PixelReach::WindowPoint front = reach.Project({0.01f, 0.01f, -1.0f});
  EXPECT_FALSE(behind.front);
  EXPECT_TRUE(front.front);
  EXPECT_TRUE(reach.Reaches(behind, front, front));
}

}  // namespace
