/*
 * Fills the background with a three-colour gradient by drawing one triangle with the inverse
 * view-projection, so the shader can work from screen positions back to the world. Draw it after
 * the opaque pass, with the depth test already enabled, as Draw sets only the depth function and
 * mask.
 */
#include "engine/render/SkyPass.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GLUtil.h"
#include "engine/render/Light.h"
#include "engine/render/ShaderSources.h"

namespace vexo {

SkyPass::SkyPass() {
  program_ = GL::BuildProgram(shaders::kSkyVert, shaders::kSkyFrag, "sky");
  invViewProj_ = glGetUniformLocation(program_, "uInvViewProj");
  top_ = glGetUniformLocation(program_, "uTop");
  horizon_ = glGetUniformLocation(program_, "uHorizon");
  bottom_ = glGetUniformLocation(program_, "uBottom");
  eye_ = glGetUniformLocation(program_, "uEye");
  // A core profile context refuses to draw without a bound vertex array, even when no attributes
  // are read.
  glGenVertexArrays(1, &emptyVao_);
}

SkyPass::~SkyPass() {
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteProgram(program_);
}

void SkyPass::Draw(const Matrix4x4& viewProj, const Vector3& eye) {
  const auto& s = RenderSettings::Get();
  glUseProgram(program_);
  glUniformMatrix4fv(invViewProj_, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
  glUniform3f(eye_, eye.x, eye.y, eye.z);
  glUniform3f(top_, s.skyTopColor.r, s.skyTopColor.g, s.skyTopColor.b);
  glUniform3f(horizon_, s.skyHorizonColor.r, s.skyHorizonColor.g, s.skyHorizonColor.b);
  glUniform3f(bottom_, s.skyBottomColor.r, s.skyBottomColor.g, s.skyBottomColor.b);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  // The cleared depth equals the far plane, so GL_LESS would reject a sky lying exactly there.
  glDepthFunc(GL_LEQUAL);
  // The three corners come from gl_VertexID: no vertex data.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // glClear obeys the depth mask too, so leaving it off would stop later depth clears.
  glDepthMask(GL_TRUE);
}

}  // namespace vexo
