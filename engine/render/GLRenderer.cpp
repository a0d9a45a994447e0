/*
 * Turns a world into GL draw calls, one shadow map per frame and then one pass per camera.
 * PrepareFrame has to come before the frame's DrawCamera calls, which read the shadow texture and
 * light matrix it leaves in shadows_; they in turn gather the height range that the next frame's
 * shadow map uses. Inside DrawCamera the item list is collected, trimmed of needless shadow
 * lookups, sorted and uploaded. From then on an index into items_ doubles as an instance index, so
 * the list must not change until the last draw.
 */
#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <chrono>

#include "engine/render/DrawOrder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"

namespace vexo {

GLRenderer::GLRenderer() = default;

GLRenderer::~GLRenderer() = default;

void GLRenderer::Sweep() { gpu_.Sweep(); }

void GLRenderer::ResetState(int w, int h) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  // LEQUAL lets a fragment at exactly the stored depth pass, so geometry on the far plane still
  // shows against a depth buffer cleared to 1.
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

void GLRenderer::PrepareFrame(World& world, Camera* view, int screenW, int screenH, RenderStats& stats) {
  ++frame_;
  if (frame_ % 120 == 0) Sweep();
  // Shadows are rendered before any camera has collected its items, so they work from the heights
  // of the previous frame. When nothing was gathered, the older range stays in use instead of an
  // empty one.
  if (!frameHeights_.empty()) sceneHeights_ = frameHeights_;
  frameHeights_ = HeightRange{};
  shadows_.Render(world, view, screenW, screenH, sceneHeights_, frame_, defaultMaterial_, gpu_, instances_, stats);
}

void GLRenderer::DrawCamera(World& world, Camera& camera, PixelRect rect, const std::vector<Renderer*>* only,
                            bool clear, bool useShadows, RenderStats& stats) {
  // An empty rectangle has nothing to draw, and a zero height would break the aspect division
  // below.
  if (rect.width <= 0 || rect.height <= 0) return;
  const auto& settings = RenderSettings::Get();
  glViewport(rect.x, rect.y, rect.width, rect.height);
  // glClear ignores the viewport but obeys the scissor box, so this confines the clear to the
  // camera's own rectangle.
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glEnable(GL_SCISSOR_TEST);
  // glClear also obeys the write masks; with depth writes still off from a blended material, the
  // depth clear would do nothing.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // With `clear` false the flags become Depth, which keeps the colours already there and also
  // skips the sky further down.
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
  DrawQuery query;
  query.frustum = Frustum::Of(viewProj);
  query.eye = eye;
  query.forward = forward;
  query.mask = camera.cullingMask;
  query.only = only;
  CollectDrawItems(world, query, defaultMaterial_, items_, stats, &frameHeights_);
  const bool shadows = useShadows && shadows_.ready();
  if (shadows) {
    // What lies wholly outside the light box gets no shadow anyway: drawing it
    // without the shadow lookup is the same picture for less work per pixel.
    // (Grown by the normal offset the lookup applies.)
    const Frustum lightBox = Frustum::Of(shadows_.lightViewProj());
    // Two texels are more than the 1.5 passed as normalOffset below: with a texel of 0.1 the
    // bounds grow by 0.2 while the lookup shifts by 0.15.
    const Vector3 grow(shadows_.texelWorld() * 2);
    for (DrawItem& d : items_) {
      if (!d.receiveShadows) continue;
      Bounds b = TransformBounds(d.mesh->bounds, d.matrix);
      b.extents += grow;
      if (!lightBox.Intersects(b)) d.receiveShadows = false;
    }
  }

  // Opaque items end up in front, and the returned count is where the transparent ones begin. The
  // shadow flag is part of the key, so it has to be final before this sort.
  const size_t opaqueCount = SortForDrawing(items_, [](const DrawItem& d) {
    return DrawSortKey{d.material->renderQueue(), std::uintptr_t(d.material), std::uintptr_t(d.mesh), d.subMesh,
                       d.receiveShadows, d.distance};
  });
  stats.prepareMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepStart).count();
  // Must follow the sort, since drawRange addresses instances by their position in items_.
  instances_.Upload(items_);

  Light* light = Light::Main();
  LitShader::PassUniforms pass;
  pass.viewProj = viewProj;
  pass.lightViewProj = shadows_.lightViewProj();
  pass.lightDir = light ? Vec3::Normalized(light->direction()) : Vector3(0, -1, 0);
  const Color lc = light ? light->color * light->intensity : Color::black();
  pass.lightColor = {lc.r, lc.g, lc.b};
  pass.ambient = {settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b};
  pass.eye = eye;
  pass.fog = {settings.fogStartDistance, settings.fogEndDistance, settings.fog ? 1.0f : 0.0f};
  pass.fogColor = {settings.fogColor.r, settings.fogColor.g, settings.fogColor.b};
  pass.shadowStrength = light ? light->shadowStrength : 0.0f;
  pass.normalOffset = shadows_.texelWorld() * 1.5f;
  lit_.BeginPass(pass);
  // Unit 1 is the one LitShader assigns to its shadow sampler; material textures go to unit 0.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows_.texture());

  const Material* current = nullptr;
  // Draws items i up to but not including j as one instanced call. Material, mesh, submesh and
  // shadow flag are read from item i alone, so the whole range must share them.
  auto drawRange = [&](size_t i, size_t j) {
    const DrawItem& d = items_[i];
    const int variant = (d.material->mainTexture() ? LitShader::kTextured : 0) |
                        (shadows && d.receiveShadows ? LitShader::kShadowed : 0) |
                        (ResolveRenderState(*d.material).alphaCutoff >= 0 ? LitShader::kAlphaTested : 0);
    if (variant != lit_.currentVariant()) {
      lit_.UseVariant(variant);
      // Uniforms belong to a program, so after a switch even the same material has to be applied
      // again.
      current = nullptr;
    }
    if (d.material != current) {
      lit_.ApplyMaterial(*d.material, gpu_);
      current = d.material;
    }
    GpuMesh& gm = gpu_.MeshFor(d.meshRef);
    instances_.Bind(gm.vao, i);
    SubMesh sm = d.mesh->GetSubMesh(d.subMesh);
    // Indices are 32-bit, hence the factor 4: a submesh starting at index 36 begins at byte 144.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(sm.indexStart) * 4), GLsizei(j - i));
    ++stats.drawCalls;
    stats.instances += int(j - i);
  };
  // Neighbours that differ only in their instance data are merged: items A A A B give the ranges
  // 0-3 and 3-4, which is two draw calls for four instances.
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
    sky_.Draw(viewProj, eye);
    // Resets the current variant to -1, so the next drawRange selects its program again and,
    // through that, reapplies its material.
    lit_.Unbind();
  }

  // Transparent renderers and particle systems together, far to near.
  std::vector<std::pair<float, const ParticleSystem*>> systems;
  for (ParticleSystem* ps : ParticleSystem::All()) {
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0 || ps->gameObject()->world() != &world) continue;
    if (!camera.cullingMask.Contains(ps->gameObject()->layer())) continue;
    if (only) continue;  // model views draw only the renderers they were given
    // Depth is measured along the view direction, not as a straight-line distance to the eye.
    systems.push_back({glm::dot(ps->transform()->position() - eye, forward), ps});
  }
  std::sort(systems.begin(), systems.end(), [](auto& a, auto& b) { return a.first > b.first; });
  size_t ti = opaqueCount, si = 0;
  while (ti < items_.size() || si < systems.size()) {
    // Merges two lists that both run far to near. With items at 12 and 5 and systems at 20, 15 and
    // 8, the order is systems 20 and 15 in one run, item 12, system 8, item 5. On equal depth the
    // item goes first.
    const bool takeSystem = si < systems.size() && (ti >= items_.size() || systems[si].first > items_[ti].distance);
    if (takeSystem) {
      size_t sj = si + 1;
      while (sj < systems.size() && (ti >= items_.size() || systems[sj].first > items_[ti].distance)) ++sj;
      std::vector<std::pair<float, const ParticleSystem*>> run(systems.begin() + long(si), systems.begin() + long(sj));
      particles_.Draw(view, viewProj, eye, run, gpu_, stats);
      si = sj;
      current = nullptr;
      lit_.Unbind();
    } else {
      // One item per call, because merging could break the depth order that blending relies on.
      drawRange(ti, ti + 1);
      ++ti;
    }
  }
  glBindVertexArray(0);
  // The last material may have left blending on, depth writes off or culling off; put these back
  // for whatever draws next.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

}  // namespace vexo
