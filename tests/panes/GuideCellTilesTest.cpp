// A guide-line cell's answer is remembered between the steps that ask for it, and asked
// again once the pixels or the transform it was found in changed: an answer kept over another
// view would leave out cells that show there. A triangle is left out only when no pixel
// centre of its surface lies in it or within the rasteriser's snapping of it.
#include "panes/GuideCellTiles.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr int kSize = 16;  // pixels a side
constexpr int kSubpixelBits = 8;  // corners snapped to 1/256 pixel
constexpr std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr std::array<int, 4> kViewport = {0, 0, kSize, kSize};

// Surface 0 covers the left half of a picture, nothing else.
GuideCellTiles LeftHalfTiles()
{
  std::vector<uint8_t> stencil(kSize * kSize, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize / 2; ++x)
      stencil[static_cast<size_t>(y * kSize + x)] = 4;
  GuideCellTiles::SurfacesOfValue surfacesOf{};
  surfacesOf[4] = 1u;
  GuideCellTiles tiles;
  tiles.Build(stencil, kSize, kSize, surfacesOf, kSubpixelBits);
  tiles.SetTransform(WindowTransform(kIdentity, kIdentity, kViewport));
  return tiles;
}

// A cell of 1.6 x 1.6 pixels from (x, 0) in normalised device coordinates: from -0.9 its
// first triangle holds the centre of a pixel of the left half, from +0.9 of the right half.
std::array<ScenePoint, 4> CellAt(float x)
{
  return {ScenePoint{x, 0.0f, 0.0f}, ScenePoint{x + 0.2f, 0.0f, 0.0f}, ScenePoint{x, 0.2f, 0.0f},
          ScenePoint{x + 0.2f, 0.2f, 0.0f}};
}

// The cell with corners A, B, C, D at these window pixels.
std::array<ScenePoint, 4> CellInPixels(std::array<std::array<float, 2>, 4> corners)
{
  std::array<ScenePoint, 4> cell{};
  for (size_t i = 0; i < corners.size(); ++i)
    cell[i] = {corners[i][0] / kSize * 2.0f - 1.0f, corners[i][1] / kSize * 2.0f - 1.0f, 0.0f};
  return cell;
}

TEST(GuideCellTiles, RemembersEachCellUntilTheTilesOrTheTransformChange)
{
  GuideCellTiles tiles = LeftHalfTiles();
  int projected = 0;
  const auto ask = [&](size_t cell, float x) {
    return tiles.MayShow(
        0, cell, 4,
        [&] {
          ++projected;
          return CellAt(x);
        },
        [] { return GuideCellTiles::kBothTriangles; });
  };
  EXPECT_TRUE(ask(0, -0.9f));
  EXPECT_FALSE(ask(1, 0.9f));
  EXPECT_EQ(projected, 2);
  // Asked again in the same view: from memory, the refusals counted as before.
  EXPECT_TRUE(ask(0, -0.9f));
  EXPECT_FALSE(ask(1, 0.9f));
  EXPECT_EQ(projected, 2);
  // Both triangles of the second cell, each time.
  EXPECT_EQ(tiles.LeftOut(), 4u);
  tiles.SetTransform(WindowTransform(kIdentity, kIdentity, kViewport));
  EXPECT_FALSE(ask(1, 0.9f));
  EXPECT_EQ(projected, 2);

  // The view mirrored: each cell lands on the other side and is asked anew.
  std::array<double, 16> mirrored = kIdentity;
  mirrored[0] = -1.0;
  tiles.SetTransform(WindowTransform(kIdentity, mirrored, kViewport));
  EXPECT_FALSE(ask(0, -0.9f));
  EXPECT_TRUE(ask(1, 0.9f));
  EXPECT_EQ(projected, 4);

  // Pixels read again forget every answer too.
  tiles = LeftHalfTiles();
  EXPECT_TRUE(ask(0, -0.9f));
  EXPECT_EQ(projected, 5);
}

TEST(GuideCellTiles, LeavesOutOnlyTrianglesWithoutAPixelCentreOfTheirSurface)
{
  // Pixel centres lie at (i + 0.5, j + 0.5); surface 0 covers the columns 0 to 7.
  const struct {
    const char* what;
    std::array<std::array<float, 2>, 4> corners;  // A, B, C, D
    unsigned triangles;
    unsigned has = GuideCellTiles::kBothTriangles;
  } cases[] = {
      {"a cell between four centres", {{{2.6f, 4.6f}, {3.4f, 4.6f}, {2.6f, 5.4f}, {3.4f, 5.4f}}}, 0u},
      {"a thin row between two rows of centres", {{{1.0f, 4.6f}, {7.0f, 4.6f}, {1.0f, 5.4f}, {7.0f, 5.4f}}}, 0u},
      {"a centre in the first triangle", {{{2.2f, 4.2f}, {3.0f, 4.2f}, {2.2f, 5.0f}, {3.0f, 5.0f}}}, 1u},
      {"a centre in the second triangle", {{{1.8f, 3.8f}, {2.7f, 3.8f}, {1.8f, 4.7f}, {2.7f, 4.7f}}}, 2u},
      {"a centre on the diagonal", {{{2.0f, 4.0f}, {3.0f, 4.0f}, {2.0f, 5.0f}, {3.0f, 5.0f}}}, 3u},
      {"the same, the cell without its first triangle",
       {{{2.0f, 4.0f}, {3.0f, 4.0f}, {2.0f, 5.0f}, {3.0f, 5.0f}}}, 2u, 2u},
      {"a centre within the snapping of an edge", {{{2.502f, 4.2f}, {3.4f, 4.2f}, {2.502f, 5.4f}, {3.4f, 5.4f}}}, 1u},
      {"a centre just beyond it", {{{2.52f, 4.2f}, {3.4f, 4.2f}, {2.52f, 5.4f}, {3.4f, 5.4f}}}, 0u},
      {"a centre of another surface", {{{10.2f, 4.2f}, {11.8f, 4.2f}, {10.2f, 5.8f}, {11.8f, 5.8f}}}, 0u},
      {"a cell without area", {{{2.0f, 4.5f}, {3.0f, 4.5f}, {2.0f, 4.5f}, {3.0f, 4.5f}}}, 3u},
      {"a cell beyond the picture", {{{-3.0f, 4.0f}, {-1.0f, 4.0f}, {-3.0f, 6.0f}, {-1.0f, 6.0f}}}, 0u},
      {"a cell far beyond it", {{{1e12f, 4.0f}, {2e12f, 4.0f}, {1e12f, 6.0f}, {2e12f, 6.0f}}}, 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GuideCellTiles tiles = LeftHalfTiles();
    EXPECT_EQ(tiles.MayShow(0, 0, 1, [&] { return CellInPixels(c.corners); }, [&] { return c.has; }), c.triangles);
  }
}

}  // namespace
