#pragma once
// A transform laid out as a rectangle inside its parent's rectangle:
// anchors (fractions of the parent rect), a pivot (fraction of its own rect),
// the anchored position (pivot offset from the anchor reference point) and the
// size delta (size beyond the anchors' span). The local position is kept in
// step with the anchored position, so moving the transform directly (a tween
// on the local x) moves the anchored position too.
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace vexo {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class Image;
class LayoutElement;
class LayoutGroup;
class Mask;
class Text;

struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  static UIRect MinMax(Vector2 a, Vector2 b) { return {a.x, a.y, b.x - a.x, b.y - a.y}; }
  UIRect Intersect(const UIRect& o) const;
  bool operator==(const UIRect&) const = default;
};

// The UI components of one object, found once and kept until the object's
// component list changes (the per-frame walks would otherwise search it).
struct UINode {
  std::uintptr_t signature = 0;
  std::uint32_t checkedInPass = 0;  // the component list was checked during this pass
  std::uint32_t propsPass[2] = {0, 0};
  float props[2][3] = {};  // layout min, preferred, flexible per axis, valid in propsPass
  Canvas* canvas = nullptr;
  Graphic* graphic = nullptr;
  CanvasGroup* group = nullptr;
  Mask* mask = nullptr;
  LayoutGroup* layoutGroup = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutElement* layoutElement = nullptr;
  Text* text = nullptr;
  Image* image = nullptr;
};

class RectTransform : public Transform {
 public:
  static void Reflect(FieldTable<RectTransform>& table);

  enum class Edge { Left, Right, Top, Bottom };
  enum class Axis { Horizontal, Vertical };

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 offsetMin() const { return anchoredPosition_ - Vector2(sizeDelta_.x * pivot_.x, sizeDelta_.y * pivot_.y); }
  Vector2 offsetMax() const {
    return anchoredPosition_ + Vector2(sizeDelta_.x * (1 - pivot_.x), sizeDelta_.y * (1 - pivot_.y));
  }

  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Fills the parent: anchors 0..1, zero offsets.
  void Stretch();
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one parent edge at `inset` from it with the given size (layout groups use it).
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The rectangle in local space (origin at the pivot).
  UIRect rect() const;
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 corners[4]) const;
  // Axis-aligned bounds of the world corners (screen pixels on an overlay canvas).
  UIRect WorldRect() const;
  // True when the world point (screen pixel, y up) falls inside the rectangle.
  bool ContainsWorldPoint(Vector2 point) const;
  // The parent's rect, or an empty rect at the origin when the parent is not a RectTransform.
  UIRect ParentRect() const;

  // Layout bookkeeping: grows whenever the rect's size or place changes.
  std::uint32_t layoutVersion() const { return layoutVersion_; }

  void OnTransformChanged() override;

  // The rect of the parent when it is a RectTransform, else null.
  RectTransform* parentRect() const;
  UINode& uiNode() const { return node_; }

 private:
  UIRect ComputeRect() const;
  // Recomputes the cached rect; true when it changed.
  bool RefreshRect();
  Vector2 AnchorReference(const UIRect& parentRect) const;
  // Writes the local position from the anchored position, then refreshes children.
  void Apply();
  void ApplyChildren();
  void Changed(const UIRect& before);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};

  Vector3 written_{0};  // local position last written by Apply
  const Transform* lastParent_ = nullptr;
  UIRect rect_;
  mutable RectTransform* parentRT_ = nullptr;
  mutable const Transform* parentRTFor_ = nullptr;
  mutable UINode node_;
  bool applying_ = false;
  bool initialised_ = false;
  std::uint32_t layoutVersion_ = 1;
};

// The UI components of the object of `rt` (cached; see UINode). Within one
// pass (BeginUIPass) each object's component list is checked once.
UINode& UINodeOf(const RectTransform& rt);
// Starts a walk over the UI (layout, draw, raycast); returns its number.
std::uint32_t BeginUIPass();
// `t` as a RectTransform, or null (cheaper than a dynamic_cast).
RectTransform* AsRectTransform(Transform* t);

}  // namespace vexo
