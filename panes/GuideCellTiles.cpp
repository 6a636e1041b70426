#include "panes/GuideCellTiles.h"

#include <algorithm>
#include <cmath>

void GuideCellTiles::Build(const std::vector<uint8_t>& stencil, int width, int height,
                           const SurfacesOfValue& surfacesOf)
{
  m_Tiles.clear();
  ForgetAnswers();
  if (width <= 0 || height <= 0 || stencil.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return;
  m_Width = width;
  m_Height = height;
  m_Columns = (width + kTile - 1) / kTile;
  m_Rows = (height + kTile - 1) / kTile;
  m_Tiles.assign(static_cast<size_t>(m_Columns) * static_cast<size_t>(m_Rows), 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = stencil.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint32_t* tiles = m_Tiles.data() + static_cast<size_t>(y / kTile) * static_cast<size_t>(m_Columns);
    for (int x = 0; x < width; ++x)
      tiles[x / kTile] |= surfacesOf[row[x]];
  }
}

void GuideCellTiles::SetTransform(const std::array<double, 16>& modelview, const std::array<double, 16>& projection,
                                  const std::array<int, 4>& viewport)
{
  std::array<double, 16> transform{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += projection[static_cast<size_t>(k * 4 + row)] * modelview[static_cast<size_t>(column * 4 + k)];
      transform[static_cast<size_t>(column * 4 + row)] = sum;
    }
  }
  if (transform != m_Transform || viewport != m_Viewport)
    ForgetAnswers();
  m_Transform = transform;
  m_Viewport = viewport;
  m_LeftOut = 0;
}

uint8_t GuideCellTiles::Answer(int surface, size_t cell, size_t cells) const
{
  if (surface < 0 || surface >= kSurfaceBits || m_Tiles.empty())
    return kUnknown;
  if (m_Answers.size() <= static_cast<size_t>(surface))
    m_Answers.resize(static_cast<size_t>(surface) + 1);
  std::vector<uint8_t>& answers = m_Answers[static_cast<size_t>(surface)];
  if (answers.size() != (cells + 3) / 4)
    answers.assign((cells + 3) / 4, 0);
  if (cell >= cells)
    return kUnknown;
  return static_cast<uint8_t>((answers[cell / 4] >> (2 * (cell % 4))) & 3u);
}

bool GuideCellTiles::Remember(int surface, size_t cell, bool shows) const
{
  if (surface >= 0 && static_cast<size_t>(surface) < m_Answers.size()) {
    std::vector<uint8_t>& answers = m_Answers[static_cast<size_t>(surface)];
    if (cell / 4 < answers.size())
      answers[cell / 4] |= static_cast<uint8_t>((shows ? kShown : kHidden) << (2 * (cell % 4)));
  }
  return shows;
}

void GuideCellTiles::ForgetAnswers()
{
  m_Answers.clear();
}

GuideCellTiles::ScreenPoint GuideCellTiles::Project(const ScenePoint& p) const
{
  const std::array<double, 16>& m = m_Transform;
  const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  if (!(w > 0.0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w))
    return {};
  return {m_Viewport[0] + (x / w + 1.0) * 0.5 * m_Viewport[2], m_Viewport[1] + (y / w + 1.0) * 0.5 * m_Viewport[3],
          true};
}

bool GuideCellTiles::CornersMayShow(int surface, const std::array<ScenePoint, 4>& corners) const
{
  return CornersMayShow(surface, std::array<ScreenPoint, 4>{Project(corners[0]), Project(corners[1]),
                                                            Project(corners[2]), Project(corners[3])});
}

bool GuideCellTiles::CornersMayShow(int surface, const std::array<ScreenPoint, 4>& corners) const
{
  if (m_Tiles.empty() || surface < 0 || surface >= kSurfaceBits)
    return true;
  double left = HUGE_VAL;
  double right = -HUGE_VAL;
  double bottom = HUGE_VAL;
  double top = -HUGE_VAL;
  for (const ScreenPoint& p : corners) {
    if (!p.valid)
      return true;
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  left -= kMargin;
  bottom -= kMargin;
  right += kMargin;
  top += kMargin;
  if (right < 0.0 || top < 0.0 || left >= m_Width || bottom >= m_Height) {
    ++m_LeftOut;
    return false;
  }
  const int x0 = static_cast<int>(std::max(0.0, left)) / kTile;
  const int x1 = static_cast<int>(std::min(m_Width - 1.0, right)) / kTile;
  const int y0 = static_cast<int>(std::max(0.0, bottom)) / kTile;
  const int y1 = static_cast<int>(std::min(m_Height - 1.0, top)) / kTile;
  const uint32_t bit = uint32_t{1} << surface;
  for (int ty = y0; ty <= y1; ++ty) {
    const uint32_t* tiles = m_Tiles.data() + static_cast<size_t>(ty) * static_cast<size_t>(m_Columns);
    for (int tx = x0; tx <= x1; ++tx)
      if (tiles[tx] & bit)
        return true;
  }
  ++m_LeftOut;
  return false;
}
