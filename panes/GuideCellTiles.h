#pragma once
// Which surface each pixel of the kept 3-D picture shows, read from the picture's stencil once
// per kept picture; and which triangles of a guide-line cell, projected with the pane's own
// matrices, can reach any of those pixels. The rasteriser colours a pixel only where a
// triangle covers its centre, and a guide-line cell is drawn only where the stencil names its
// own surface: so a triangle that covers no pixel centre of that surface, even with its
// corners moved as far as the rasteriser may snap them, changes no pixel and need not be
// drawn at all. Cells about a pixel wide or narrower, as a scan seen edge-on or from afar
// shows them, mostly hold one pixel centre or none. A cell's answer is remembered until the
// pixels or the transform change, so that the steps through a scan project only the cells
// they have not met before.
#include "panes/Scene3D.h"
#include "panes/WindowTransform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class GuideCellTiles {
public:
  // For each stencil value, the surfaces (a bit each) whose guide-line cells pass there.
  using SurfacesOfValue = std::array<uint32_t, 256>;

  // From the stencil of a picture of width x height pixels, a byte per pixel, rows from the
  // bottom up as the picture is read back, for a rasteriser that snaps corners to
  // `subpixelBits` bits below the pixel (GL_SUBPIXEL_BITS; OpenGL asks for at least 4).
  void Build(std::vector<uint8_t> stencil, int width, int height, const SurfacesOfValue& surfacesOf,
             int subpixelBits);
  void Clear()
  {
    m_Stencil.clear();
    m_LeftOut = 0;
    ForgetAnswers();
  }
  bool Built() const { return !m_Stencil.empty(); }
  // The transform of the render the cells are drawn in. The answers remembered stay while it
  // is the same.
  void SetTransform(const WindowTransform& window);
  // A scene point in window pixels; not `valid` when it lies behind the eye, where a box of
  // corners cannot be told.
  using ScreenPoint = WindowTransform::Point;
  ScreenPoint Project(const ScenePoint& p) const { return m_Window.Project(p); }
  // The triangles of cell `cell` of the `cells` of every surface's grid that may show in
  // surface `surface`, remembered: bit 0 for the first (C, B, A), bit 1 for the second
  // (C, D, B), with A, B, C, D the corners (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1).
  // When the cell is first asked about, `corners()` gives those corners, in that order, as
  // scene points or projected, and `has()` the triangles the cell has: those it lacks (over
  // the undefined region) are never given.
  static constexpr unsigned kBothTriangles = 3;
  template <typename Corners, typename Has>
  unsigned MayShow(int surface, size_t cell, size_t cells, const Corners& corners, const Has& has) const
  {
    return Of(this, surface, cells).MayShow(cell, corners, has);
  }
  // The same for many cells of one surface in a row, each remembered answer read in place;
  // without tiles, every triangle a cell has.
  class SurfaceCells {
  public:
    template <typename Corners, typename Has>
    unsigned MayShow(size_t cell, const Corners& corners, const Has& has) const
    {
      if (!m_Tiles)
        return has();
      const unsigned shift = 4 * (cell % 2);
      const bool kept = m_Answers && cell < m_Cells;
      const uint8_t known = kept ? static_cast<uint8_t>(m_Answers[cell / 2] >> shift) : 0;
      unsigned triangles = known & kBothTriangles;
      if (!(known & kKnown)) {
        triangles = m_Tiles->CornersMayShow(m_Surface, corners(), has());
        if (kept)
          m_Answers[cell / 2] |= static_cast<uint8_t>((kKnown | triangles) << shift);
      }
      m_Tiles->m_LeftOut += static_cast<size_t>(!(triangles & 1u)) + static_cast<size_t>(!(triangles & 2u));
      return triangles;
    }

  private:
    friend class GuideCellTiles;
    SurfaceCells(const GuideCellTiles* tiles, int surface, uint8_t* answers, size_t cells)
        : m_Tiles(tiles), m_Surface(surface), m_Answers(answers), m_Cells(cells)
    {
    }
    const GuideCellTiles* m_Tiles;
    int m_Surface;
    uint8_t* m_Answers;  // two to a byte; none where nothing is remembered
    size_t m_Cells;
  };
  // The `cells` cells of surface `surface`, as MayShow asks about them: of `tiles`, or none.
  static SurfaceCells Of(const GuideCellTiles* tiles, int surface, size_t cells);
  // The triangles MayShow refused since the transform was set, for benchmarks and tests.
  size_t LeftOut() const { return m_LeftOut; }

private:
  // How far, in pixels, a triangle is widened beyond the rasteriser's snapping of its corners:
  // for the single-precision rounding of the rasteriser's transform, below 1/1000 pixel in any
  // pane that fits a screen.
  static constexpr double kRounding = 1.0 / 512;
  static constexpr int kSurfaceBits = 32;  // a bit per surface
  // Four bits a cell: whether it is known, and then its triangles that may show.
  static constexpr uint8_t kKnown = 4;

  // Of the triangles `has` of a cell of surface `surface` with these corners, those that may
  // show; all of them for a cell reaching behind the eye, whose screen box cannot be told
  // from its corners.
  unsigned CornersMayShow(int surface, const std::array<ScenePoint, 4>& corners, unsigned has) const;
  unsigned CornersMayShow(int surface, const std::array<ScreenPoint, 4>& corners, unsigned has) const;
  bool TriangleMayShow(uint32_t surfaceBit, const ScreenPoint& p0, const ScreenPoint& p1, const ScreenPoint& p2) const;
  void ForgetAnswers();

  std::vector<uint8_t> m_Stencil;  // the picture's, rows from the bottom
  SurfacesOfValue m_SurfacesOf{};
  int m_Width = 0;
  int m_Height = 0;
  double m_Margin = 0.0;  // how far, in pixels, a triangle is widened
  WindowTransform m_Window;
  mutable size_t m_LeftOut = 0;
  // For each surface asked about, its cells' answers, two to a byte.
  mutable std::vector<std::vector<uint8_t>> m_Answers;
};
