#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "engine/render/DrawOrder.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"

namespace vexo {

namespace {

// Lighting is worked out per vertex (exact for the flat faces of low-poly
// meshes, and much cheaper per pixel on software GL); faceted shading takes
// each triangle's provoking vertex through a flat varying. Only the shadow
// lookup and the blend stay per pixel.
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;
uniform vec3 uFog;
uniform int uLit;
out vec4 vColor;
out vec2 vUV;
out vec3 vShadowPos;
out float vNdl;
flat out float vNdlFlat;
out float vFog;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = M * vec4(aPos, 1.0);
  // Inverse-transpose of a rotation-scale matrix without the inverse: divide by the squared scales.
  vec3 s2 = vec3(dot(M[0].xyz, M[0].xyz), dot(M[1].xyz, M[1].xyz), dot(M[2].xyz, M[2].xyz));
  vec3 n = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-8))));
  float ndl = uLit != 0 ? max(dot(n, -uLightDir), 0.0) : 1.0;
  vNdl = ndl;
  vNdlFlat = ndl;
  vColor = aColor;
  vUV = aUV;
  vec4 sp = uLightViewProj * vec4(wp.xyz + n * uNormalOffset, 1.0);
  vShadowPos = sp.xyz / sp.w * 0.5 + 0.5;
  float d = length(wp.xyz - uCameraPos);
  vFog = uFog.z > 0.5 ? clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 1.0;
  gl_Position = uViewProj * wp;
}
)";

const char* kLitFS = R"(
in vec4 vColor;
in vec2 vUV;
in vec3 vShadowPos;
in float vNdl;
flat in float vNdlFlat;
in float vFog;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform int uUseTex;
uniform int uShadowOn;
uniform float uShadowStrength;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform int uFlat;
uniform int uLit;
uniform float uCutoff;
uniform int uPremul;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor;
#ifdef TEXTURED
  base *= texture(uMainTex, vUV);
#endif
#ifdef ALPHA_TEST
  // Software GL shades every pixel of a draw that may discard before it
  // tests depth, so only cut-out materials get this.
  if (base.a < uCutoff) discard;
#endif
  vec3 rgb = base.rgb;
  if (uLit != 0) {
    float ndl = uFlat != 0 ? vNdlFlat : vNdl;
    float lit = 1.0;
#ifdef SHADOWS
    // Outside the map counts as lit: a white border where there is one
    // (desktop GL), a test where there is not (GLES 3.0).
#ifdef GL_ES
    if (all(greaterThan(vShadowPos, vec3(0.0))) && all(lessThan(vShadowPos, vec3(1.0))))
#endif
    lit = mix(1.0, texture(uShadowMap, vShadowPos), uShadowStrength);
#endif
    rgb = base.rgb * (uAmbient + uLightColor * (ndl * lit));
  }
  rgb = mix(uFogColor, rgb, vFog);
  if (uPremul != 0) rgb *= base.a;
  fragColor = vec4(rgb, base.a);
}
)";

const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";
// No colour: lets software GL take its depth-only path.
const char* kDepthFS = R"(
void main() {}
)";

// The sky is one triangle over the screen, drawn after the opaque pass. As a
// grid of small triangles with the colour per vertex it cost ~2 ms more a
// frame on one llvmpipe thread even with no sky in view: software GL walks
// each small triangle's edges through every tile it touches before the depth
// test throws the pixels away, while a triangle that wholly covers a tile
// takes its fast path. The view ray is interpolated (exact: the inverse
// projection is linear in homogeneous coordinates) and the gradient worked
// out per pixel, which is paid only where the sky shows.
const char* kSkyVS = R"(
uniform mat4 uInvViewProj;
out vec4 vFar;  // every corner has w = 1: interpolated linearly on screen
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFS = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  vec3 v = vFar.xyz / vFar.w - uEye;
  float y = v.y * inversesqrt(dot(v, v));
  // Ease-out towards the zenith: a quick rise off the horizon.
  float up = clamp(y, 0.0, 1.0);
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, up * (2.0 - up)) : mix(uHorizon, uBottom, clamp(-y * 4.0, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

const char* kParticleVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uFog;
out vec4 vColor;
out vec2 vUV;
out float vFog;
void main() {
  vColor = aColor;
  vUV = aUV;
  // Per corner, as the lit shader does: a quad is small against the fog's span.
  float d = length(aPos - uEye);
  vFog = uFog.z > 0.5 ? clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 1.0;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
const char* kParticleFS = R"(
in vec4 vColor;
in vec2 vUV;
in float vFog;
uniform sampler2D uTex;
uniform vec4 uTint;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
#ifdef ROUND_DOT
  // Particles without a texture are a soft round dot: a smoothstep of the
  // distance from the centre, worked out here rather than read from a texture
  // (a filtered lookup is the dearest thing in this shader on software GL).
  float a = clamp(1.0 - length(vUV * 2.0 - 1.0), 0.0, 1.0);
  vec4 c = vColor * uTint * vec4(1.0, 1.0, 1.0, a * a * (3.0 - 2.0 * a));
#else
  vec4 c = vColor * uTint * texture(uTex, vUV);
#endif
  fragColor = vec4(mix(uFogColor, c.rgb, vFog), c.a);
}
)";

GLuint Build(const char* vs, const char* fs, const char* what) {
  std::string error;
  GLuint p = GL::CompileProgram(vs, fs, &error);
  if (!p) throw std::runtime_error(std::string("cannot build the ") + what + " shader: " + error);
  return p;
}

GLenum ToGL(int factor) {
  switch (BlendFactor(factor)) {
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
  return GL_ONE;
}

struct Vertex {
  float pos[3];
  float normal[3];
  std::uint8_t color[4];
  float uv[2];
};

std::uint8_t ToByte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

bool GLRenderer::Frustum::Intersects(const Bounds& b) const {
  for (const auto& p : planes) {
    const float r = b.extents.x * std::fabs(p.x) + b.extents.y * std::fabs(p.y) + b.extents.z * std::fabs(p.z);
    if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + r < 0) return false;
  }
  return true;
}

GLRenderer::Frustum GLRenderer::FrustumOf(const Matrix4x4& m) {
  // Planes of the clip volume -w <= x, y, z <= w, taken from the matrix rows.
  Frustum f;
  Vector4 row[4];
  for (int i = 0; i < 4; ++i) row[i] = Vector4(m[0][i], m[1][i], m[2][i], m[3][i]);
  f.planes[0] = row[3] + row[0];
  f.planes[1] = row[3] - row[0];
  f.planes[2] = row[3] + row[1];
  f.planes[3] = row[3] - row[1];
  f.planes[4] = row[3] + row[2];
  f.planes[5] = row[3] - row[2];
  for (auto& p : f.planes) p /= std::max(1e-12f, glm::length(Vector3(p)));
  return f;
}

GLRenderer::GLRenderer() {
  for (int v = 0; v < kLitVariants; ++v) {
    const std::string defines = std::string(v & 1 ? "#define TEXTURED\n" : "") + (v & 2 ? "#define SHADOWS\n" : "") +
                                (v & 4 ? "#define ALPHA_TEST\n" : "");
    litPrograms_[v] = Build(kLitVS, (defines + kLitFS).c_str(), "lit");
    const GLuint p = litPrograms_[v];
    auto u = [&](const char* n) { return glGetUniformLocation(p, n); };
    litUniforms_[v] = {u("uViewProj"), u("uLightViewProj"), u("uColor"),    u("uLightDir"),      u("uLightColor"),
                       u("uAmbient"),  u("uCameraPos"),     u("uFog"),      u("uFogColor"),      u("uShadowMap"),
                       u("uMainTex"),  u("uUseTex"),        u("uShadowOn"), u("uShadowStrength"), u("uFlat"),
                       u("uLit"),      u("uCutoff"),        u("uPremul"),   u("uNormalOffset")};
  }
  litProgram_ = litPrograms_[0];
  lu_ = litUniforms_[0];
  depthProgram_ = Build(kDepthVS, kDepthFS, "shadow");
  skyProgram_ = Build(kSkyVS, kSkyFS, "sky");
  particlePrograms_[0] = Build(kParticleVS, kParticleFS, "particle");
  particlePrograms_[1] = Build(kParticleVS, (std::string("#define ROUND_DOT\n") + kParticleFS).c_str(), "particle");
  depthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
  skyInvViewProj_ = glGetUniformLocation(skyProgram_, "uInvViewProj");
  skyTop_ = glGetUniformLocation(skyProgram_, "uTop");
  skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
  skyBottom_ = glGetUniformLocation(skyProgram_, "uBottom");
  skyEye_ = glGetUniformLocation(skyProgram_, "uEye");
  for (int k = 0; k < 2; ++k) {
    const GLuint pp = particlePrograms_[k];
    partU_[k] = {glGetUniformLocation(pp, "uViewProj"), glGetUniformLocation(pp, "uTex"),
                 glGetUniformLocation(pp, "uFog"),      glGetUniformLocation(pp, "uFogColor"),
                 glGetUniformLocation(pp, "uEye"),      glGetUniformLocation(pp, "uTint")};
  }

  glGenBuffers(1, &instanceBuffer_);
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(7 * sizeof(float)));
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  whiteTex_ = GL::UploadTextureRGBA8(white, 1, 1, false, false);
}

GLRenderer::~GLRenderer() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &whiteTex_);
  for (GLuint t : {shadowTex_, staticTex_}) {
    if (t) glDeleteTextures(1, &t);
  }
  for (GLuint f : {shadowFbo_, staticFbo_}) {
    if (f) glDeleteFramebuffers(1, &f);
  }
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteVertexArrays(1, &emptyVao_);
  for (GLuint p : litPrograms_) glDeleteProgram(p);
  for (GLuint p : {depthProgram_, skyProgram_, particlePrograms_[0], particlePrograms_[1]}) glDeleteProgram(p);
}

GLRenderer::GpuMesh& GLRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  const bool stale = g.owner.expired() || g.owner.lock() != mesh;
  if (g.vao && !stale && g.version == mesh->version()) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.owner = mesh;
  g.version = mesh->version();
  std::vector<Vertex> verts(mesh->vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    const Vector3& p = mesh->vertices[i];
    const Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3::up;
    const Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::white();
    const Vector2 t = i < mesh->uv.size() ? mesh->uv[i] : Vector2(0);
    verts[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}, {t.x, t.y}};
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->triangles.size() * sizeof(std::uint32_t)),
               mesh->triangles.data(), GL_STATIC_DRAW);
  for (GLuint a = 4; a < 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return g;
}

GLuint GLRenderer::TextureFor(const std::shared_ptr<const Texture2D>& tex) {
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return whiteTex_;
  GpuTexture& g = textures_[tex.get()];
  const bool stale = g.owner.expired() || g.owner.lock() != tex;
  if (g.id && !stale && g.version == tex->version()) return g.id;
  if (g.id) glDeleteTextures(1, &g.id);
  g.id = GL::UploadTextureRGBA8(tex->pixels().data(), tex->width(), tex->height(),
                                tex->filterMode == FilterMode::Bilinear, tex->mipmaps,
                                tex->wrapMode == TextureWrapMode::Repeat);
  g.owner = tex;
  g.version = tex->version();
  return g.id;
}

void GLRenderer::Sweep() {
  // Drop GPU copies of meshes and textures nobody holds any more.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void GLRenderer::Collect(World& world, const Frustum& frustum, const Vector3& eye, const Vector3& forward,
                         LayerMask mask, const std::vector<Renderer*>* only, bool casters,
                         std::vector<DrawItem>& out, RenderStats& stats) {
  out.clear();
  const auto& list = only ? *only : Renderer::All();
  for (Renderer* r : list) {
    if (!r || !r->isActiveAndEnabled()) continue;
    GameObject* go = r->gameObject();
    if (go->world() != &world || (!only && !mask.Contains(go->layer()))) continue;
    if (casters && !r->castShadows) continue;
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr) continue;
    std::shared_ptr<const Mesh> mesh = mr->meshShared();
    if (!mesh || mesh->triangles.empty()) continue;
    const Matrix4x4 m = go->transform()->localToWorldMatrix();
    const Bounds b = TransformBounds(mesh->bounds, m);
    if (!frustum.Intersects(b)) {
      if (!casters) ++stats.culled;
      continue;
    }
    if (!casters && !only) {
      frameYMin_ = std::min(frameYMin_, b.center.y - b.extents.y);
      frameYMax_ = std::max(frameYMax_, b.center.y + b.extents.y);
    }
    const float distance = glm::dot(b.center - eye, forward);
    const int subs = mesh->subMeshCount();
    for (int s = 0; s < subs; ++s) {
      const Material* mat = mr->materialAt(size_t(s)).get();
      if (!mat && s > 0) mat = mr->materialAt(0).get();
      if (!mat) mat = &defaultMaterial_;
      if (casters && mat->isTransparentQueue()) continue;
      out.push_back({r, mat, mesh.get(), mesh, s, r->receiveShadows, distance, m});
    }
  }
}

void GLRenderer::UploadInstances(const std::vector<DrawItem>& items) {
  instanceData_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) instanceData_[i] = items[i].matrix;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = std::max<size_t>(1, instanceData_.size()) * sizeof(Matrix4x4);
  // Orphan the old storage so the driver need not wait for draws still using it.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
  if (!instanceData_.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instanceData_.data());
}

void GLRenderer::BindInstances(GpuMesh& gm, size_t first) {
  glBindVertexArray(gm.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                          reinterpret_cast<void*>(first * sizeof(Matrix4x4) + c * sizeof(Vector4)));
  }
}

void GLRenderer::ApplyMaterialState(const Material& m, bool) {
  const MaterialRenderState state = ResolveRenderState(m);
  if (!state.blend) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(ToGL(int(state.src)), ToGL(int(state.dst)));
  }
  glDepthMask(state.zWrite ? GL_TRUE : GL_FALSE);
  const int cull = m.HasProperty("_Cull") ? m.GetInt("_Cull") : 2;  // Off 0, Front 1, Back 2
  if (cull == 0) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(cull == 1 ? GL_FRONT : GL_BACK);
  }
  const Color c = m.color();
  glUniform4f(lu_.color, c.r, c.g, c.b, c.a);
  auto tex = m.mainTexture();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex ? TextureFor(tex) : whiteTex_);
  glUniform1i(lu_.useTex, tex ? 1 : 0);
  glUniform1i(lu_.flat, m.flatShading() || m.IsKeywordEnabled("_FLAT_SHADING") ? 1 : 0);
  glUniform1i(lu_.lit, m.shader() == "Unlit" || m.shader() == "Particles" ? 0 : 1);
  glUniform1f(lu_.cutoff, state.alphaCutoff);
  glUniform1i(lu_.premul, state.premultiply ? 1 : 0);
}

void GLRenderer::ResetState(int w, int h) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind clockwise seen from the front (the engine's left-handed convention).
  glFrontFace(GL_CW);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

bool GLRenderer::MakeDepthTarget(GLuint& fbo, GLuint& tex, int size) {
  if (tex) glDeleteTextures(1, &tex);
  if (!fbo) glGenFramebuffers(1, &fbo);
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (GL::IsES()) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    const float far[4] = {1, 1, 1, 1};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

void GLRenderer::DrawCasters(size_t first, size_t last, RenderStats& stats) {
  for (size_t i = first; i < last;) {
    size_t j = i + 1;
    while (j < last && items_[j].mesh == items_[i].mesh && items_[j].subMesh == items_[i].subMesh) ++j;
    GpuMesh& gm = MeshFor(items_[i].meshRef);
    BindInstances(gm, i);
    SubMesh sm = items_[i].mesh->GetSubMesh(items_[i].subMesh);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(sm.indexStart) * 4), GLsizei(j - i));
    ++stats.drawCalls;
    i = j;
  }
  stats.shadowCastersDrawn += int(last - first);
}

void GLRenderer::RestoreFromStatic(int x0, int y0, int x1, int y1) {
  if (x1 <= x0 || y1 <= y0) return;
  if (copyImage_) {
    glCopyImageSubData(staticTex_, GL_TEXTURE_2D, 0, x0, y0, 0, shadowTex_, GL_TEXTURE_2D, 0, x0, y0, 0, x1 - x0,
                       y1 - y0, 1);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, staticFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

void GLRenderer::PrepareFrame(World& world, Camera* view, int screenW, int screenH, RenderStats& stats) {
  ++frame_;
  if (frame_ % 120 == 0) Sweep();
  if (frameYMin_ <= frameYMax_) {
    sceneYMin_ = frameYMin_;
    sceneYMax_ = frameYMax_;
  }
  frameYMin_ = 1e30f;
  frameYMax_ = -1e30f;
  shadowReady_ = false;
  Light* light = Light::Main();
  if (!view || !light || light->shadows == LightShadows::None || light->shadowStrength <= 0) return;
  const auto& settings = RenderSettings::Get();
  // The cached box is about a third wider than a tight fit around the view,
  // so the map is too: its texels stay as fine as a tight fit's would be.
  const int size = std::clamp(settings.shadowResolution * 3 / 2 / 16 * 16, 256, 4096);
  if (shadowSize_ != size) {
    staticValid_ = false;
    dynamicRects_.clear();
    shadowSize_ = 0;
    if (!MakeDepthTarget(shadowFbo_, shadowTex_, size) || !MakeDepthTarget(staticFbo_, staticTex_, size)) return;
    shadowSize_ = size;
    const int version = epoxy_gl_version();
    copyImage_ = GL::IsES() ? version >= 32 : (version >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image"));
  }

  const auto prepStart = std::chrono::steady_clock::now();
  // The part of the view within the shadow distance, in the light's frame.
  const float aspect = float(std::max(1, screenW) * std::max(0.01f, view->rect.width)) /
                       float(std::max(1, screenH) * std::max(0.01f, view->rect.height));
  const float farD = std::min(view->farClipPlane, settings.shadowDistance);
  const Matrix4x4 invVP = glm::inverse(
      (view->orthographic ? glm::orthoLH_NO(-view->orthographicSize * aspect, view->orthographicSize * aspect,
                                            -view->orthographicSize, view->orthographicSize, view->nearClipPlane, farD)
                          : glm::perspectiveLH_NO(glm::radians(view->fieldOfView), aspect, view->nearClipPlane, farD)) *
      view->worldToCameraMatrix());
  const Vector3 dir = Vec3::Normalized(light->direction());
  const Vector3 up = std::fabs(dir.y) > 0.99f ? Vec3::forward : Vec3::up;
  const Matrix4x4 lightView = glm::lookAtLH(Vector3(0), dir, up);
  // Only the part of the view where there is something to shade matters:
  // clip each frustum edge to the height range the scene's renderers
  // occupied last frame (a camera looking down sees the ground end well
  // before its far plane).
  Vector3 corners[8];
  for (int i = 0; i < 8; ++i) {
    Vector4 p = invVP * Vector4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
    corners[i] = Vector3(p) / p.w;
  }
  static const int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const float yLo = sceneYMin_ - 0.5f, yHi = sceneYMax_ + 0.5f;
  Vector3 points[24];
  int pointCount = 0;
  for (const auto& edge : kEdges) {
    const Vector3 a = corners[edge[0]], b = corners[edge[1]];
    float t0 = 0, t1 = 1;
    const float dy = b.y - a.y;
    if (std::fabs(dy) > 1e-6f) {
      float ta = (yLo - a.y) / dy, tb = (yHi - a.y) / dy;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
    } else if (a.y < yLo || a.y > yHi) {
      continue;
    }
    if (t0 > t1) continue;
    points[pointCount++] = a + (b - a) * t0;
    points[pointCount++] = a + (b - a) * t1;
  }
  if (pointCount == 0) {
    std::copy(corners, corners + 8, points);
    pointCount = 8;
  }
  Vector3 mn(1e30f), mx(-1e30f);
  for (int i = 0; i < pointCount; ++i) {
    const Vector3 l = Vector3(lightView * Vector4(points[i], 1));
    mn = glm::min(mn, l);
    mx = glm::max(mx, l);
  }

  // Keep last frame's box while it still holds the view (and is not far too
  // big for it): the still casters' map is then reused as it is. A new box is
  // a quarter wider than the fit plus a margin, in 8 m steps, placed on a
  // grid of a sixteenth of its side, which is a whole number of texels, so
  // shadow edges neither swim nor crawl when it moves.
  const float reach = 200;  // casters this far towards the light still shade the view
  const float need = std::max(mx.x - mn.x, mx.y - mn.y);
  const float want = std::ceil((need * 1.25f + 8) / 8) * 8;
  const bool holds = box_.dir == dir && mn.x >= box_.x0 && mx.x <= box_.x0 + box_.extent && mn.y >= box_.y0 &&
                     mx.y <= box_.y0 + box_.extent && mn.z - reach >= box_.zNear && mx.z + 1 <= box_.zFar &&
                     box_.extent <= want * 1.25f;
  if (!holds) {
    const float grid = want / 16;
    box_.dir = dir;
    box_.extent = want;
    box_.x0 = std::floor(((mn.x + mx.x) * 0.5f - want * 0.5f) / grid) * grid;
    box_.y0 = std::floor(((mn.y + mx.y) * 0.5f - want * 0.5f) / grid) * grid;
    // Depth has precision to spare: a loose range moves less often.
    box_.zNear = std::floor((mn.z - reach - 32) / 64) * 64;
    box_.zFar = std::ceil((mx.z + 1 + 32) / 64) * 64;
  }
  const Matrix4x4 lightProj =
      glm::orthoLH_NO(box_.x0, box_.x0 + box_.extent, box_.y0, box_.y0 + box_.extent, box_.zNear, box_.zFar);
  lightViewProj_ = lightProj * lightView;
  const float texel = box_.extent / float(shadowSize_);
  shadowTexelWorld_ = texel;
  const Vector3 centre = Vector3(glm::inverse(lightView) * Vector4(box_.x0 + box_.extent * 0.5f,
                                                                   box_.y0 + box_.extent * 0.5f, box_.zNear, 1));

  // Every caster inside the box stretched towards the light.
  Collect(world, FrustumOf(lightViewProj_), centre, dir, LayerMask(), nullptr, true, items_, stats);
  stats.shadowCasters += int(items_.size());
  // Casters that have kept still for a few frames go into the cached map;
  // the rest are drawn over a copy of it every frame.
  constexpr int kStillFrames = 8;
  for (const DrawItem& d : items_) {
    Renderer* r = d.renderer;
    const std::uint32_t version = r->transform()->version();
    if (version != r->shadowSeenVersion_) {
      r->shadowSeenVersion_ = version;
      r->shadowMovedFrame_ = frame_;
    }
  }
  const auto firstMoving = std::stable_partition(
      items_.begin(), items_.end(), [&](const DrawItem& d) { return frame_ - d.renderer->shadowMovedFrame_ >= kStillFrames; });
  const auto byMesh = [](const DrawItem& a, const DrawItem& b) {
    return a.mesh != b.mesh ? a.mesh < b.mesh : a.subMesh < b.subMesh;
  };
  std::sort(items_.begin(), firstMoving, byMesh);
  std::sort(firstMoving, items_.end(), byMesh);
  // What the cached map shows: the box and every still caster as drawn.
  std::uint64_t key = 1469598103934665603ull;
  auto mix = [&key](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p + i, std::min<size_t>(8, bytes - i));
      key = (key ^ word) * 1099511628211ull;
      key ^= key >> 29;
    }
  };
  mix(&box_, sizeof box_);
  mix(&shadowSize_, sizeof shadowSize_);
  for (auto it = items_.begin(); it != firstMoving; ++it) {
    const std::uint64_t ids[4] = {std::uint64_t(std::uintptr_t(it->renderer)), std::uint64_t(std::uintptr_t(it->mesh)),
                                  it->mesh->version(), std::uint64_t(it->subMesh)};
    mix(ids, sizeof ids);
    mix(&it->matrix, sizeof it->matrix);
  }
  const bool redraw = !staticValid_ || key != staticKey_;
  const size_t stillCount = size_t(firstMoving - items_.begin());
  if (!redraw) items_.erase(items_.begin(), firstMoving);  // only the moving ones get drawn
  const size_t movingFirst = redraw ? stillCount : 0;
  stats.prepareMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepStart).count();

  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  if (redraw || !dynamicRects_.empty() || movingFirst < items_.size()) {
    UploadInstances(items_);
    // Only the faces turned away from the light go into the map: half the
    // triangles, and lit faces cannot shadow themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    glViewport(0, 0, shadowSize_, shadowSize_);
    if (redraw) {
      glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawCasters(0, stillCount, stats);
      RestoreFromStatic(0, 0, shadowSize_, shadowSize_);
      dynamicRects_.clear();
      staticKey_ = key;
      staticValid_ = true;
      stats.staticShadowsRedrawn = true;
    } else {
      for (const TexelRect& r : dynamicRects_) RestoreFromStatic(r.x0, r.y0, r.x1, r.y1);
      dynamicRects_.clear();
    }
    if (movingFirst < items_.size()) {
      // Remember where the moving casters land, to wipe them next frame.
      TexelRect all{shadowSize_, shadowSize_, 0, 0};
      for (size_t i = movingFirst; i < items_.size(); ++i) {
        const Bounds b = TransformBounds(items_[i].mesh->bounds, items_[i].matrix);
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int c = 0; c < 8; ++c) {
          const Vector3 p = b.center + b.extents * Vector3((c & 1) ? 1 : -1, (c & 2) ? 1 : -1, (c & 4) ? 1 : -1);
          const Vector4 q = lightViewProj_ * Vector4(p, 1);
          for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
          }
        }
        const float s = float(shadowSize_) * 0.5f;
        TexelRect r{std::max(0, int(std::floor((lo[0] + 1) * s)) - 2), std::max(0, int(std::floor((lo[1] + 1) * s)) - 2),
                    std::min(shadowSize_, int(std::ceil((hi[0] + 1) * s)) + 2),
                    std::min(shadowSize_, int(std::ceil((hi[1] + 1) * s)) + 2)};
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        dynamicRects_.push_back(r);
        all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1), std::max(all.y1, r.y1)};
      }
      // Many small copies cost more than one that covers them all.
      if (dynamicRects_.size() > 8) dynamicRects_.assign(1, all);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      DrawCasters(movingFirst, items_.size(), stats);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glBindVertexArray(0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenW, screenH);
  shadowReady_ = true;
}

void GLRenderer::DrawSky(const Matrix4x4& viewProj, const Vector3& eye) {
  const auto& s = RenderSettings::Get();
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
  glUniform3f(skyEye_, eye.x, eye.y, eye.z);
  glUniform3f(skyTop_, s.skyTopColor.r, s.skyTopColor.g, s.skyTopColor.b);
  glUniform3f(skyHorizon_, s.skyHorizonColor.r, s.skyHorizonColor.g, s.skyHorizonColor.b);
  glUniform3f(skyBottom_, s.skyBottomColor.r, s.skyBottomColor.g, s.skyBottomColor.b);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

void GLRenderer::UseLitVariant(int v) {
  currentVariant_ = v;
  litProgram_ = litPrograms_[v];
  lu_ = litUniforms_[v];
  glUseProgram(litProgram_);
  if (variantPass_[v] == passId_) return;
  variantPass_[v] = passId_;
  const PassUniforms& p = pass_;
  glUniformMatrix4fv(lu_.viewProj, 1, GL_FALSE, glm::value_ptr(p.viewProj));
  glUniformMatrix4fv(lu_.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  glUniform3f(lu_.lightDir, p.lightDir.x, p.lightDir.y, p.lightDir.z);
  glUniform3f(lu_.lightColor, p.lightColor.x, p.lightColor.y, p.lightColor.z);
  glUniform3f(lu_.ambient, p.ambient.x, p.ambient.y, p.ambient.z);
  glUniform3f(lu_.cameraPos, p.eye.x, p.eye.y, p.eye.z);
  glUniform3f(lu_.fog, p.fog.x, p.fog.y, p.fog.z);
  glUniform3f(lu_.fogColor, p.fogColor.x, p.fogColor.y, p.fogColor.z);
  glUniform1f(lu_.shadowStrength, p.shadowStrength);
  glUniform1f(lu_.normalOffset, p.normalOffset);
  glUniform1i(lu_.mainTex, 0);
  glUniform1i(lu_.shadowMap, 1);
}

void GLRenderer::DrawCamera(World& world, Camera& camera, PixelRect rect, const std::vector<Renderer*>* only,
                            bool clear, bool useShadows, RenderStats& stats) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const auto& settings = RenderSettings::Get();
  glViewport(rect.x, rect.y, rect.width, rect.height);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const CameraClearFlags flags = clear ? camera.clearFlags : CameraClearFlags::Depth;
  if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor) {
    const Color c = flags == CameraClearFlags::Skybox ? settings.skyHorizonColor : camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (flags == CameraClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);

  const float aspect = float(rect.width) / float(rect.height);
  const Matrix4x4 view = camera.worldToCameraMatrix();
  const Matrix4x4 viewProj = camera.ProjectionFor(aspect) * view;
  const Vector3 eye = camera.transform()->position();
  const Vector3 forward = camera.transform()->forward();
  const auto prepStart = std::chrono::steady_clock::now();
  Collect(world, FrustumOf(viewProj), eye, forward, camera.cullingMask, only, false, items_, stats);
  if (useShadows && shadowReady_) {
    // What lies wholly outside the light box gets no shadow anyway: drawing it
    // without the shadow lookup is the same picture for less work per pixel.
    // (Grown by the normal offset the lookup applies.)
    const Frustum lightBox = FrustumOf(lightViewProj_);
    const Vector3 grow(shadowTexelWorld_ * 2);
    for (DrawItem& d : items_) {
      if (!d.receiveShadows) continue;
      Bounds b = TransformBounds(d.mesh->bounds, d.matrix);
      b.extents += grow;
      if (!lightBox.Intersects(b)) d.receiveShadows = false;
    }
  }

  const size_t opaqueCount = SortForDrawing(items_, [](const DrawItem& d) {
    return DrawSortKey{d.material->renderQueue(), std::uintptr_t(d.material), std::uintptr_t(d.mesh), d.subMesh,
                       d.receiveShadows, d.distance};
  });
  stats.prepareMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepStart).count();
  UploadInstances(items_);

  Light* light = Light::Main();
  const bool shadows = useShadows && shadowReady_;
  pass_.viewProj = viewProj;
  pass_.lightDir = light ? Vec3::Normalized(light->direction()) : Vector3(0, -1, 0);
  const Color lc = light ? light->color * light->intensity : Color::black();
  pass_.lightColor = {lc.r, lc.g, lc.b};
  pass_.ambient = {settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b};
  pass_.eye = eye;
  pass_.fog = {settings.fogStartDistance, settings.fogEndDistance, settings.fog ? 1.0f : 0.0f};
  pass_.fogColor = {settings.fogColor.r, settings.fogColor.g, settings.fogColor.b};
  pass_.shadowStrength = light ? light->shadowStrength : 0.0f;
  pass_.normalOffset = shadowTexelWorld_ * 1.5f;
  ++passId_;
  currentVariant_ = -1;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);

  const Material* current = nullptr;
  auto drawRange = [&](size_t i, size_t j) {
    const DrawItem& d = items_[i];
    const int variant = (d.material->mainTexture() ? 1 : 0) | (shadows && d.receiveShadows ? 2 : 0) |
                        (ResolveRenderState(*d.material).alphaCutoff >= 0 ? 4 : 0);
    if (variant != currentVariant_) {
      UseLitVariant(variant);
      current = nullptr;
    }
    if (d.material != current) {
      ApplyMaterialState(*d.material, false);
      current = d.material;
    }
    GpuMesh& gm = MeshFor(d.meshRef);
    BindInstances(gm, i);
    SubMesh sm = d.mesh->GetSubMesh(d.subMesh);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(sm.indexStart) * 4), GLsizei(j - i));
    ++stats.drawCalls;
    stats.instances += int(j - i);
  };
  for (size_t i = 0; i < opaqueCount;) {
    size_t j = i + 1;
    while (j < opaqueCount && items_[j].material == items_[i].material && items_[j].mesh == items_[i].mesh &&
           items_[j].subMesh == items_[i].subMesh && items_[j].receiveShadows == items_[i].receiveShadows) {
      ++j;
    }
    drawRange(i, j);
    i = j;
  }
  glBindVertexArray(0);

  // The sky fills what the opaque pass left at the far plane (cheaper than drawing it first).
  if (flags == CameraClearFlags::Skybox) {
    DrawSky(viewProj, eye);
    currentVariant_ = -1;
  }

  // Transparent renderers and particle systems together, far to near.
  std::vector<std::pair<float, const ParticleSystem*>> systems;
  for (ParticleSystem* ps : ParticleSystem::All()) {
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0 || ps->gameObject()->world() != &world) continue;
    if (!camera.cullingMask.Contains(ps->gameObject()->layer())) continue;
    if (only) continue;  // model views draw only the renderers they were given
    systems.push_back({glm::dot(ps->transform()->position() - eye, forward), ps});
  }
  std::sort(systems.begin(), systems.end(), [](auto& a, auto& b) { return a.first > b.first; });
  size_t ti = opaqueCount, si = 0;
  while (ti < items_.size() || si < systems.size()) {
    const bool takeSystem = si < systems.size() && (ti >= items_.size() || systems[si].first > items_[ti].distance);
    if (takeSystem) {
      size_t sj = si + 1;
      while (sj < systems.size() && (ti >= items_.size() || systems[sj].first > items_[ti].distance)) ++sj;
      std::vector<std::pair<float, const ParticleSystem*>> run(systems.begin() + long(si), systems.begin() + long(sj));
      DrawParticles(world, view, viewProj, eye, camera.cullingMask, run, stats);
      si = sj;
      current = nullptr;
      currentVariant_ = -1;
    } else {
      drawRange(ti, ti + 1);
      ++ti;
    }
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GLRenderer::DrawParticles(World&, const Matrix4x4& view, const Matrix4x4& viewProj, const Vector3& eye,
                               LayerMask, std::vector<std::pair<float, const ParticleSystem*>>& systems,
                               RenderStats& stats) {
  const Vector3 right{view[0][0], view[1][0], view[2][0]};
  const Vector3 up{view[0][1], view[1][1], view[2][1]};
  particleData_.clear();
  std::vector<std::pair<size_t, size_t>> ranges;
  for (auto& [d, ps] : systems) {
    const size_t start = particleData_.size() / 9;
    for (const Particle& p : ps->particles()) {
      const Vector3 c = ps->WorldPosition(p);
      const float h = p.size * 0.5f;
      const Vector3 corners[4] = {c + (-right - up) * h, c + (right - up) * h, c + (right + up) * h, c + (-right + up) * h};
      const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int k : {0, 1, 2, 0, 2, 3}) {
        particleData_.insert(particleData_.end(), {corners[k].x, corners[k].y, corners[k].z, p.color.r, p.color.g,
                                                   p.color.b, p.color.a, uvs[k].x, uvs[k].y});
      }
    }
    ranges.push_back({start, particleData_.size() / 9 - start});
    stats.particles += ps->particleCount();
  }
  if (particleData_.empty()) return;
  const auto& settings = RenderSettings::Get();
  for (int k = 1; k >= 0; --k) {
    const ParticleUniforms& u = partU_[k];
    glUseProgram(particlePrograms_[k]);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(u.eye, eye.x, eye.y, eye.z);
    glUniform3f(u.fog, settings.fogStartDistance, settings.fogEndDistance, settings.fog ? 1.0f : 0.0f);
    glUniform3f(u.fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glUniform1i(u.tex, 0);
  }
  int program = 0;
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleData_.size() * sizeof(float)), particleData_.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (size_t i = 0; i < systems.size(); ++i) {
    const ParticleSystem* ps = systems[i].second;
    if (ps->blend == ParticleBlend::Additive) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    auto tex = ps->material ? ps->material->mainTexture() : nullptr;
    const int want = tex ? 0 : 1;
    if (want != program) {
      program = want;
      glUseProgram(particlePrograms_[program]);
    }
    Color tint = ps->material ? ps->material->color() : Color::white();
    glUniform4f(partU_[program].tint, tint.r, tint.g, tint.b, tint.a);
    if (tex) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, TextureFor(tex));
    }
    glDrawArrays(GL_TRIANGLES, GLint(ranges[i].first), GLsizei(ranges[i].second));
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

}  // namespace vexo
