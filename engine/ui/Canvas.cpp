/*
 * Answers questions about canvases and groups by walking up the transform parents on each call, so
 * the results follow any reparenting. Root, sorting order, visibility and group state are all
 * found this way. A nested canvas reads its scale from its topmost canvas, so a scale set on the
 * nested one has no effect. Canvases join the world's UISystem when enabled and leave it when
 * disabled.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/UISystem.h"

namespace vexo {

namespace {
std::uint64_t nextCanvasOrder = 1;
}

void Canvas::Reflect(FieldTable<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("pixelPerfect", &Canvas::pixelPerfect);
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent()) {
    if (p->gameObject()->GetComponent<Canvas>()) return false;
  }
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* p = transform()->parent(); p; p = p->parent()) {
    // Keeps overwriting, so the topmost canvas wins, not the nearest.
    if (Canvas* c = p->gameObject()->GetComponent<Canvas>()) root = c;
  }
  return root;
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  return root->scaleFactor_;
}

// Climbs to the nearest canvas that overrides sorting or is a root. Under a root with order 5, a
// nested canvas with order 2 yields 5, or 2 once overrideSorting is set.
int Canvas::EffectiveSortingOrder() const {
  for (const Canvas* c = this; c;) {
    if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
    Transform* p = c->transform()->parent();
    const Canvas* up = nullptr;
    for (; p && !up; p = p->parent()) up = p->gameObject()->GetComponent<Canvas>();
    c = up;
  }
  return 0;
}

bool Canvas::IsVisible() const {
  if (!isActiveAndEnabled()) return false;
  for (Transform* p = transform()->parent(); p; p = p->parent()) {
    for (Canvas* c : p->gameObject()->GetComponents<Canvas>()) {
      if (!c->enabled()) return false;
    }
  }
  return true;
}

void Canvas::Awake() {
  // Zero means not numbered yet, so a second Awake keeps the first number.
  if (!order_) order_ = nextCanvasOrder++;
}
void Canvas::OnEnable() {
  if (World* w = gameObject()->world()) w->GetOrAddSystem<UISystem>().RegisterCanvas(this);
}
void Canvas::OnDisable() {
  if (World* w = gameObject()->world()) {
    // GetSystem, unlike the call in OnEnable, does not create a UISystem just to leave it.
    if (auto* ui = w->GetSystem<UISystem>()) ui->UnregisterCanvas(this);
  }
}

void CanvasScaler::Reflect(FieldTable<CanvasScaler>& t) {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ComputeScale(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blend in log space so that matching halfway between a wide and a tall screen is symmetric.
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  // At twice the reference width and half its height, w = 1 and h = -1; a match of 0.5 gives 2^0 =
  // 1, where averaging the plain ratios would give 1.25.
  return std::pow(2.0f, Mathf::Lerp(w, h, Mathf::Clamp01(matchWidthOrHeight)));
}

void CanvasGroup::Reflect(FieldTable<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

GroupState GroupStateOf(const GameObject* go) {
  GroupState s;
  for (Transform* t = go->transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Tested after the inner loop, so the other groups on the same object still count.
    if (stop) break;
  }
  return s;
}

void Mask::Reflect(FieldTable<Mask>& t) { t.Field("showMaskGraphic", &Mask::showMaskGraphic); }

}  // namespace vexo
