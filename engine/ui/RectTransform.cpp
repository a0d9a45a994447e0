/*
 * Keeps the rect, the anchored position and the transform's local position in step in both
 * directions. The setters remember the old rect, change their fields and end in Changed, which
 * runs Apply and, if the rect differs, ApplyChildren. In the other direction, OnTransformChanged
 * compares the local position with written_ and turns an outside move into a new anchored
 * position. applying_ keeps Apply's own write from being taken for such a move.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/scene/Reflect.h"

namespace vexo {

// Rects that do not meet give a size of 0 rather than a negative one: 0..10 and 20..30 give x 20,
// width 0.
UIRect UIRect::Intersect(const UIRect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RectTransform::Reflect(FieldTable<RectTransform>& t) {
  t.Base<Transform>();
  // The properties write through the setters, not the fields, so a reflected change also updates
  // the rect, position and children.
  t.Property<Vector2>("anchorMin", [](const RectTransform& r) { return r.anchorMin_; },
                      [](RectTransform& r, Vector2 v) { r.SetAnchorMin(v); });
  t.Property<Vector2>("anchorMax", [](const RectTransform& r) { return r.anchorMax_; },
                      [](RectTransform& r, Vector2 v) { r.SetAnchorMax(v); });
  t.Property<Vector2>("pivot", [](const RectTransform& r) { return r.pivot_; },
                      [](RectTransform& r, Vector2 v) { r.SetPivot(v); });
  t.Property<Vector2>("anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition_; },
                      [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); });
  t.Property<Vector2>("sizeDelta", [](const RectTransform& r) { return r.sizeDelta_; },
                      [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); });
}

RectTransform* RectTransform::parentRect() const {
  // The cast is repeated only when the parent pointer has changed. Without a parent the branch
  // always runs and leaves null.
  if (parentRTFor_ != parent() || !parent()) {
    parentRT_ = dynamic_cast<RectTransform*>(parent());
    parentRTFor_ = parent();
  }
  return parentRT_;
}

UIRect RectTransform::ParentRect() const {
  if (RectTransform* p = parentRect()) return p->rect();
  return {};
}

// Until the first Apply the cached rect is still empty, so it is worked out from the fields.
UIRect RectTransform::rect() const { return initialised_ ? rect_ : ComputeRect(); }

bool RectTransform::RefreshRect() {
  UIRect r = ComputeRect();
  bool changed = !(r == rect_);
  rect_ = r;
  return changed;
}

UIRect RectTransform::ComputeRect() const {
  UIRect pr = ParentRect();
  Vector2 size(pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
               pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y);
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point in the parent's space that anchored position (0, 0) stands for: the pivot's fraction
// of the way between the anchors.
Vector2 RectTransform::AnchorReference(const UIRect& pr) const {
  Vector2 a(Mathf::Lerp(anchorMin_.x, anchorMax_.x, pivot_.x), Mathf::Lerp(anchorMin_.y, anchorMax_.y, pivot_.y));
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

void RectTransform::Apply() {
  initialised_ = true;
  RefreshRect();
  Vector2 ref = AnchorReference(ParentRect());
  Vector3 lp = localPosition();
  Vector3 next(ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z);
  // Recorded even when the position is already right, so that the next OnTransformChanged finds
  // neither a move nor a new parent.
  written_ = next;
  lastParent_ = parent();
  if (next != lp) {
    applying_ = true;
    SetLocalPosition(next);
    applying_ = false;
  }
  ++layoutVersion_;
}

void RectTransform::ApplyChildren() {
  for (Transform* c : children()) {
    if (auto* rc = dynamic_cast<RectTransform*>(c)) {
      rc->Apply();
      rc->ApplyChildren();
    }
  }
}

// Children depend on this rect's shape about its pivot, not on where it stands, so a plain move
// leaves them alone. The old rect must be taken before any field is changed.
void RectTransform::Changed(const UIRect& before) {
  Apply();
  if (!(rect() == before)) ApplyChildren();
}

void RectTransform::OnTransformChanged() {
  if (applying_) return;
  if (!initialised_) {
    // First placement (a transform just replaced by this one, or a first
    // parent): like a new rect, it sits at anchored position (0, 0).
    Apply();
    ApplyChildren();
    return;
  }
  Vector3 lp = localPosition();
  if (lp != written_) {
    // Moved from outside (a tween on the local position, or a reparent that kept
    // the world position): the anchored position follows.
    bool reparented = parent() != lastParent_;
    // Under a new parent the size may differ, so the rect is refreshed before the anchored
    // position is worked out. That step is the reverse of Apply and leaves the local position
    // where the outside move put it.
    bool resized = RefreshRect();
    anchoredPosition_ = Vector2(lp) - AnchorReference(ParentRect());
    written_ = lp;
    lastParent_ = parent();
    ++layoutVersion_;
    if (reparented || resized) ApplyChildren();
    return;
  }
  if (parent() != lastParent_) {
    // Reparented keeping the local values: keep the anchored position instead.
    Apply();
    ApplyChildren();
  }
}

void RectTransform::SetAnchorMin(Vector2 v) {
  UIRect b = rect();
  anchorMin_ = v;
  Changed(b);
}
void RectTransform::SetAnchorMax(Vector2 v) {
  UIRect b = rect();
  anchorMax_ = v;
  Changed(b);
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  UIRect b = rect();
  anchorMin_ = min;
  anchorMax_ = max;
  Changed(b);
}
void RectTransform::SetPivot(Vector2 v) {
  UIRect b = rect();
  pivot_ = v;
  Changed(b);
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  UIRect b = rect();
  anchoredPosition_ = v;
  Changed(b);
}
void RectTransform::SetSizeDelta(Vector2 v) {
  UIRect b = rect();
  sizeDelta_ = v;
  Changed(b);
}
// Moves the lower-left corner and keeps the upper-right one. Moving it by 10 with pivot 0.5 takes
// 10 off the size and shifts the position by 5, so offsetMax gets +5 - 5 = 0.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  UIRect b = rect();
  sizeDelta_ -= d;
  anchoredPosition_ += Vector2(d.x * (1 - pivot_.x), d.y * (1 - pivot_.y));
  Changed(b);
}
// The mirror case: the size grows by d and the pivot moves by its share of d, so offsetMin stays
// put.
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  UIRect b = rect();
  sizeDelta_ += d;
  anchoredPosition_ += Vector2(d.x * pivot_.x, d.y * pivot_.y);
  Changed(b);
}
void RectTransform::Stretch() {
  UIRect b = rect();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  Changed(b);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = axis == Axis::Horizontal ? 0 : 1;
  UIRect pr = ParentRect();
  float parentSize = i == 0 ? pr.width : pr.height;
  Vector2 sd = sizeDelta_;
  sd[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(sd);
}

// Both anchors go to the same edge, so the size no longer follows the parent. From the top or
// right the offset is negative: inset 10, size 40 and pivot 0.5 give -10 - 20 = -30.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  UIRect b = rect();
  float anchor = end ? 1.0f : 0.0f;
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  anchoredPosition_[axis] = end ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
  Changed(b);
}

void RectTransform::GetWorldCorners(Vector3 c[4]) const {
  UIRect r = rect();
  Matrix4x4 m = localToWorldMatrix();
  c[0] = Vector3(m * Vector4(r.xMin(), r.yMin(), 0, 1));
  c[1] = Vector3(m * Vector4(r.xMin(), r.yMax(), 0, 1));
  c[2] = Vector3(m * Vector4(r.xMax(), r.yMax(), 0, 1));
  c[3] = Vector3(m * Vector4(r.xMax(), r.yMin(), 0, 1));
}

// Takes the extremes of all four corners, because under rotation any of them can be the outermost.
UIRect RectTransform::WorldRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  Vector2 lo(c[0]), hi(c[0]);
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, Vector2(c[i]));
    hi = glm::max(hi, Vector2(c[i]));
  }
  return UIRect::MinMax(lo, hi);
}

// Tests in local space, so rotation and scale are respected. Points on any edge count as inside,
// unlike UIRect::Contains, which leaves out the max edges.
bool RectTransform::ContainsWorldPoint(Vector2 point) const {
  Vector3 local = InverseTransformPoint(Vector3(point, position().z));
  UIRect r = rect();
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace vexo
