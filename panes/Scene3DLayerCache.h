#pragma once
// The picture of the 3-D scene's unchanged geometry (letters, markers, splines, meshes and
// surfaces), kept with its depth in an offscreen framebuffer between paints, so that a paint
// that only moves a plane, the window or the guide lines copies it back instead of
// rasterising every surface triangle again. The stencil of the kept picture tells, per
// pixel, which surface was drawn there (0 for anything else), so that the guide-line cells
// can be laid over exactly the surface pixels they cover.
//
// While a surface is edited, a second picture is kept the same way without the cell rows the
// edit moves: each step of the edit starts the kept picture from it and draws only those
// rows again.
//
// A paint renders into the pane's own framebuffer (the frame), started from the kept picture.
// The frame keeps what the last paint left in it, so that the next one may start from that
// instead, while the kept picture is the same and the frame is the same framebuffer; and
// where that paint coloured pixels over the kept picture, the kept picture's colour can be
// laid back over them, chosen by the stencil. Every call needs the pane's context current;
// Release frees the GL objects.
#include <GL/gl.h>
#include <cstdint>
#include <vector>

class Scene3DLayerCache {
public:
  Scene3DLayerCache() = default;
  Scene3DLayerCache(const Scene3DLayerCache&) = delete;
  Scene3DLayerCache& operator=(const Scene3DLayerCache&) = delete;

  // Both buffers at the given size; false when the context cannot make them (the caller
  // then draws everything).
  bool Prepare(int width, int height);
  // Whether the kept picture was drawn from these inputs.
  bool Holds(const std::vector<uint8_t>& inputs) const { return m_Valid && inputs == m_Inputs; }
  // Binds the kept picture's buffer for drawing it again; Kept records what it was drawn from.
  void BindLayer();
  void Kept(std::vector<uint8_t> inputs);
  // The same for the picture without the edited rows, made at the first use; PrepareBase is
  // false when the context cannot make it.
  bool PrepareBase();
  bool HoldsBase(const std::vector<uint8_t>& inputs) const { return m_BaseValid && inputs == m_BaseInputs; }
  void BindBase();
  void KeptBase(std::vector<uint8_t> inputs);
  // Binds the kept picture's buffer started from the picture without the edited rows.
  void BindLayerFromBase();
  // Binds framebuffer `frame`, of the kept picture's size, started from the kept picture:
  // colour, depth and stencil.
  void BindFrameFromLayer(GLuint frame);
  // Binds framebuffer `frame` as the last paint left it, when that paint started it from the
  // kept picture as it still is; false, with nothing bound, otherwise.
  bool BindFrameAsLeft(GLuint frame);
  // The frame is no longer as the last paint through the kept picture left it.
  void ForgetFrame() { m_FrameFromLayer = false; }
  // The kept picture's colour over the framebuffer bound, wherever the stencil test set by
  // the caller passes (depth test and blending off): false, with nothing drawn, when the
  // context runs no shader programs.
  bool RestoreFromLayer();
  // The kept picture's stencil, a byte per pixel, rows from the bottom up.
  std::vector<uint8_t> KeptStencil() const;
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  void Invalidate() { m_Valid = m_BaseValid = m_FrameFromLayer = false; }
  void Release();
  bool Held() const { return m_Layer.framebuffer || m_Base.framebuffer || m_RestoreProgram; }

private:
  struct Target {
    GLuint framebuffer = 0;
    GLuint colour = 0;  // a texture, so that the picture can be drawn from
    GLuint depthStencil = 0;
  };
  bool Make(Target& t);
  bool PrepareRestoreProgram();
  void Free(Target& t);
  void Copy(const Target& from, GLuint to, GLbitfield what) const;

  Target m_Layer;
  Target m_Base;
  int m_Width = 0;
  int m_Height = 0;
  bool m_Usable = true;
  bool m_Valid = false;
  std::vector<uint8_t> m_Inputs;
  GLuint m_Frame = 0;              // the framebuffer the last paint drew in
  bool m_FrameFromLayer = false;  // the frame was started from the kept picture as it is
  GLuint m_RestoreProgram = 0;
  bool m_RestoreTried = false;
  bool m_BaseValid = false;
  std::vector<uint8_t> m_BaseInputs;
};
