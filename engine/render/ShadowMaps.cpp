#include "engine/render/ShadowMaps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/GLUtil.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderSources.h"

namespace vexo {

ShadowMaps::ShadowMaps() {
  depthProgram_ = GL::BuildProgram(shaders::kDepthVert, shaders::kDepthFrag, "shadow");
  depthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
}

ShadowMaps::~ShadowMaps() {
  for (GLuint t : {shadowTex_, staticTex_}) {
    if (t) glDeleteTextures(1, &t);
  }
  for (GLuint f : {shadowFbo_, staticFbo_}) {
    if (f) glDeleteFramebuffers(1, &f);
  }
  glDeleteProgram(depthProgram_);
}

bool ShadowMaps::MakeDepthTarget(GLuint& fbo, GLuint& tex, int size) {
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

void ShadowMaps::DrawCasters(size_t first, size_t last, GpuResources& gpu, InstanceBuffer& instances,
                             RenderStats& stats) {
  for (size_t i = first; i < last;) {
    size_t j = i + 1;
    while (j < last && items_[j].mesh == items_[i].mesh && items_[j].subMesh == items_[i].subMesh) ++j;
    GpuMesh& gm = gpu.MeshFor(items_[i].meshRef);
    instances.Bind(gm.vao, i);
    SubMesh sm = items_[i].mesh->GetSubMesh(items_[i].subMesh);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(sm.indexStart) * 4), GLsizei(j - i));
    ++stats.drawCalls;
    i = j;
  }
  stats.shadowCastersDrawn += int(last - first);
}

void ShadowMaps::RestoreFromStatic(int x0, int y0, int x1, int y1) {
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

Matrix4x4 ShadowMaps::FitLightBox(Camera& view, int screenW, int screenH, const HeightRange& scene,
                                  const Vector3& dir) {
  const auto& settings = RenderSettings::Get();
  // The part of the view within the shadow distance, in the light's frame.
  const float aspect = float(std::max(1, screenW) * std::max(0.01f, view.rect.width)) /
                       float(std::max(1, screenH) * std::max(0.01f, view.rect.height));
  const float farD = std::min(view.farClipPlane, settings.shadowDistance);
  const Matrix4x4 invVP = glm::inverse(
      (view.orthographic ? glm::orthoLH_NO(-view.orthographicSize * aspect, view.orthographicSize * aspect,
                                           -view.orthographicSize, view.orthographicSize, view.nearClipPlane, farD)
                         : glm::perspectiveLH_NO(glm::radians(view.fieldOfView), aspect, view.nearClipPlane, farD)) *
      view.worldToCameraMatrix());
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
  const float yLo = scene.min - 0.5f, yHi = scene.max + 0.5f;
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
  return lightView;
}

void ShadowMaps::Render(World& world, Camera* view, int screenW, int screenH, const HeightRange& scene, int frame,
                        const Material& fallback, GpuResources& gpu, InstanceBuffer& instances, RenderStats& stats) {
  ready_ = false;
  Light* light = Light::Main();
  if (!view || !light || light->shadows == LightShadows::None || light->shadowStrength <= 0) return;
  const auto& settings = RenderSettings::Get();
  // The cached box is about a third wider than a tight fit around the view,
  // so the map is too: its texels stay as fine as a tight fit's would be.
  const int size = std::clamp(settings.shadowResolution * 3 / 2 / 16 * 16, 256, 4096);
  if (size_ != size) {
    staticValid_ = false;
    dynamicRects_.clear();
    size_ = 0;
    if (!MakeDepthTarget(shadowFbo_, shadowTex_, size) || !MakeDepthTarget(staticFbo_, staticTex_, size)) return;
    size_ = size;
    const int version = epoxy_gl_version();
    copyImage_ = GL::IsES() ? version >= 32 : (version >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image"));
  }

  const auto prepStart = std::chrono::steady_clock::now();
  const Vector3 dir = Vec3::Normalized(light->direction());
  const Matrix4x4 lightView = FitLightBox(*view, screenW, screenH, scene, dir);
  texelWorld_ = box_.extent / float(size_);
  const Vector3 centre = Vector3(glm::inverse(lightView) * Vector4(box_.x0 + box_.extent * 0.5f,
                                                                   box_.y0 + box_.extent * 0.5f, box_.zNear, 1));

  // Every caster inside the box stretched towards the light.
  DrawQuery casters;
  casters.frustum = Frustum::Of(lightViewProj_);
  casters.eye = centre;
  casters.forward = dir;
  casters.shadowCastersOnly = true;
  CollectDrawItems(world, casters, fallback, items_, stats, nullptr);
  stats.shadowCasters += int(items_.size());
  // Casters that have kept still for a few frames go into the cached map;
  // the rest are drawn over a copy of it every frame.
  constexpr int kStillFrames = 8;
  for (const DrawItem& d : items_) {
    Renderer* r = d.renderer;
    const std::uint32_t version = r->transform()->version();
    if (version != r->shadowSeenVersion_) {
      r->shadowSeenVersion_ = version;
      r->shadowMovedFrame_ = frame;
    }
  }
  const auto firstMoving = std::stable_partition(
      items_.begin(), items_.end(), [&](const DrawItem& d) { return frame - d.renderer->shadowMovedFrame_ >= kStillFrames; });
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
  mix(&size_, sizeof size_);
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
    instances.Upload(items_);
    // Only the faces turned away from the light go into the map: half the
    // triangles, and lit faces cannot shadow themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    glViewport(0, 0, size_, size_);
    if (redraw) {
      glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawCasters(0, stillCount, gpu, instances, stats);
      RestoreFromStatic(0, 0, size_, size_);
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
      TexelRect all{size_, size_, 0, 0};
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
        const float s = float(size_) * 0.5f;
        TexelRect r{std::max(0, int(std::floor((lo[0] + 1) * s)) - 2), std::max(0, int(std::floor((lo[1] + 1) * s)) - 2),
                    std::min(size_, int(std::ceil((hi[0] + 1) * s)) + 2),
                    std::min(size_, int(std::ceil((hi[1] + 1) * s)) + 2)};
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        dynamicRects_.push_back(r);
        all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1), std::max(all.y1, r.y1)};
      }
      // Many small copies cost more than one that covers them all.
      if (dynamicRects_.size() > 8) dynamicRects_.assign(1, all);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      DrawCasters(movingFirst, items_.size(), gpu, instances, stats);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glBindVertexArray(0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenW, screenH);
  ready_ = true;
}

}  // namespace vexo
