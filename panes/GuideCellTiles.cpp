#include "panes/GuideCellTiles.h"

#include "panes/WidenedTriangle.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

void GuideCellTiles::Build(std::vector<uint8_t> stencil, int width, int height, const SurfacesOfValue& surfacesOf,
                           int subpixelBits)
{
  m_Stencil.clear();
  ForgetAnswers();
  const size_t pixels = static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height));
  if (pixels == 0 || stencil.size() < pixels)
    return;
  m_Width = width;
  m_Height = height;
  m_Stencil = std::move(stencil);
  m_Stencil.resize(pixels);
  m_SurfacesOf = surfacesOf;
  // A corner moves by up to a step of the rasteriser's grid.
  m_Margin = std::ldexp(1.0, -std::clamp(subpixelBits, 4, 16)) + kRounding;
}

void GuideCellTiles::SetTransform(const WindowTransform& window)
{
  if (window != m_Window)
    ForgetAnswers();
  m_Window = window;
  m_LeftOut = 0;
}

GuideCellTiles::SurfaceCells GuideCellTiles::Of(const GuideCellTiles* tiles, int surface, size_t cells)
{
  if (!tiles || surface < 0 || surface >= kSurfaceBits || tiles->m_Stencil.empty())
    return {tiles, surface, nullptr, 0};
  std::vector<std::vector<uint8_t>>& kept = tiles->m_Answers;
  if (kept.size() <= static_cast<size_t>(surface))
    kept.resize(static_cast<size_t>(surface) + 1);
  std::vector<uint8_t>& answers = kept[static_cast<size_t>(surface)];
  if (answers.size() != (cells + 1) / 2)
    answers.assign((cells + 1) / 2, 0);
  return {tiles, surface, answers.data(), cells};
}

void GuideCellTiles::ForgetAnswers()
{
  m_Answers.clear();
}

unsigned GuideCellTiles::CornersMayShow(int surface, const std::array<ScenePoint, 4>& corners, unsigned has) const
{
  return CornersMayShow(surface,
                        std::array<ScreenPoint, 4>{Project(corners[0]), Project(corners[1]), Project(corners[2]),
                                                   Project(corners[3])},
                        has);
}

unsigned GuideCellTiles::CornersMayShow(int surface, const std::array<ScreenPoint, 4>& corners, unsigned has) const
{
  has &= kBothTriangles;
  if (m_Stencil.empty() || surface < 0 || surface >= kSurfaceBits)
    return has;
  for (const ScreenPoint& p : corners)
    if (!p.valid)
      return has;
  const uint32_t bit = uint32_t{1} << surface;
  const auto& [a, b, c, d] = corners;
  const bool first = (has & 1u) && TriangleMayShow(bit, c, b, a);
  const bool second = (has & 2u) && TriangleMayShow(bit, c, d, b);
  return (first ? 1u : 0u) | (second ? 2u : 0u);
}

// Whether a pixel of the surface has its centre in the triangle widened by the margin. A
// triangle without area there may still have some once the rasteriser has snapped its
// corners: then any such pixel centre in its widened box counts. Most triangles hold no pixel
// centre of their surface even in their box, so the edges are only set up for one that does.
bool GuideCellTiles::TriangleMayShow(uint32_t surfaceBit, const ScreenPoint& p0, const ScreenPoint& p1,
                                     const ScreenPoint& p2) const
{
  const double margin = m_Margin;
  // Clamped before they become ints: a corner near the eye's plane lies far outside.
  const auto centres = [margin](double low, double high, int size) {
    return std::pair{static_cast<int>(std::clamp(std::ceil(low - margin - 0.5), 0.0, static_cast<double>(size))),
                     static_cast<int>(std::clamp(std::floor(high + margin - 0.5), -1.0, size - 1.0))};
  };
  const auto [x0, x1] = centres(std::min({p0.x, p1.x, p2.x}), std::max({p0.x, p1.x, p2.x}), m_Width);
  const auto [y0, y1] = centres(std::min({p0.y, p1.y, p2.y}), std::max({p0.y, p1.y, p2.y}), m_Height);
  const double area = WidenedTriangle::TwiceArea(p0, p1, p2);
  std::optional<WidenedTriangle> widened;
  const auto within = [&](double x, double y) {
    if (area == 0.0)
      return true;
    if (!widened)
      widened.emplace(p0, p1, p2, area, margin);
    return widened->Holds(x, y);
  };
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* row = m_Stencil.data() + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    for (int x = x0; x <= x1; ++x)
      if ((m_SurfacesOf[row[x]] & surfaceBit) && within(x + 0.5, y + 0.5))
        return true;
  }
  return false;
}
