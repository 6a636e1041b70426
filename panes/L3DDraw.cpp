// The drawing routines of the 3-D pane, in the order RenderScene calls them.
#include "panes/L3D.h"

#include "data/LSplineSet.h"

#include <GL/gl.h>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// The normal is one flat normal for the whole triangle, set before its three vertices so each of
// them takes it.
void Normal(const ScenePoint& p0, const ScenePoint& p1, const ScenePoint& p2)
{
  const ScenePoint n = TriangleNormal(p0, p1, p2);
  glNormal3f(n.x, n.y, n.z);
}

// Points drawn from client-side arrays (positions, and normals when given). Selection
// renders draw only this way: Mesa keeps every vertex sent between glBegin and glEnd in
// selection mode for good, megabytes a pick.
void DrawArrays(GLenum mode, const float* positions, const float* normals, size_t points)
{
  // Ordinary renders call this from Triangles::End with no held points, so an empty call must draw
  // nothing.
  if (points == 0)
    return;
  // Restores the client array state afterwards, so later immediate-mode vertices never read from
  // these arrays.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions);
  // Spline lines pass no normals, since they are drawn with lighting off.
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
  }
  glDrawArrays(mode, 0, static_cast<GLsizei>(points));
  glPopClientAttrib();
}

void PutPoint(float* out, const ScenePoint& p)
{
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Triangles with their normals. An ordinary render draws all of a routine's triangles in one
// glBegin, materials changing between them; a selection render draws each name's triangles
// (a cell's two at most) from arrays of their own, since names change only between draws.
class Triangles {
public:
  explicit Triangles(bool selecting) : m_Selecting(selecting) {}
  // The draw routines end when a Triangles goes out of scope: the destructor draws what is still
  // held and closes an open glBegin.
  ~Triangles() { End(); }
  Triangles(const Triangles&) = delete;
  Triangles& operator=(const Triangles&) = delete;

  // Draws what came before, so that a name can be loaded, in a selection render.
  void BeforeName()
  {
    // LoadName only calls glLoadName in a selection render, so in an ordinary render the glBegin
    // stays open across names.
    if (m_Selecting)
      End();
  }
  void Add(const ScenePoint& p0, const ScenePoint& p1, const ScenePoint& p2)
  {
    if (m_Selecting) {
      // The arrays hold two triangles (one cell); a third Add without a BeforeName draws the first
      // two under the name loaded before it.
      if (m_Points == kHeld)
        End();
      const ScenePoint n = TriangleNormal(p0, p1, p2);
      for (const ScenePoint* p : {&p0, &p1, &p2}) {
        PutPoint(m_Positions.data() + 3 * m_Points, *p);
        PutPoint(m_Normals.data() + 3 * m_Points, n);
        ++m_Points;
      }
      return;
    }
    // The single glBegin opens with the first triangle and stays open until End.
    if (!m_Open) {
      glBegin(GL_TRIANGLES);
      m_Open = true;
    }
    Normal(p0, p1, p2);
    glVertex3f(p0.x, p0.y, p0.z);
    glVertex3f(p1.x, p1.y, p1.z);
    glVertex3f(p2.x, p2.y, p2.z);
  }
  // A grid cell with corners A (c, r), B (c + 1, r), C (c, r + 1), D (c + 1, r + 1).
  void Cell(const ScenePoint& a, const ScenePoint& b, const ScenePoint& c, const ScenePoint& d)
  {
    // The cell splits along its B–C diagonal; DrawSurface adds its triangles in the same vertex
    // order, so both paths wind them alike.
    Add(c, b, a);
    Add(c, d, b);
  }
  void End()
  {
    // At most one of the two can hold anything: only selection renders fill the arrays, and only
    // ordinary renders open a glBegin.
    DrawArrays(GL_TRIANGLES, m_Positions.data(), m_Normals.data(), m_Points);
    m_Points = 0;
    if (m_Open)
      glEnd();
    m_Open = false;
  }

private:
  static constexpr size_t kHeld = 6;  // the points of a cell
  bool m_Selecting;
  bool m_Open = false;
  std::array<float, 3 * kHeld> m_Positions{};
  std::array<float, 3 * kHeld> m_Normals{};
  size_t m_Points = 0;
};

}  // namespace

// The reach applies only while `draw` runs and is cleared after it, so later buffered draws leave
// nothing out; the count adds up until TakeTrianglesLeftOut resets it.
template <typename Draw>
void L3D::LeavingOutOffPixelTriangles(Draw draw)
{
  m_Buffers.SetPixelReach(CurrentPixelReach());
  draw();
  m_Buffers.SetPixelReach(std::nullopt);
  m_TrianglesLeftOut += m_Buffers.TakeTrianglesLeftOut();
}

void L3D::DrawOrientationLetters()
{
  if (!Flag(SceneFlag::Letters))
    return;
  for (const Letter3D& letter : OrientationLetters()) {
    // Each letter carries the ignored name, so a pick that hits one yields a name that means
    // nothing.
    LoadName(Names().Ignored());
    DrawText3D(letter.x, letter.y, letter.z, "%s", letter.text.c_str());
  }
}

void L3D::DrawText3D(double x, double y, double z, const char* format, ...)
{
  ApplyMaterial(FlatMaterial(0xFFFFFF));
  glRasterPos3f(static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(z));
  char text[256];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the whole text would have, even if it was cut to fit the buffer.
  const int written = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Covers an empty text and a formatting error alike.
  if (written <= 0)
    return;
  // A 300-character text gives written = 300, but only 255 of its bytes are in the buffer, so the
  // length is cut to 255.
  const GLsizei length = static_cast<GLsizei>(std::min<size_t>(static_cast<size_t>(written), sizeof text - 1));
  const GLuint lists = m_Glyphs.ListsFor(LetterFontHeight(m_Height), {text, static_cast<size_t>(length)});
  if (lists == 0)
    return;
  glPushAttrib(GL_LIST_BIT);
  // glCallLists adds the base to each byte, so byte 32 calls the first list, `lists`, and byte 65
  // calls lists + 33.
  glListBase(lists - 32);
  glCallLists(length, GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}

void L3D::DrawReferenceSurface()
{
  if (!Flag(SceneFlag::RefSurface) || !HasRefSurface())
    return;
  Material3D m;
  SetRefSurfaceMaterial(m);
  ApplyMaterial(m);
  // Both are 1 unless SurfaceSteps raises them.
  int stepX = 1;
  int stepZ = 1;
  SurfaceSteps(stepX, stepZ);
  const int* size = Size();
  Triangles triangles(m_Selecting);
  // z < size[2] - stepZ keeps the far corner inside the grid: with size 10 and step 3, z takes 0,
  // 3 and 6, and the far corners 3, 6 and 9.
  for (int z = 0; z < size[2] - stepZ; z += stepZ) {
    for (int x = 0; x < size[0] - stepX; x += stepX) {
      // While interacting, every cell keeps the one material applied above.
      if (!Interacting()) {
        // Reset for each cell, because SetGuideLineMaterial changes `m` only for guide-line cells.
        SetRefSurfaceMaterial(m);
        SetGuideLineMaterial(z, x, m);
        ApplyMaterial(m);
      }
      triangles.BeforeName();
      LoadName(Names().RefSurfaceCell(x, z));
      triangles.Cell(MapPoint(RefSurfacePoint(x, z)), MapPoint(RefSurfacePoint(x + stepX, z)),
                     MapPoint(RefSurfacePoint(x, z + stepZ)), MapPoint(RefSurfacePoint(x + stepX, z + stepZ)));
    }
  }
}

void L3D::DrawMarkers3D()
{
  if (!Flag(SceneFlag::Markers))
    return;
  const int count = MarkerCount();
  for (int m = 0; m < count; ++m) {
    ApplyMaterial(MarkerMaterial(m));
    LoadName(Names().Marker(m));
    Sphere(MarkerPosition(m));
  }
}

void L3D::DrawSplines3D()
{
  if (!Flag(SceneFlag::Splines))
    return;
  const int count = SplineCount();
  const LSplineSet* splines = Splines();
  // Curves are drawn unlit in the line colour; lighting returns for the control-point spheres.
  glDisable(GL_LIGHTING);
  const platform::COLORREF line = Color(SceneColor::SplineLine);
  glColor3f(platform::RedOf(line) / 255.0f, platform::GreenOf(line) / 255.0f, platform::BlueOf(line) / 255.0f);
  if (SplinesLineWidth() > 0)
    glLineWidth(static_cast<GLfloat>(SplinesLineWidth()));
  // One ignored name covers all curves, so a hit on a line never names a spline.
  LoadName(Names().Ignored());
  for (int s = 0; s < count; ++s) {
    // A spline with fewer than two control points has no curve, but its points are still drawn
    // below.
    if (splines->controlPoints[static_cast<size_t>(s)].size() <= 1)
      continue;
    const std::vector<Point3i>& curve = splines->GetCurves()[static_cast<size_t>(s)];
    std::vector<float> strip(3 * curve.size());
    for (size_t k = 0; k < curve.size(); ++k)
      PutPoint(strip.data() + 3 * k, MapPoint(curve[k]));
    DrawArrays(GL_LINE_STRIP, strip.data(), nullptr, curve.size());
  }
  glEnable(GL_LIGHTING);
  if (!Flag(SceneFlag::SplineControlPoints))
    return;
  ApplyMaterial(ColorMaterial(Color(SceneColor::SplineControlPoint), 1.0f));
  // The names count the control points of all splines in order: splines of 3 and 2 points give
  // names 0 to 4.
  uint64_t k = 0;
  for (int s = 0; s < count; ++s) {
    for (const Point3i& point : splines->controlPoints[static_cast<size_t>(s)]) {
      LoadName(Names().ControlPoint(k++));
      Sphere(point);
    }
  }
}

void L3D::DrawSEADMesh()
{
  if (Flag(SceneFlag::SEAD))
    DrawMesh(SEADVertices(), SEADVertexCount(), false);
}

void L3D::DrawVesselMesh()
{
  if (Flag(SceneFlag::Vessel))
    DrawMesh(VesselVertices(), VesselVertexCount(), true);
}

void L3D::DrawMesh(const float* vertices, size_t vertexCount, bool vessel)
{
  if (!vertices)
    return;
  // The buffers set GL materials of their own, so the cached one no longer matches what OpenGL
  // holds, and the next ApplyMaterial must set it again.
  if (Buffered()) {
    LeavingOutOffPixelTriangles([&] { m_Buffers.DrawMesh(*this, vessel); });
    m_HasMaterial = false;
    return;
  }
  ApplyMaterial(ColorMaterial(Color(vessel ? SceneColor::Vessel : SceneColor::SEAD), 1.0f));
  // Nine floats per triangle: vertexCount / 3 triangles.
  const size_t count = vertexCount / 3;
  // Only every step-th triangle is drawn, and each one is named by its own index t.
  const size_t step = MeshStep(vertexCount);
  Triangles triangles(m_Selecting);
  for (size_t t = 0; t < count; t += step) {
    const float* v = vertices + 9 * t;
    triangles.BeforeName();
    LoadName(vessel ? Names().VesselTriangle(t) : Names().SEADTriangle(t));
    // Drawn from the third vertex back to the first.
    triangles.Add(Map(v[6], v[7], v[8]), Map(v[3], v[4], v[5]), Map(v[0], v[1], v[2]));
  }
}

// The kept picture's surfaces (all cells in their own colours) mark their pixels in the
// stencil, for the guide-line cells drawn over them later and for rows left out of the
// picture and drawn over it later.
void L3D::DrawSurfaces(SceneBuffers3D::Cells cells, const Scene3DEditedRows::Rows& leftOut)
{
  if (!Flag(SceneFlag::Surfaces))
    return;
  const bool blending = Flag(SceneFlag::Blending);
  // With the destination alpha held at 1 by BeginScene, GL_DST_ALPHA adds each surface's colour;
  // with depth testing off, every surface adds, whatever lies in front.
  if (blending) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
    glDisable(GL_DEPTH_TEST);
  }
  if (Buffered())
    m_Buffers.UpdateSurfaces(*this);
  // Only the Plain cells, the kept picture's surfaces, mark the stencil.
  const bool marking = cells == SceneBuffers3D::Cells::Plain;
  if (marking) {
    glEnable(GL_STENCIL_TEST);
    // A fragment that passes the depth test writes the reference value set by DrawShownSurfaces.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  LeavingOutOffPixelTriangles([&] { DrawShownSurfaces(cells, leftOut); });
  if (marking)
    glDisable(GL_STENCIL_TEST);
  // Invalidated for the same reason as in DrawMesh.
  m_HasMaterial = false;
  if (blending) {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
  }
}

void L3D::DrawShownSurfaces(SceneBuffers3D::Cells cells, const Scene3DEditedRows::Rows& leftOut)
{
  const int count = SurfaceCount();
  const bool buffered = Buffered();
  for (int i = 0; i < count; ++i) {
    if (!SurfaceShown(i))
      continue;
    if (!buffered) {
      DrawSurface(i);
      continue;
    }
    const RowRange& out = leftOut[static_cast<size_t>(i)];
    // No rows left out: the whole surface takes part 1.
    if (out.Empty()) {
      glStencilFunc(GL_ALWAYS, SurfaceStencil(i, 1), 0xFF);
      m_Buffers.DrawSurface(*this, i, cells);
      continue;
    }
    // Surface 2 with rows 5 to 7 left out writes 12 for rows 0 to 4 and 14 for rows 8 on; rows 5
    // to 7 are drawn over it later, between the two in drawing order.
    glStencilFunc(GL_ALWAYS, SurfaceStencil(i, 0), 0xFF);
    m_Buffers.DrawSurface(*this, i, cells, {0, out.first - 1});
    glStencilFunc(GL_ALWAYS, SurfaceStencil(i, 2), 0xFF);
    m_Buffers.DrawSurface(*this, i, cells, {out.last + 1, SceneBuffers3D::kAllRows});
  }
}

// Only a picture of single samples at pixel centres is the same without the triangles between
// them.
std::optional<PixelReach> L3D::CurrentPixelReach() const
{
  // With multisampling, samples lie off the pixel centres, and leaving out triangles that miss the
  // centres would change the picture.
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  if (!m_SkipOffPixelTriangles || sampleBuffers != 0)
    return std::nullopt;
  return PixelReach(CurrentWindowTransform());
}

void L3D::DrawSurface(int surface)
{
  Material3D m = ColorMaterial(SurfaceColor(surface), 0.1f);
  ApplyMaterial(m);
  int stepX = 1;
  int stepZ = 1;
  SurfaceSteps(stepX, stepZ);
  // Interacting or picking, all cells share the surface's base colour.
  const bool materials = !Interacting() && !Picking();
  const int* size = Size();
  Triangles triangles(m_Selecting);
  for (int z = 0; z < size[2] - stepZ; z += stepZ) {
    for (int x = 0; x < size[0] - stepX; x += stepX) {
      if (materials) {
        SetSurfaceMaterial(surface, z, x, m);
        SetDiscMaterial(surface, z, x, m);
        SetGuideLineMaterial(z, x, m);
        ApplyMaterial(m);
      }
      const int x1 = x + stepX;
      const int z1 = z + stepZ;
      bool first = false;
      bool second = false;
      // CellTriangles tells which of the cell's two triangles exist; a cell with neither gets no
      // name and no draw.
      CellTriangles(surface, x, z, x1, z1, first, second);
      if (!first && !second)
        continue;
      triangles.BeforeName();
      LoadName(Names().SurfaceCell(surface, x, z));
      const ScenePoint pa = MapPoint(SurfacePoint(surface, x, z));
      const ScenePoint pb = MapPoint(SurfacePoint(surface, x1, z));
      const ScenePoint pc = MapPoint(SurfacePoint(surface, x, z1));
      const ScenePoint pd = MapPoint(SurfacePoint(surface, x1, z1));
      if (first)
        triangles.Add(pc, pb, pa);
      if (second)
        triangles.Add(pc, pd, pb);
    }
  }
}

void L3D::DrawPlaneXY()
{
  DrawPlane(OrientationXY, SceneFlag::PlaneXY);
}

void L3D::DrawPlaneZY()
{
  DrawPlane(OrientationZY, SceneFlag::PlaneZY);
}

void L3D::DrawPlaneXZ()
{
  DrawPlane(OrientationXZ, SceneFlag::PlaneXZ);
}

// During a drag a plane is one quad in its frame colour; a pick's render draws the cells
// without their grey.
void L3D::DrawPlane(int orientation, SceneFlag flag)
{
  int columns = 0;
  int rows = 0;
  // A plane needs at least 2 columns and 2 rows to have a cell.
  if (!Flag(flag) || !PlaneSize(orientation, columns, rows) || columns < 2 || rows < 2)
    return;
  // When the buffers do not draw the plane, it is drawn cell by cell below.
  if (Buffered() && m_Buffers.DrawPlane(*this, orientation)) {
    m_HasMaterial = false;
    return;
  }
  const bool plain = Interacting() || Picking();
  if (plain)
    ApplyMaterial(PlaneFrameMaterial(orientation));
  else
    ComputePlaneGrey(orientation);
  Triangles triangles(m_Selecting);
  // During a drag the whole plane is one quad carrying cell (0, 0)'s name.
  if (Interacting()) {
    LoadName(PlaneCellName(orientation, 0, 0));
    triangles.Cell(PlaneCorner(orientation, 0, 0), PlaneCorner(orientation, columns - 1, 0),
                   PlaneCorner(orientation, 0, rows - 1), PlaneCorner(orientation, columns - 1, rows - 1));
    return;
  }
  // Cells lie between adjacent samples: 3 columns and 2 rows give cells (0, 0) and (1, 0).
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      if (!plain)
        ApplyMaterial(PlaneCellMaterial(orientation, c, r));
      triangles.BeforeName();
      LoadName(PlaneCellName(orientation, c, r));
      triangles.Cell(PlaneCorner(orientation, c, r), PlaneCorner(orientation, c + 1, r),
                     PlaneCorner(orientation, c, r + 1), PlaneCorner(orientation, c + 1, r + 1));
    }
  }
}
