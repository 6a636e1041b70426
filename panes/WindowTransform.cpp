/*
 * Precomputes projection times model-view once, so Project applies a single matrix to each point.
 */
#include "panes/WindowTransform.h"

#include <cstddef>

WindowTransform::WindowTransform(const std::array<double, 16>& modelview, const std::array<double, 16>& projection,
                                 const std::array<int, 4>& viewport)
    : m_Viewport(viewport)
{
  for (size_t column = 0; column < 4; ++column)
    for (size_t row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (size_t k = 0; k < 4; ++k)
        sum += projection[k * 4 + row] * modelview[column * 4 + k];
      m_Transform[column * 4 + row] = sum;
    }
}
