// The mesh cache file: ASCII VTK polydata (legacy format 3.0) with the vertices in
// millimetres and one "3 i j k" polygon per triangle.
#include "data/LMesh.h"

#include "data/AtomicFile.h"
#include "data/BinaryReader.h"
#include "data/DecoderHelper.h"
#include "data/NumberText.h"

#include <cmath>
#include <cstdint>

int LMesh::ReadVtk(const std::string& path, const int size[3], const float spacing[3], uint64_t largest)
{
  for (int i = 0; i < 3; ++i)
    if (!(spacing[i] > 0.0f) || !std::isfinite(spacing[i]))
      return -1;  // millimetres could not be turned back into voxels
  try {
    std::vector<float> vertices;
    std::vector<int32_t> indices;
    // A helper may have parsed the file already, while the program read others.
    if (!decoder::TakeMeshCache(path, largest, vertices, indices)) {
      std::string contents;
      if (!binary::ReadWholeFile(path, contents, largest) || !ParseCacheText(contents, vertices, indices))
        return -1;
    }
    for (size_t i = 0; i < vertices.size(); ++i)
      vertices[i] /= spacing[i % 3];
    // A valid mesh: only now does it replace the held one.
    for (int i = 0; i < 3; ++i) {
      m_Size[i] = size[i];
      m_Spacing[i] = spacing[i];
    }
    m_Vertices.swap(vertices);
    m_Indices.swap(indices);
    RefreshCorners();
    m_Allocated = true;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int LMesh::WriteVtk(const std::string& path, writetarget::WriteOrigin origin) const
{
  std::string text;
  return CacheText(text) == 0 ? WriteFileAtomically(path, text, origin) : -1;
}

int LMesh::CacheText(std::string& text) const
{
  try {
    const size_t vertices = GetVertexCount();
    const size_t triangles = GetIndexCount() / 3;
    text = "# vtk DataFile Version 3.0\nComment:\nASCII\nDATASET POLYDATA\n";
    text.reserve(text.size() + 40 * vertices + 24 * triangles + 64);
    text += numtext::Format("POINTS %zu float\n", vertices);
    for (size_t v = 0; v < vertices; ++v)
      for (int i = 0; i < 3; ++i) {
        numtext::AppendFixed(text, m_Vertices[3 * v + i] * m_Spacing[i], 6);
        text += i < 2 ? ' ' : '\n';
      }
    text += numtext::Format("POLYGONS %zu %zu\n", triangles, 4 * triangles);
    for (size_t t = 0; t < triangles; ++t) {
      text += '3';
      for (int c = 0; c < 3; ++c) {
        text += ' ';
        numtext::AppendInt(text, m_Indices[3 * t + c]);
      }
      text += '\n';
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
