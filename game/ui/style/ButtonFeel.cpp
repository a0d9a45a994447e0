#include "game/ui/style/ButtonFeel.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace vexo {

void ButtonFeel::Reflect(FieldTable<ButtonFeel>& t) {
  t.Field("hoverScale", &ButtonFeel::hoverScale)
      .Field("pressedScale", &ButtonFeel::pressedScale)
      .Field("speed", &ButtonFeel::speed);
}

void ButtonFeel::Awake() { selectable_ = gameObject()->GetComponent<Selectable>(); }

float ButtonFeel::TargetScale() const {
  // The group walk behind IsInteractable is asked only of a button that is
  // pressed or under the pointer; every other button rests at 1.
  if (!selectable_ || !(selectable_->isPressed() || selectable_->isHighlighted())) return 1;
  if (!selectable_->IsInteractable()) return 1;
  return selectable_->isPressed() ? pressedScale : hoverScale;
}

void ButtonFeel::OnDisable() {
  // A page hidden mid-press comes back at rest.
  scale_ = 1;
  transform()->SetLocalScale(Vector3(1));
}

void ButtonFeel::Update() {
  float target = TargetScale();
  if (std::abs(scale_ - target) < 1e-4f) return;
  float k = 1 - std::exp(-speed * Time::unscaledDeltaTime());
  scale_ += (target - scale_) * k;
  if (std::abs(scale_ - target) < 1e-3f) scale_ = target;
  transform()->SetLocalScale(Vector3(scale_, scale_, 1));
}

}  // namespace vexo
