/*
 * Turns a UI element's state into a cached triangle mesh, and builds that mesh for sprites and
 * plain colours. GetMesh hands out the cache and calls PopulateMesh again when something the mesh
 * depends on has changed. The sprite code first fits the rect to the sprite's aspect if asked,
 * then emits a nine-slice grid, a single quad, a cropped quad or a radial fan. Texture choice and
 * texture coordinates come from separate functions that test the same condition, so they must
 * change together.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Font.h"

namespace vexo {

void Graphic::Reflect(FieldTable<Graphic>& t) {
  // The setter marks the geometry dirty because the colour is baked into the vertices;
  // raycastTarget doesn't affect them, so it is a plain field.
  t.Property<Color>("color", [](const Graphic& g) { return g.color; }, [](Graphic& g, Color c) { g.SetColor(c); });
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

// Rebuilds into the same mesh_ object, so a reference returned earlier shows the new geometry
// after a later rebuild. dirty_ is cleared after PopulateMesh, so a SetVerticesDirty made during
// the build has no effect.
const UIMesh& Graphic::GetMesh(float canvasScale) {
  RectTransform* rt = rectTransform();
  UIRect r = rt ? rt->rect() : UIRect{};
  if (dirty_ || NeedsRebuild() || !(r == builtRect_) || canvasScale != builtScale_) {
    mesh_.Clear();
    PopulateMesh(mesh_, r, canvasScale);
    builtRect_ = r;
    builtScale_ = canvasScale;
    dirty_ = false;
  }
  return mesh_;
}

bool Graphic::Raycast(Vector2 p) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsWorldPoint(p);
}

// ---------------------------------------------------------------------------

void Image::Reflect(FieldTable<Image>& t) {
  t.Base<Graphic>();
  t.Field("sprite", &Image::sprite)
      .Field("type", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillCenter", &Image::fillCenter);
}

const UITexture* Image::mainTexture() const {
  // This fallback must agree with UVOf, which points at the solid texel of this same atlas when
  // the sprite or its texture is missing.
  return sprite && sprite->texture ? sprite->texture.get() : Font::SolidTexture().get();
}
std::shared_ptr<UITexture> Image::mainTextureShared() const {
  return sprite && sprite->texture ? sprite->texture : Font::SolidTexture();
}

Vector2 Image::PreferredSize() const {
  if (!sprite) return {0, 0};
  // Sprite pixels become UI units: a 200 x 100 pixel rect at 2 pixels per unit prefers 100 x 50.
  return sprite->rect.size() / sprite->pixelsPerUnit;
}

void Image::SetNativeSize() {
  if (!sprite) return;
  if (RectTransform* rt = rectTransform()) {
    rt->SetAnchors(Vector2(0.5f), Vector2(0.5f));
    rt->SetSizeDelta(PreferredSize());
  }
}

namespace {

struct UVRect {
  Vector2 lo{0, 0}, hi{1, 1};
  Vector2 At(Vector2 f) const { return lo + (hi - lo) * f; }
};

UVRect UVOf(const Sprite* s) {
  // Both corners are the same texel, so any position in the quad samples solid white.
  if (!s || !s->texture) return {Font::kSolidUV, Font::kSolidUV};
  Vector2 ts(float(s->texture->width()), float(s->texture->height()));
  return {s->rect.min() / ts, s->rect.max() / ts};
}

// Point where the ray from the rect centre at `angle` leaves the rect.
Vector2 EdgePoint(const UIRect& r, float angle) {
  Vector2 c = r.center();
  Vector2 d(std::cos(angle), std::sin(angle));
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // Distance along the ray to the vertical sides, then to the horizontal ones; the nearer wins.
  // For a 100 x 50 rect at 45 degrees these are about 70.7 and 35.4, giving the point (25, 25)
  // from the centre. A ray parallel to a side gets a huge distance instead of a division by zero.
  float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
  float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}

}  // namespace

void Image::PopulateMesh(UIMesh& mesh, const UIRect& rectIn, float) {
  UIRect r = rectIn;
  const Color c = color;
  UVRect uv = UVOf(sprite.get());
  if (preserveAspect && sprite && sprite->rect.height > 0 && r.height > 0) {
    float sa = sprite->rect.width / sprite->rect.height, ra = r.width / r.height;
    // A sprite wider than the rect keeps the width and is centred vertically: 200 x 100 in a 100 x
    // 100 rect gives h = 50 and moves y up by 25.
    if (sa > ra) {
      float h = r.width / sa;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    } else {
      float w = r.height * sa;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    }
  }
  // Captures r by reference after the aspect fit, so 0 to 1 spans the fitted rect; the minimum
  // size avoids dividing by zero.
  auto toUV = [&](Vector2 p) { return uv.At((p - r.min()) / glm::max(r.size(), Vector2(1e-6f))); };

  if (type == ImageType::Sliced && sprite && sprite->border != Vector4(0)) {
    Vector4 b = sprite->border / sprite->pixelsPerUnit;  // left, bottom, right, top
    // Borders shrink together when the rect is smaller than both of them.
    float sx = (b.x + b.z) > r.width && (b.x + b.z) > 0 ? r.width / (b.x + b.z) : 1;
    float sy = (b.y + b.w) > r.height && (b.y + b.w) > 0 ? r.height / (b.y + b.w) : 1;
    float xs[4] = {r.xMin(), r.xMin() + b.x * sx, r.xMax() - b.z * sx, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + b.y * sy, r.yMax() - b.w * sy, r.yMax()};
    Vector2 ts(float(sprite->texture->width()), float(sprite->texture->height()));
    Vector4 bp = sprite->border;
    // Texture cuts use the border in sprite pixels, unscaled, so a shrunken border still shows its
    // whole slice.
    float us[4] = {sprite->rect.xMin() / ts.x, (sprite->rect.xMin() + bp.x) / ts.x, (sprite->rect.xMax() - bp.z) / ts.x,
                   sprite->rect.xMax() / ts.x};
    float vs[4] = {sprite->rect.yMin() / ts.y, (sprite->rect.yMin() + bp.y) / ts.y, (sprite->rect.yMax() - bp.w) / ts.y,
                   sprite->rect.yMax() / ts.y};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        if (i == 1 && j == 1 && !fillCenter) continue;
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        mesh.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
      }
    }
    return;
  }

  if (type != ImageType::Filled || fillAmount >= 1) {
    if (type == ImageType::Filled && fillAmount <= 0) return;
    mesh.AddQuad(r.min(), r.max(), uv.lo, uv.hi, c);
    return;
  }
  // fillAmount is a public, reflected field that can bypass SetFillAmount, so it is clamped again.
  float f = Mathf::Clamp01(fillAmount);
  if (f <= 0) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    Vector2 lo = r.min(), hi = r.max();
    float len = (hi[axis] - lo[axis]) * f;
    if (fillOrigin == 1) {
      lo[axis] = hi[axis] - len;
    } else {
      hi[axis] = lo[axis] + len;
    }
    // Taking the coordinates from the cut corners crops the sprite instead of squeezing it.
    mesh.AddQuad(lo, hi, toUV(lo), toUV(hi), c);
    return;
  }
  // Radial 360: a fan from the centre over the swept part of the rect's edge.
  const float startAngles[4] = {-Mathf::PI / 2, 0, Mathf::PI / 2, Mathf::PI};  // bottom, right, top, left
  float start = startAngles[std::clamp(fillOrigin, 0, 3)];
  float dir = fillClockwise ? -1.0f : 1.0f;  // y up: clockwise is a falling angle
  float sweep = f * 2 * Mathf::PI;
  // Angles travelled from the start in the fill direction, from 0 to the full sweep.
  std::vector<float> progress{0, sweep};
  Vector2 ctr = r.center();
  Vector2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
  for (Vector2 k : corners) {
    float a = std::atan2(k.y - ctr.y, k.x - ctr.x);
    // Adding two full turns keeps the fmod argument positive. On a square filled a quarter
    // clockwise from the bottom, the bottom-left corner lands at p = PI/4, inside the sweep of
    // PI/2, and becomes a fan point; without it the fan would cut straight across the corner.
    float p = std::fmod((a - start) * dir + 4 * Mathf::PI, 2 * Mathf::PI);
    if (p > 0 && p < sweep) progress.push_back(p);
  }
  // Neighbouring entries become triangle edges, so they must be in sweep order.
  std::sort(progress.begin(), progress.end());
  auto base = std::uint32_t(mesh.vertices.size());
  mesh.AddVertex(ctr, toUV(ctr), c);
  for (float p : progress) {
    Vector2 e = EdgePoint(r, start + dir * p);
    mesh.AddVertex(e, toUV(e), c);
  }
  // Edge points start at base + 1; three of them give two triangles.
  for (std::uint32_t i = 1; i + 1 < std::uint32_t(progress.size()) + 1; ++i) {
    mesh.AddTriangle(base, base + i, base + i + 1);
  }
}

}  // namespace vexo
