/*
 * Draws the scene into an off-screen colour texture with a depth buffer, then filters that texture
 * into the default framebuffer. Begin builds or reuses the target and leaves it bound, the caller
 * draws, and Resolve runs the filter using the texture and size Begin stored. Resolve therefore
 * belongs only after a Begin that returned true.
 */
#include "engine/render/AntiAliasPass.h"

#include "engine/core/Log.h"
#include "engine/render/GLUtil.h"
#include "engine/render/ShaderSources.h"

namespace vexo {

AntiAliasPass::AntiAliasPass() {
  program_ = GL::BuildProgram(shaders::kFxaaVert, shaders::kFxaaFrag, "anti-aliasing");
  sceneLoc_ = glGetUniformLocation(program_, "uScene");
  texelLoc_ = glGetUniformLocation(program_, "uTexel");
  // Holds no attributes; a core profile context still needs a vertex array bound to draw.
  glGenVertexArrays(1, &vao_);
}

AntiAliasPass::~AntiAliasPass() {
  Release();
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

// Zeroing the size makes the next Begin with a valid size rebuild the target.
void AntiAliasPass::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

bool AntiAliasPass::Begin(int width, int height) {
  // One failed build sets broken_, so later frames return here instead of retrying and logging
  // again.
  if (broken_ || width <= 0 || height <= 0) return false;
  if (width != width_ || height != height_) {
    Release();
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear: the filter's half-pixel fetches average 2×2 blocks.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning("no off-screen target for anti-aliasing; the picture is drawn without it");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      Release();
      broken_ = true;
      return false;
    }
    // Stored only once the target is complete; a repeat call at 1280×720 then skips the rebuild,
    // while 1920×1080 triggers it.
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width, height);
  return true;
}

void AntiAliasPass::Resolve() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  // Scissor, blending or culling left on by the scene could crop, mix or drop the filter's
  // triangle. None of this state is restored, including the depth mask, which also blocks depth
  // clears.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glUniform1i(sceneLoc_, 0);
  // Size of one pixel in texture coordinates: a width of 1000 gives 0.001.
  glUniform2f(texelLoc_, 1.0f / float(width_), 1.0f / float(height_));
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace vexo
