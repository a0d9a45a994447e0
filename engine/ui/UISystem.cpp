/*
 * Keeps the registered canvases, fits the root ones to the screen and turns their object trees
 * into a draw list or a list of hits. BuildDrawList and Raycast both go through
 * RootCanvasesInOrder, StateAbove and Walk, so they meet graphics in the same order and under the
 * same masks and groups; only the visitor they pass differs. UpdateLayout should run first, as
 * both read the scale factors and rectangles it sets.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

namespace vexo {

UISystem& UI() {
  World* w = World::Current();
  if (!w) throw std::logic_error("the UI needs a current world");
  return w->GetOrAddSystem<UISystem>();
}

void UISystem::SetScreenSize(int width, int height) { screen_ = Vector2(float(width), float(height)); }

void UISystem::RegisterCanvas(Canvas* c) {
  // A canvas listed twice would be laid out and drawn twice, so a repeated registration is
  // ignored.
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UISystem::UnregisterCanvas(Canvas* c) { std::erase(canvases_, c); }

std::vector<Canvas*> UISystem::RootCanvasesInOrder() const {
  std::vector<Canvas*> layers;
  for (Canvas* c : canvases_) {
    if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
    // A nested canvas that overrides sorting gets its own entry here and Walk stops when it
    // reaches it from above, so its graphics are met once.
    if (c->isRootCanvas() || c->overrideSorting) layers.push_back(c);
  }
  std::stable_sort(layers.begin(), layers.end(), [](Canvas* a, Canvas* b) {
    int oa = a->EffectiveSortingOrder(), ob = b->EffectiveSortingOrder();
    if (oa != ob) return oa < ob;
    // A nested layer at the same order draws over its root.
    bool ra = a->isRootCanvas(), rb = b->isRootCanvas();
    if (ra != rb) return ra;
    return a->creationOrder() < b->creationOrder();
  });
  return layers;
}

void UISystem::UpdateLayout() {
  if (screenSizeSource) {
    Vector2 s = screenSizeSource();
    // A source that reports zero on either axis leaves the last good size in place.
    if (s.x > 0 && s.y > 0) screen_ = s;
  }
  // Disabled root canvases are still scaled and sized here; only the layout rebuild at the end is
  // skipped for them.
  for (Canvas* c : canvases_) {
    if (!c->IsAlive() || !c->isRootCanvas()) continue;
    RectTransform* rt = c->rectTransform();
    if (!rt) continue;
    float scale = 1;
    if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scale = scaler->ComputeScale(screen_);
    if (scale <= 0) scale = 1;
    c->SetScaleFactor(scale);
    // A root canvas covers the screen: pivot in the middle, one canvas unit = `scale` pixels.
    if (rt->localScale() != Vector3(scale, scale, 1)) rt->SetLocalScale(Vector3(scale, scale, 1));
    // The size is in canvas units and the position in pixels: a 1280 x 720 screen at scale 2 gives
    // a 640 x 360 canvas centred on (640, 360), which scales back up to the whole screen.
    Vector2 size = screen_ / scale;
    if (rt->sizeDelta() != size || rt->anchorMin() != Vector2(0) || rt->anchorMax() != Vector2(0) ||
        rt->pivot() != Vector2(0.5f)) {
      rt->SetAnchors(Vector2(0), Vector2(0));
      rt->SetPivot(Vector2(0.5f));
      rt->SetSizeDelta(size);
    }
    if (rt->anchoredPosition() != screen_ * 0.5f) rt->SetAnchoredPosition(screen_ * 0.5f);
    // The rebuild comes last because the groups arrange children inside the rectangle set above.
    if (c->isActiveAndEnabled()) LayoutRebuilder::Rebuild(rt);
  }
}

namespace {

// What a graphic inherits from the objects above it; `clip` has meaning only while `clipped` is
// true.
struct WalkState {
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  UIRect clip;
};

// Starting state of a layer: groups and masks above its canvas (its own are met by the walk).
WalkState StateAbove(const Canvas* layer) {
  WalkState s;
  Transform* parent = layer->transform()->parent();
  if (parent) {
    GroupState g = GroupStateOf(parent->gameObject());
    s.alpha = g.alpha;
    s.blocks = g.blocksRaycasts;
  }
  for (Transform* p = parent; p; p = p->parent()) {
    Mask* m = p->gameObject()->GetComponent<Mask>();
    auto* rt = dynamic_cast<RectTransform*>(p);
    if (m && m->enabled() && rt) {
      UIRect r = rt->WorldRect();
      s.clip = s.clipped ? s.clip.Intersect(r) : r;
      s.clipped = true;
    }
  }
  return s;
}

// Visits a subtree parent first, then children in order, so later graphics lie in front. `state`
// is passed by value: what a group or mask changes reaches its own descendants but not its
// siblings.
template <typename Visit>
void Walk(GameObject* go, const Canvas* layer, WalkState state, Visit& visit) {
  if (!go->activeSelf()) return;
  RectTransform* rt = AsRectTransform(go->transform());
  if (!rt) return;  // only rect transforms take part in the UI
  const UINode& node = UINodeOf(*rt);
  Canvas* ownCanvas = node.canvas;
  if (ownCanvas && !ownCanvas->enabled()) return;  // a hidden canvas hides its subtree
  Graphic* graphic = node.graphic;
  Mask* mask = node.mask && node.mask->enabled() ? node.mask : nullptr;
  bool ignoreParents = false;
  float groupAlpha = 1;
  bool groupBlocks = true;
  if (CanvasGroup* cg = node.group; cg && cg->enabled()) {
    groupAlpha = cg->alpha;
    groupBlocks = cg->blocksRaycasts;
    ignoreParents = cg->ignoreParentGroups;
  }
  // Nested canvases that sort themselves are their own layers.
  if (ownCanvas && ownCanvas != layer && ownCanvas->overrideSorting) return;
  // With a parent alpha of 0.5 and a group alpha of 0.5 the subtree gets 0.25, or 0.5 when the
  // group ignores its parents. Clipping is inherited either way.
  if (ignoreParents) {
    state.alpha = groupAlpha;
    state.blocks = groupBlocks;
  } else {
    state.alpha *= groupAlpha;
    state.blocks = state.blocks && groupBlocks;
  }
  // The visit comes before the mask narrows the clip, so a mask's own graphic is cut only by the
  // masks above it. A hidden mask graphic is still visited, with the last argument true, and the
  // visitor decides what to do with it.
  if (graphic && graphic->enabled()) visit(*graphic, state, mask && !mask->showMaskGraphic);
  if (mask) {
    UIRect r = rt->WorldRect();
    state.clip = state.clipped ? state.clip.Intersect(r) : r;
    state.clipped = true;
  }
  for (Transform* child : go->transform()->children()) Walk(child->gameObject(), layer, state, visit);
}

}  // namespace

void UISystem::BuildDrawList(UIDrawList& out) {
  BeginUIPass();
  out.Clear();
  out.width = int(screen_.x);
  out.height = int(screen_.y);
  for (Canvas* layer : RootCanvasesInOrder()) {
    if (!layer->IsVisible()) continue;
    const float scale = layer->scaleFactor();
    WalkState start = StateAbove(layer);
    auto visit = [&](Graphic& g, const WalkState& st, bool hidden) {
      if (hidden || st.alpha <= 0) return;
      if (st.clipped && (st.clip.width <= 0 || st.clip.height <= 0)) return;
      // A custom draw takes a command of its own. The merge test below refuses to join it, so
      // graphics before and after it keep their place in the order.
      if (auto custom = g.CustomDraw()) {
        UIDrawCommand cmd;
        cmd.custom = std::move(custom);
        cmd.customRect = g.rectTransform() ? g.rectTransform()->WorldRect() : UIRect{};
        cmd.clipped = st.clipped;
        cmd.clip = st.clip;
        out.commands.push_back(std::move(cmd));
        return;
      }
      const UIMesh& mesh = g.GetMesh(scale);
      if (mesh.indices.empty()) return;
      const Matrix4x4 m = g.GeometryInWorldSpace() ? Matrix4x4(1) : g.transform()->localToWorldMatrix();
      const Color mul(g.tint.r, g.tint.g, g.tint.b, g.tint.a * st.alpha);
      const bool plain = mul == Color::white();
      std::uint8_t k[4];
      PackColor(mul, k);
      // Mesh indices count from the mesh's own first vertex: with 4 vertices already in the list,
      // index 2 becomes 6.
      auto base = std::uint32_t(out.vertices.size());
      for (const UIVertex& v : mesh.vertices) {
        UIVertex w = v;
        w.position = Vector2(m[0][0] * v.position.x + m[1][0] * v.position.y + m[3][0],
                             m[0][1] * v.position.x + m[1][1] * v.position.y + m[3][1]);
        if (!plain) {
          // Adding 127 rounds to the nearest step: 200 times 128 gives 25727 / 255 = 100, and a
          // factor of 255 leaves the byte unchanged.
          for (int i = 0; i < 4; ++i) w.rgba[i] = std::uint8_t((unsigned(w.rgba[i]) * k[i] + 127) / 255);
        }
        out.vertices.push_back(w);
      }
      const UITexture* tex = g.mainTexture();
      // Only the last command may be extended. Joining an earlier one with the same texture would
      // draw this graphic beneath those in between, and its indices would not be contiguous.
      bool merge = !out.commands.empty() && !out.commands.back().custom && out.commands.back().texture == tex &&
                   out.commands.back().clipped == st.clipped && (!st.clipped || out.commands.back().clip == st.clip);
      if (!merge) {
        UIDrawCommand cmd;
        cmd.texture = tex;
        cmd.firstIndex = std::uint32_t(out.indices.size());
        cmd.clipped = st.clipped;
        cmd.clip = st.clip;
        out.commands.push_back(cmd);
        // Commands hold a bare texture pointer; the shared pointer stored here, once per texture,
        // keeps it valid while the list lives.
        if (std::find_if(out.textures.begin(), out.textures.end(),
                         [tex](const std::shared_ptr<UITexture>& t) { return t.get() == tex; }) == out.textures.end()) {
          out.textures.push_back(g.mainTextureShared());
        }
      }
      for (std::uint32_t i : mesh.indices) out.indices.push_back(base + i);
      out.commands.back().indexCount += std::uint32_t(mesh.indices.size());
    };
    Walk(layer->gameObject(), layer, start, visit);
  }
}

void UISystem::Raycast(Vector2 point, std::vector<UIHit>& out, const Canvas* only) {
  BeginUIPass();
  out.clear();
  int depth = 0;
  for (Canvas* layer : RootCanvasesInOrder()) {
    if (!layer->IsVisible()) continue;
    // Layers nested under `only` count as part of it, even though they sort by themselves.
    if (only && layer != only && layer->rootCanvas() != only) continue;
    WalkState start = StateAbove(layer);
    const int order = layer->EffectiveSortingOrder();
    auto visit = [&](Graphic& g, const WalkState& st, bool) {
      // Counted before the tests, so depth is the position among all visited graphics, not just
      // the hits, and it runs on from layer to layer.
      ++depth;
      if (!g.raycastTarget || !st.blocks) return;
      if (st.clipped && !st.clip.Contains(point)) return;
      if (!g.Raycast(point)) return;
      out.push_back({&g, layer, order, depth});
    };
    Walk(layer->gameObject(), layer, start, visit);
  }
  // Front-most first: hits with order and depth (0, 3), (0, 5) and (2, 7) come out as 7, 5, 3.
  std::stable_sort(out.begin(), out.end(), [](const UIHit& a, const UIHit& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
}

}  // namespace vexo
