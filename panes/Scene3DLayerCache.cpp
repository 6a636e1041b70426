/*
 * Keeps offscreen copies of the 3-D pane's picture so that a render can reuse them instead of
 * drawing again. There are two targets: a layer and a base made on demand, each a framebuffer with
 * an RGBA8 colour texture and a combined depth-stencil renderbuffer at the pane's size. Prepare
 * must succeed before the rest is used; it remakes the layer when the size changes and, after one
 * failure, refuses until Release. Kept and KeptBase record the inputs a picture came from and mark
 * it valid, BindLayerFromBase and BindFrameFromLayer blit between targets, and RestoreFromLayer
 * draws the layer's colour back through a small shader.
 */
#define GL_GLEXT_PROTOTYPES
#include "panes/Scene3DLayerCache.h"

#include <cstddef>

#include <GL/glext.h>
#include <utility>

bool Scene3DLayerCache::Prepare(int width, int height)
{
  if (!m_Usable || width <= 0 || height <= 0)
    return false;
  // Same size and a layer already made: the targets and what they keep stay valid.
  if (m_Layer.framebuffer && width == m_Width && height == m_Height)
    return true;
  // A new size frees both targets and drops what they held; the base is made again only through
  // PrepareBase.
  Free(m_Layer);
  Free(m_Base);
  Invalidate();
  m_Width = width;
  m_Height = height;
  // A context without complete offscreen buffers of this kind never gets them later.
  m_Usable = Make(m_Layer);
  if (!m_Usable)
    Free(m_Layer);
  return m_Usable;
}

bool Scene3DLayerCache::Make(Target& t)
{
  GLint previous = 0;
  // The draw binding is saved and bound again at the end, so making a target leaves the caller's
  // framebuffer in place.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &t.framebuffer);
  glGenTextures(1, &t.colour);
  glGenRenderbuffers(1, &t.depthStencil);
  glBindTexture(GL_TEXTURE_2D, t.colour);
  // Nearest filtering without mipmaps makes the single level complete, and the restore reads texel
  // for texel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_Width, m_Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_Width, m_Height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // The target counts as made only with a complete status and no pending GL error.
  return complete && glGetError() == GL_NO_ERROR;
}

void Scene3DLayerCache::Free(Target& t)
{
  // GL ignores name 0 when deleting, and resetting to Target() zeroes the names, so a second Free
  // does nothing.
  if (t.framebuffer)
    glDeleteFramebuffers(1, &t.framebuffer);
  glDeleteTextures(1, &t.colour);
  glDeleteRenderbuffers(1, &t.depthStencil);
  t = Target();
}

void Scene3DLayerCache::BindLayer()
{
  glBindFramebuffer(GL_FRAMEBUFFER, m_Layer.framebuffer);
}

void Scene3DLayerCache::Kept(std::vector<uint8_t> inputs)
{
  m_Inputs = std::move(inputs);
  m_Valid = true;
  // A newly kept picture has not been copied to any frame, so BindFrameAsLeft refuses until
  // BindFrameFromLayer runs again.
  m_FrameFromLayer = false;
}

bool Scene3DLayerCache::PrepareBase()
{
  if (!m_Layer.framebuffer)
    return false;
  // A base that cannot be made is freed and tried again on the next call; the layer stays in use.
  if (!m_Base.framebuffer && !Make(m_Base))
    Free(m_Base);
  return m_Base.framebuffer != 0;
}

void Scene3DLayerCache::BindBase()
{
  glBindFramebuffer(GL_FRAMEBUFFER, m_Base.framebuffer);
}

void Scene3DLayerCache::KeptBase(std::vector<uint8_t> inputs)
{
  m_BaseInputs = std::move(inputs);
  m_BaseValid = true;
}

void Scene3DLayerCache::BindLayerFromBase()
{
  Copy(m_Base, m_Layer.framebuffer, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, m_Layer.framebuffer);
}

void Scene3DLayerCache::BindFrameFromLayer(GLuint frame)
{
  Copy(m_Layer, frame, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, frame);
  m_Frame = frame;
  // Records which frame holds the copy and whether it came from a valid layer, for
  // BindFrameAsLeft.
  m_FrameFromLayer = m_Valid;
}

bool Scene3DLayerCache::BindFrameAsLeft(GLuint frame)
{
  // Only the frame last filled from a valid layer, with nothing kept since, may be reused as it
  // stands.
  if (!m_FrameFromLayer || frame != m_Frame)
    return false;
  glBindFramebuffer(GL_FRAMEBUFFER, frame);
  return true;
}

bool Scene3DLayerCache::PrepareRestoreProgram()
{
  // The program is built once; after a failure every later call returns false until Release.
  if (m_RestoreTried)
    return m_RestoreProgram != 0;
  m_RestoreTried = true;
  // The quad comes in clip coordinates, so that no matrix has to change for it.
  static const char* const vertexSource = R"(#version 130
void main()
{
  gl_Position = gl_Vertex;
}
)";
  static const char* const fragmentSource = R"(#version 130
uniform sampler2D picture;
void main()
{
  gl_FragColor = texelFetch(picture, ivec2(gl_FragCoord.xy), 0);
}
)";
  const GLuint program = glCreateProgram();
  GLint ok = program != 0;
  // ok starts as whether the program exists; once a compile fails, no further shader is created.
  for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
    const GLuint shader = ok ? glCreateShader(type) : 0;
    if (!shader)
      continue;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    glAttachShader(program, shader);
    // An attached shader is only marked for deletion and is freed together with the program.
    glDeleteShader(shader);
  }
  if (ok) {
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
  }
  // A failed compile or link deletes the program and leaves m_RestoreProgram at 0.
  if (!ok) {
    glDeleteProgram(program);
    return false;
  }
  m_RestoreProgram = program;
  return true;
}

// One quad over the whole frame, each pixel the kept picture's own. The pane keeps no texture
// bound between its draws.
bool Scene3DLayerCache::RestoreFromLayer()
{
  if (!m_Layer.colour || !PrepareRestoreProgram())
    return false;
  // texelFetch at gl_FragCoord gives each frame pixel the texel at its own window position, with
  // no filtering or scaling.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_Layer.colour);
  glUseProgram(m_RestoreProgram);
  // The four clip-space corners as a strip make two triangles covering the whole viewport.
  glBegin(GL_TRIANGLE_STRIP);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glVertex2f(-1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glEnd();
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

std::vector<uint8_t> Scene3DLayerCache::KeptStencil() const
{
  // One byte per pixel; a zero size or no layer gives an empty vector.
  std::vector<uint8_t> stencil(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height));
  if (stencil.empty() || !m_Layer.framebuffer)
    return {};
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  // Pack state is pushed and set to tight rows, so the buffer takes exactly width * height bytes,
  // then restored.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Layer.framebuffer);
  glReadPixels(0, 0, m_Width, m_Height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glPopClientAttrib();
  return stencil;
}

void Scene3DLayerCache::Copy(const Target& from, GLuint to, GLbitfield what) const
{
  // Scissoring and masks would cut the copy short.
  glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  // The rectangle is the same on both sides, and nearest filtering is what GL requires when depth
  // or stencil are copied.
  glBlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, what, GL_NEAREST);
  glPopAttrib();
}

void Scene3DLayerCache::Release()
{
  Free(m_Layer);
  Free(m_Base);
  glDeleteProgram(m_RestoreProgram);
  m_RestoreProgram = 0;
  m_RestoreTried = false;
  m_Frame = 0;
  m_Width = 0;
  m_Height = 0;
  // Release makes the cache usable again, so the next Prepare tries to make targets anew.
  m_Usable = true;
  Invalidate();
  m_Inputs.clear();
  m_BaseInputs.clear();
}
