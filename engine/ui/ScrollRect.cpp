/*
 * Scrolls a content rect within a view by changing the content's anchored position. Dragging, the
 * wheel and LateUpdate each work out a wanted position, Overshoot gives the shift that would bring
 * it back in range, and MoveContent writes it and raises onValueChanged if it differs. OnBeginDrag
 * stores the starting points that OnDrag measures from, while OnDrag builds up velocity_. Once
 * OnEndDrag clears dragging_, LateUpdate uses that velocity to glide, or springs the content back.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/time/Time.h"

namespace vexo {

void ScrollRect::Reflect(FieldTable<ScrollRect>& t) {
  t.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

RectTransform* ScrollRect::View() const {
  if (viewport) return viewport.get();
  return dynamic_cast<RectTransform*>(transform());
}

// Box around the content's corners in the view's local space, so it can be compared directly with
// the view's rect. Callers must check content first.
UIRect ScrollRect::ContentBounds() const {
  RectTransform* v = View();
  Vector3 c[4];
  content->GetWorldCorners(c);
  Vector2 lo(1e30f), hi(-1e30f);
  for (auto& w : c) {
    Vector2 p(v->InverseTransformPoint(w));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return UIRect::MinMax(lo, hi);
}

// Returns the correction to add, not the excess: a view of 0..100 and content that would span
// 20..320 give -20. The bounds are shifted by the planned move, so a position can be tested
// without moving the content.
Vector2 ScrollRect::Overshoot(Vector2 anchored) const {
  if (!content) return Vector2(0);
  Vector2 current = content->anchoredPosition();
  UIRect b = ContentBounds();
  b.x += anchored.x - current.x;
  b.y += anchored.y - current.y;
  UIRect view = View()->rect();
  Vector2 fix(0);
  for (int axis = 0; axis < 2; ++axis) {
    float cmin = b.min()[axis], cmax = b.max()[axis];
    float vmin = view.min()[axis], vmax = view.max()[axis];
    if (cmax - cmin <= vmax - vmin) {
      // Smaller than the view: stick to the start (left, top).
      fix[axis] = axis == 0 ? vmin - cmin : vmax - cmax;
    } else if (cmin > vmin) {
      fix[axis] = vmin - cmin;
    } else if (cmax < vmax) {
      fix[axis] = vmax - cmax;
    }
  }
  if (!horizontal) fix.x = 0;
  if (!vertical) fix.y = 0;
  return fix;
}

// Elastic is held to the range here as well, so the wheel and SetNormalizedPosition stop at the
// ends. Only the elastic drag and LateUpdate go past this by calling MoveContent.
void ScrollRect::SetContentPosition(Vector2 p) {
  if (!content) return;
  Vector2 cur = content->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  p = movementType == MovementType::Unrestricted ? p : p + Overshoot(p);
  MoveContent(p);
}

void ScrollRect::MoveContent(Vector2 p) {
  Vector2 cur = content->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) {
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(normalizedPosition());
  }
}

Vector2 ScrollRect::ScreenToView(Vector2 screen) const {
  RectTransform* v = View();
  return Vector2(v->InverseTransformPoint(Vector3(screen, 0)));
}

// 0 is left or bottom, 1 is right or top. A view of 0..100 over content of -50..250 has 200 to
// scroll and gives 50 / 200 = 0.25. Content that fits reports left and top, matching where
// Overshoot puts it.
Vector2 ScrollRect::normalizedPosition() {
  if (!content) return Vector2(0);
  UIRect b = ContentBounds();
  UIRect v = View()->rect();
  Vector2 n(0);
  for (int axis = 0; axis < 2; ++axis) {
    float extra = b.size()[axis] - v.size()[axis];
    if (extra <= 0) {
      n[axis] = axis == 0 ? 0.0f : 1.0f;
      continue;
    }
    n[axis] = (v.min()[axis] - b.min()[axis]) / extra;
  }
  return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
  if (!content) return;
  UIRect b = ContentBounds();
  UIRect v = View()->rect();
  Vector2 p = content->anchoredPosition();
  for (int axis = 0; axis < 2; ++axis) {
    float extra = b.size()[axis] - v.size()[axis];
    if (extra <= 0) continue;
    // The reverse of normalizedPosition: 0.25 of 200 puts the content's min edge 50 before the
    // view's, and the position shifts by the difference.
    float want = v.min()[axis] - n[axis] * extra;
    p[axis] += want - b.min()[axis];
  }
  SetContentPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = Vector2(0); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content) return;
  dragging_ = true;
  dragStartContent_ = content->anchoredPosition();
  // Taken in the view's space, not the content's, so that moving the content does not change what
  // the pointer is measured against.
  dragStartPointer_ = ScreenToView(e.position);
  lastPosition_ = dragStartContent_;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vector2 delta = ScreenToView(e.position) - dragStartPointer_;
  // Measured from the start of the drag, so the rubber band acts on the whole pull and does not
  // build up from event to event.
  Vector2 p = dragStartContent_ + delta;
  if (movementType == MovementType::Elastic) {
    // Past an end the content follows less and less: a rubber band.
    Vector2 over = Overshoot(p);
    Vector2 view = View()->rect().size();
    for (int axis = 0; axis < 2; ++axis) {
      if (over[axis] == 0 || view[axis] <= 0) continue;
      float stretch = -over[axis];
      // Approaches the view's size but does not reach it: a pull of 100 in a view of 100 gives (1
      // - 1 / 1.55) * 100, about 35. Adding over first puts the content exactly at the end, and
      // the shortened pull goes on top.
      float rubber = (1 - 1 / (std::abs(stretch) * 0.55f / view[axis] + 1)) * view[axis];
      p[axis] += over[axis] + (stretch > 0 ? rubber : -rubber);
    }
    MoveContent(p);
  } else {
    SetContentPosition(p);
  }
  float dt = Time::unscaledDeltaTime();
  // Half the old and half the new speed, which evens out jumps between drag events. A zero dt is
  // skipped to avoid the division.
  if (dt > 0) velocity_ = glm::mix(velocity_, (content->anchoredPosition() - lastPosition_) / dt, 0.5f);
  lastPosition_ = content->anchoredPosition();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
  springVelocity_ = Vector2(0);
  if (!inertia) velocity_ = Vector2(0);
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content) return;
  Vector2 d = e.scrollDelta;
  d.y *= -1;  // wheel up shows what is above
  if (vertical && !horizontal) {
    // With one scroll axis the larger wheel component drives it, so a sideways wheel still moves a
    // vertical list.
    if (std::abs(d.x) > std::abs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(d.y) > std::abs(d.x)) d.x = d.y;
    d.y = 0;
  }
  velocity_ = Vector2(0);
  SetContentPosition(content->anchoredPosition() + d * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
  // While a drag is on, OnDrag alone sets the position.
  if (dragging_ || !content) return;
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0) return;
  Vector2 pos = content->anchoredPosition();
  Vector2 over = movementType == MovementType::Elastic ? Overshoot(pos) : Vector2(0);
  Vector2 next = pos;
  for (int axis = 0; axis < 2; ++axis) {
    if (over[axis] != 0) {
      // Spring back to the end, then stop.
      float v = springVelocity_[axis];
      next[axis] = Mathf::SmoothDamp(pos[axis], pos[axis] + over[axis], v, elasticity, dt);
      if (std::abs(next[axis] - (pos[axis] + over[axis])) < 0.01f) {
        next[axis] = pos[axis] + over[axis];
        v = 0;
      }
      springVelocity_[axis] = v;
      // The spring takes over from the glide, so no leftover speed carries on once the content is
      // back.
      velocity_[axis] = 0;
    } else if (velocity_[axis] != 0) {
      // decelerationRate is the share of speed left after one second, and the power of dt makes
      // the slowdown independent of frame rate. At 0.25, half a second leaves 0.5. Speeds below 1
      // unit per second are cut to 0 so the glide ends.
      velocity_[axis] *= std::pow(decelerationRate, dt);
      if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
      next[axis] += velocity_[axis] * dt;
      springVelocity_[axis] = 0;
    }
  }
  if (next == pos) return;
  if (movementType == MovementType::Clamped) {
    Vector2 clamped = next + Overshoot(next);
    // Hitting the end stops the motion on that axis.
    for (int axis = 0; axis < 2; ++axis) {
      if (clamped[axis] != next[axis]) velocity_[axis] = 0;
    }
    next = clamped;
  }
  MoveContent(next);
}

}  // namespace vexo
