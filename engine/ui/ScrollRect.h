#pragma once
// A scrolling view: drag the content or turn the mouse wheel; the content
// is kept covering the viewport (elastic or clamped), with inertia after a drag.
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace vexo {

// Elastic lets the content be pulled past its ends (harder the further) and springs it back.
enum class MovementType { Unrestricted, Elastic, Clamped };
VEXO_ENUM(MovementType, {MovementType::Unrestricted, "Unrestricted"}, {MovementType::Elastic, "Elastic"},
          {MovementType::Clamped, "Clamped"})

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  static void Reflect(FieldTable<ScrollRect>& t);
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // defaults to this object's rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds the spring takes to pull the content back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second
  float scrollSensitivity = 30;
  Event<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vector2(0); }
  // 0..1 on each axis: x 0 left, y 0 bottom.
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 n);

  void LateUpdate() override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 private:
  RectTransform* View() const;
  // Content bounds in viewport space.
  UIRect ContentBounds() const;
  // What must be added to `anchored` to keep the content covering the view.
  Vector2 Overshoot(Vector2 anchored) const;
  void SetContentPosition(Vector2 p);
  void MoveContent(Vector2 p);  // no clamping
  Vector2 ScreenToView(Vector2 screen) const;

  Vector2 velocity_{0};
  Vector2 springVelocity_{0};
  Vector2 dragStartContent_{0};
  Vector2 dragStartPointer_{0};
  Vector2 lastPosition_{0};
  bool dragging_ = false;
};

}  // namespace vexo
