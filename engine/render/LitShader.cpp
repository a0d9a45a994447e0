/*
 * Turns a pass's lighting and a material's settings into a bound GL program, its uniforms and
 * blend, depth and culling state. BeginPass only stores the pass values; UseVariant then binds a
 * program, building it if needed and uploading those values once per pass, and ApplyMaterial adds
 * the material's part. That order matters: ApplyMaterial picks its uniform locations through
 * current_, and glUniform calls write to whichever program is in use.
 */
#include "engine/render/LitShader.h"

#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/render/DrawOrder.h"
#include "engine/render/GLUtil.h"
#include "engine/render/GpuResources.h"
#include "engine/render/ShaderSources.h"

namespace vexo {

namespace {

GLenum ToGL(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  // Reached when a material's float was cast to a number outside the enum, such as 42.
  return GL_ONE;
}

}  // namespace

LitShader::LitShader() = default;

LitShader::~LitShader() {
  for (GLuint p : programs_) {
    if (p) glDeleteProgram(p);
  }
}

void LitShader::Build(int v) {
  // The bits add up: v = 5 (1 + 4) defines TEXTURED and ALPHA_TEST but not SHADOWS.
  const std::string defines = std::string(v & kTextured ? "#define TEXTURED\n" : "") +
                              (v & kShadowed ? "#define SHADOWS\n" : "") +
                              (v & kAlphaTested ? "#define ALPHA_TEST\n" : "");
  const GLuint p = GL::BuildProgram(shaders::kLitVert, defines + shaders::kLitFrag, "lit");
  auto u = [&](const char* n) { return glGetUniformLocation(p, n); };
  // Filled by position, so this list must keep the field order of Uniforms. A name the linker
  // dropped from a variant gives -1, which glUniform calls ignore.
  uniforms_[v] = {u("uViewProj"), u("uLightViewProj"), u("uColor"),    u("uLightDir"),      u("uLightColor"),
                  u("uAmbient"),  u("uCameraPos"),     u("uFog"),      u("uFogColor"),      u("uShadowMap"),
                  u("uMainTex"),  u("uUseTex"),        u("uShadowOn"), u("uShadowStrength"), u("uFlat"),
                  u("uLit"),      u("uCutoff"),        u("uPremul"),   u("uNormalOffset"),  u("uStripeColor"),
                  u("uStripeLength"), u("uRimColor")};
  // Stored last: if the build throws, the slot stays 0 and the next UseVariant tries again.
  programs_[v] = p;
}

void LitShader::BeginPass(const PassUniforms& pass) {
  pass_ = pass;
  // A new id makes every variant's variantPass_ stale without touching a program, so variants the
  // pass doesn't use cost nothing.
  ++passId_;
  current_ = -1;
}

void LitShader::UseVariant(int v) {
  if (!programs_[v]) Build(v);
  current_ = v;
  const Uniforms& u = uniforms_[v];
  glUseProgram(programs_[v]);
  // Uniform values stay with their program while others are bound, so coming back to a variant
  // within the same pass needs only glUseProgram.
  if (variantPass_[v] == passId_) return;
  variantPass_[v] = passId_;
  const PassUniforms& p = pass_;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(p.viewProj));
  glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, glm::value_ptr(p.lightViewProj));
  glUniform3f(u.lightDir, p.lightDir.x, p.lightDir.y, p.lightDir.z);
  glUniform3f(u.lightColor, p.lightColor.x, p.lightColor.y, p.lightColor.z);
  glUniform3f(u.ambient, p.ambient.x, p.ambient.y, p.ambient.z);
  glUniform3f(u.cameraPos, p.eye.x, p.eye.y, p.eye.z);
  glUniform3f(u.fog, p.fog.x, p.fog.y, p.fog.z);
  glUniform3f(u.fogColor, p.fogColor.x, p.fogColor.y, p.fogColor.z);
  glUniform1f(u.shadowStrength, p.shadowStrength);
  glUniform1f(u.normalOffset, p.normalOffset);
  glUniform1i(u.mainTex, 0);
  glUniform1i(u.shadowMap, 1);
}

void LitShader::ApplyMaterial(const Material& m, GpuResources& gpu) {
  const Uniforms& u = uniforms_[current_ < 0 ? 0 : current_];
  const MaterialRenderState state = ResolveRenderState(m);
  if (!state.blend) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(ToGL(state.src), ToGL(state.dst));
  }
  // The mask outlives this draw and also governs glClear, so depth can't be cleared after a
  // material with writes off until it is turned on again.
  glDepthMask(state.zWrite ? GL_TRUE : GL_FALSE);
  // GetInt gives 0 for a missing property, which would mean no culling; the check makes back-face
  // culling the default.
  const int cull = m.HasProperty("_Cull") ? m.GetInt("_Cull") : 2;  // Off 0, Front 1, Back 2
  if (cull == 0) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(cull == 1 ? GL_FRONT : GL_BACK);
  }
  const Color c = m.color();
  glUniform4f(u.color, c.r, c.g, c.b, c.a);
  auto tex = m.mainTexture();
  glActiveTexture(GL_TEXTURE0);
  // Without a texture the white one is bound, so unit 0 doesn't keep the previous material's.
  glBindTexture(GL_TEXTURE_2D, tex ? gpu.TextureFor(tex) : gpu.whiteTexture());
  glUniform1i(u.useTex, tex ? 1 : 0);
  glUniform1i(u.flat, m.flatShading() || m.IsKeywordEnabled("_FLAT_SHADING") ? 1 : 0);
  glUniform1i(u.lit, m.shader() == "Unlit" || m.shader() == "Particles" ? 0 : 1);
  glUniform1f(u.cutoff, state.alphaCutoff);
  glUniform1i(u.premul, state.premultiply ? 1 : 0);
  // Painted stripes: "_StripeColor" every other "_StripeLength" metres along the mesh's z.
  const float stripeLength = m.HasProperty("_StripeLength") ? m.GetFloat("_StripeLength") : 0.0f;
  const Color stripe = stripeLength > 0 && m.HasProperty("_StripeColor") ? m.GetColor("_StripeColor") : Color(0, 0, 0, 0);
  glUniform4f(u.stripeColor, stripe.r, stripe.g, stripe.b, stripe.a);
  // A missing, zero or negative length sends a transparent black stripe and length 1, so the
  // shader is never handed a length of zero.
  glUniform1f(u.stripeLength, stripeLength > 0 ? stripeLength : 1.0f);
  // A rim light: "_RimColor", its alpha the strength.
  const Color rim = m.HasProperty("_RimColor") ? m.GetColor("_RimColor") : Color(0, 0, 0, 0);
  glUniform4f(u.rimColor, rim.r, rim.g, rim.b, rim.a);
}

}  // namespace vexo
