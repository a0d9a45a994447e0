/*
 * Draws a frame's UI list with one shader, one vertex buffer and one index buffer. Draw frees GL
 * textures whose owners are gone, uploads the geometry once, then runs the commands in list order,
 * since later ones paint over earlier ones. TextureFor creates and refreshes GL copies on demand,
 * using the texture's id as key and its version to spot changes. Construction and drawing need a
 * current GL context.
 */
#include "engine/ui/UIRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/render/GLUtil.h"

namespace vexo {

namespace {

// Bodies only: GL::CompileProgram puts the GLSL 3.30 core or GLES 3.0 header in front.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// An alpha-only texel supplies coverage alone: alpha 0.5 under a red vertex gives red at half
// opacity.
const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUV);
  if (uAlphaOnly == 1) t = vec4(1.0, 1.0, 1.0, t.a);
  fragColor = t * vColor;
}
)";

}  // namespace

UIRenderer::UIRenderer() {
  std::string error;
  program_ = GL::CompileProgram(kVertex, kFragment, &error);
  if (!program_) throw std::runtime_error("UI shader: " + error);
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uTex_ = glGetUniformLocation(program_, "uTex");
  uAlphaOnly_ = glGetUniformLocation(program_, "uAlphaOnly");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array object records this binding, so it must be made while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the bytes 0 to 255 onto 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, rgba)));
  glBindVertexArray(0);
}

UIRenderer::~UIRenderer() {
  // The context may already be gone at shutdown; its objects went with it.
  if (!SDL_GL_GetCurrentContext()) return;
  for (auto& [id, g] : textures_) glDeleteTextures(1, &g.id);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

// Leaves the texture bound to the active unit, which Draw relies on for the draw call that
// follows.
unsigned UIRenderer::TextureFor(const std::shared_ptr<UITexture>& t) {
  Gpu& g = textures_[t->id()];
  if (!g.id) {
    glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // The default minifying filter expects mipmaps; none are made here, so without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A weak reference: the cache does not keep the texture alive, and Draw uses it to find
    // entries to delete.
    g.owner = t;
  }
  glBindTexture(GL_TEXTURE_2D, g.id);
  if (g.version != t->version()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The rows in use and the one above them (which linear filtering of the
    // top row reads); the rest is never sampled until it is in use.
    const int rows = std::min(t->height(), t->rowsInUse() + 1);
    // With 512 rows and 100 in use, 101 are sent; from 511 in use the whole image goes.
    if (rows == t->height()) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    } else {
      // Null pixels reserve storage without filling it. This is needed once, as a UITexture keeps
      // its size.
      if (!g.sized) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width(), rows, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    }
    g.sized = true;
    g.version = t->version();
  }
  return g.id;
}

void UIRenderer::Draw(const UIDrawList& list, int fbw, int fbh) {
  drawCalls_ = 0;
  // Textures whose owners are gone.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // Comes after the cleanup, so an empty UI still releases old textures.
  if (list.commands.empty()) return;
  // Commands carry raw pointers while TextureFor needs the shared one. The map points into
  // list.textures, which must stay unchanged during the draw.
  std::unordered_map<const UITexture*, const std::shared_ptr<UITexture>*> byPtr;
  for (auto& t : list.textures) byPtr[t.get()] = &t;

  auto setup = [&] {
    glViewport(0, 0, fbw, fbh);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    // The list's size, not the framebuffer's: at width 800, x = 200 lands at -0.5 in clip space,
    // and the viewport stretches that to fit.
    glUniform2f(uScreen_, float(list.width), float(list.height));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  };
  setup();
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UIVertex)), list.vertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(std::uint32_t)), list.indices.data(),
               GL_STREAM_DRAW);
  // Scissor boxes and custom rects are in framebuffer pixels and need scaling by hand. A list 800
  // wide on a 1600 framebuffer has sx = 2, so a clip at x = 100 starts at 200.
  const float sx = list.width > 0 ? float(fbw) / float(list.width) : 1;
  const float sy = list.height > 0 ? float(fbh) / float(list.height) : 1;
  for (const UIDrawCommand& cmd : list.commands) {
    // Set anew for each command, so neither the previous clip nor a 3D pass carries over.
    if (cmd.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // A negative size is a GL error that would leave the previous box in force, so it becomes 0
      // and hides the command.
      glScissor(GLint(cmd.clip.x * sx), GLint(cmd.clip.y * sy), GLsizei(std::max(0.0f, cmd.clip.width * sx)),
                GLsizei(std::max(0.0f, cmd.clip.height * sy)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (cmd.custom) {
      UIRect px{cmd.customRect.x * sx, cmd.customRect.y * sy, cmd.customRect.width * sx, cmd.customRect.height * sy};
      cmd.custom(px);
      setup();  // the 3D pass changes the state
      ++drawCalls_;
      continue;
    }
    auto it = byPtr.find(cmd.texture);
    // A texture that is null or not in the list's textures skips the command.
    if (it == byPtr.end()) continue;
    TextureFor(*it->second);
    glUniform1i(uAlphaOnly_, (*it->second)->alphaOnly ? 1 : 0);
    // The offset is in bytes: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(cmd.firstIndex) * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  // Left on, the scissor would also cut later clears and draws.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

}  // namespace vexo
