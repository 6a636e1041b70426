// A guide-line cell's answer is remembered between the steps that ask for it, and asked
// again once the tiles or the transform it was found in changed: an answer kept over another
// view would leave out cells that show there.
#include "panes/GuideCellTiles.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr int kSize = 16;  // pixels a side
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
  tiles.Build(stencil, kSize, kSize, surfacesOf);
  tiles.SetTransform(kIdentity, kIdentity, kViewport);
  return tiles;
}

// A tiny cell about (x, 0) in normalised device coordinates: -0.9 lies in the left tiles,
// +0.9 in the right ones.
std::array<ScenePoint, 4> CellAt(float x)
{
  return {ScenePoint{x, 0.0f, 0.0f}, ScenePoint{x + 0.01f, 0.0f, 0.0f}, ScenePoint{x, 0.01f, 0.0f},
          ScenePoint{x + 0.01f, 0.01f, 0.0f}};
}

TEST(GuideCellTiles, RemembersEachCellUntilTheTilesOrTheTransformChange)
{
  GuideCellTiles tiles = LeftHalfTiles();
  int projected = 0;
  const auto ask = [&](size_t cell, float x) {
    return tiles.MayShow(0, cell, 4, [&] {
      ++projected;
      return CellAt(x);
    });
  };
  EXPECT_TRUE(ask(0, -0.9f));
  EXPECT_FALSE(ask(1, 0.9f));
  EXPECT_EQ(projected, 2);
  // Asked again in the same view: from memory, the refusals counted as before.
  EXPECT_TRUE(ask(0, -0.9f));
  EXPECT_FALSE(ask(1, 0.9f));
  EXPECT_EQ(projected, 2);
  EXPECT_EQ(tiles.LeftOut(), 2u);
  tiles.SetTransform(kIdentity, kIdentity, kViewport);
  EXPECT_FALSE(ask(1, 0.9f));
  EXPECT_EQ(projected, 2);

  // The view mirrored: each cell lands on the other side and is asked anew.
  std::array<double, 16> mirrored = kIdentity;
  mirrored[0] = -1.0;
  tiles.SetTransform(kIdentity, mirrored, kViewport);
  EXPECT_FALSE(ask(0, -0.9f));
  EXPECT_TRUE(ask(1, 0.9f));
  EXPECT_EQ(projected, 4);

  // Tiles built again forget every answer too.
  tiles = LeftHalfTiles();
  EXPECT_TRUE(ask(0, -0.9f));
  EXPECT_EQ(projected, 5);
}

}  // namespace
