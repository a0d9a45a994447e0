#pragma once
// The lit mesh shader in its variants, the per-pass uniforms they share and
// the GL state a material asks for (private to the render module).
#include <epoxy/gl.h>

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace vexo {

class GpuResources;

class LitShader {
 public:
  // Variant bits (software GL runs both sides of a uniform branch, so each
  // combination is a program of its own).
  static constexpr int kTextured = 1, kShadowed = 2, kAlphaTested = 4;
  static constexpr int kVariants = 8;

  struct PassUniforms {
    Matrix4x4 viewProj{1}, lightViewProj{1};
    Vector3 lightDir{0, -1, 0}, lightColor{0}, ambient{0}, eye{0}, fog{0}, fogColor{0};
    float shadowStrength = 0, normalOffset = 0;
  };

  // Each variant is built the first time it is used (UseVariant throws
  // std::runtime_error when it does not build): a run draws with few of them.
  LitShader();
  ~LitShader();
  LitShader(const LitShader&) = delete;
  LitShader& operator=(const LitShader&) = delete;

  // Starts a pass: each variant gets these uniforms when first used in it.
  void BeginPass(const PassUniforms& pass);
  int currentVariant() const { return current_; }
  // Forgets the bound program (after another pass used its own).
  void Unbind() { current_ = -1; }
  void UseVariant(int variant);
  // Blend, depth write, culling and the material uniforms of the bound variant.
  void ApplyMaterial(const Material& m, GpuResources& gpu);

 private:
  struct Uniforms {
    GLint viewProj, lightViewProj, color, lightDir, lightColor, ambient, cameraPos, fog, fogColor, shadowMap, mainTex,
        useTex, shadowOn, shadowStrength, flat, lit, cutoff, premul, normalOffset, stripeColor, stripeLength, rimColor;
  };
  void Build(int variant);
  GLuint programs_[kVariants] = {};
  Uniforms uniforms_[kVariants] = {};
  int variantPass_[kVariants] = {-1, -1, -1, -1, -1, -1, -1, -1};
  PassUniforms pass_;
  int passId_ = 0;
  int current_ = -1;
};

}  // namespace vexo
