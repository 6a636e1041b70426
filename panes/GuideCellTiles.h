#pragma once
// Where each surface of the kept 3-D picture has pixels, in tiles of 2 x 2 pixels, read from
// the picture's stencil once per kept picture; and whether a guide-line cell, projected with
// the pane's own matrices, can reach any of them. A guide-line cell is drawn only where the
// stencil names its own surface, so a cell whose screen box, widened by two pixels for the
// rasteriser's rounding, touches no tile of that surface changes no pixel and need not be
// drawn at all. A cell's answer is remembered until the tiles or the transform change, so
// that the steps through a scan project only the cells they have not met before.
#include "panes/Scene3D.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class GuideCellTiles {
public:
  // For each stencil value, the surfaces (a bit each) whose guide-line cells pass there.
  using SurfacesOfValue = std::array<uint32_t, 256>;

  // From the stencil of a picture of width x height pixels, a byte per pixel, rows from the
  // bottom up as the picture is read back.
  void Build(const std::vector<uint8_t>& stencil, int width, int height, const SurfacesOfValue& surfacesOf);
  void Clear()
  {
    m_Tiles.clear();
    m_LeftOut = 0;
    ForgetAnswers();
  }
  bool Built() const { return !m_Tiles.empty(); }
  // The transform of the render the cells are drawn in: modelview and projection matrices
  // (column-major, as OpenGL keeps them) and the viewport. The answers remembered stay while
  // it is the same.
  void SetTransform(const std::array<double, 16>& modelview, const std::array<double, 16>& projection,
                    const std::array<int, 4>& viewport);
  // A scene point in window pixels; not `valid` when it lies behind the eye, where a box of
  // corners cannot be told.
  struct ScreenPoint {
    double x = 0.0;
    double y = 0.0;
    bool valid = false;
  };
  ScreenPoint Project(const ScenePoint& p) const;
  // Whether cell `cell` of the `cells` of every surface's grid may show in surface `surface`,
  // remembered: `corners()` gives its corners when it is first asked about, as scene points
  // or projected.
  template <typename Corners>
  bool MayShow(int surface, size_t cell, size_t cells, const Corners& corners) const
  {
    const uint8_t known = Answer(surface, cell, cells);
    if (known == kUnknown)
      return Remember(surface, cell, CornersMayShow(surface, corners()));
    if (known == kHidden)
      ++m_LeftOut;
    return known == kShown;
  }
  // The cells MayShow refused since the transform was set, for benchmarks and tests.
  size_t LeftOut() const { return m_LeftOut; }

private:
  static constexpr int kTile = 2;
  static constexpr double kMargin = 2.0;
  static constexpr int kSurfaceBits = 32;  // a bit per surface in a tile
  // Two bits a cell: unknown, may show, hidden.
  static constexpr uint8_t kUnknown = 0;
  static constexpr uint8_t kShown = 1;
  static constexpr uint8_t kHidden = 2;

  // Whether a cell of surface `surface` with these corners may show; always true for a cell
  // reaching behind the eye, whose screen box cannot be told from its corners.
  bool CornersMayShow(int surface, const std::array<ScenePoint, 4>& corners) const;
  bool CornersMayShow(int surface, const std::array<ScreenPoint, 4>& corners) const;
  uint8_t Answer(int surface, size_t cell, size_t cells) const;
  bool Remember(int surface, size_t cell, bool shows) const;
  void ForgetAnswers();

  std::vector<uint32_t> m_Tiles;  // the surfaces in each tile, rows of tiles from the bottom
  int m_Columns = 0;
  int m_Rows = 0;
  int m_Width = 0;
  int m_Height = 0;
  std::array<double, 16> m_Transform{};  // projection x modelview
  std::array<int, 4> m_Viewport{};
  mutable size_t m_LeftOut = 0;
  // For each surface asked about, its cells' answers, four to a byte.
  mutable std::vector<std::vector<uint8_t>> m_Answers;
};
