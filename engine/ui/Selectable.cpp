/*
 * Turns pointer events into control state, and that state into a tint, a click or a slider value.
 * Pointer handlers set the pressed and hovered flags and then call UpdateTint, which picks one
 * colour from them and the interactable state. A slider press or drag goes from screen position to
 * a 0..1 fraction, then through Set, which clamps, stores, moves the fill and handle and raises
 * the event. Code that writes the fields directly has to call UpdateTint itself.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

namespace vexo {

void Selectable::Reflect(FieldTable<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("colors", &Selectable::colors);
}

// Both the control's own flag and its group's state must allow input; the group is asked on each
// call, so nothing is cached here.
bool Selectable::IsInteractable() const { return interactable && GroupStateOf(gameObject()).interactable; }

void Selectable::SetInteractable(bool value) {
  interactable = value;
  UpdateTint();
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  // A control disabled while held or hovered would otherwise still carry those flags when enabled
  // again.
  pressed_ = hovered_ = false;
  UpdateTint();
}

void Selectable::UpdateTint() {
  // The graphic may have been added after the control.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normalColor;
  // Order matters: disabled beats pressed and pressed beats hovered. isPressed() also needs the
  // pointer inside, so a held control that the pointer has left shows its normal colour.
  if (!IsInteractable()) {
    c = colors.disabledColor;
  } else if (isPressed()) {
    c = colors.pressedColor;
  } else if (hovered_) {
    c = colors.highlightedColor;
  }
  g->tint = c * colors.colorMultiplier;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  UpdateTint();
}
void Selectable::OnPointerUp(PointerEventData&) {
  // No interactable check here, so a control switched off in mid-press still drops its pressed
  // flag.
  pressed_ = false;
  UpdateTint();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  UpdateTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  UpdateTint();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---------------------------------------------------------------------------

void Slider::Reflect(FieldTable<Slider>& t) {
  t.Base<Selectable>();
  t.Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("direction", &Slider::direction)
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Property<float>("value", [](const Slider& s) { return s.value_; },
                       [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
}

void Slider::Set(float v, bool notify) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  // Compared after clamping and rounding: with wholeNumbers, going from 3.2 to 3.4 gives 3 both
  // times and raises no second event. The visuals are still refreshed, as the range or direction
  // may have changed.
  if (v == value_) {
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (Mathf::Approximately(minValue, maxValue)) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value_);
}
void Slider::SetNormalizedValue(float n) { SetValue(Mathf::Lerp(minValue, maxValue, Mathf::Clamp01(n))); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  if (RectTransform* f = fillRect.get()) {
    Vector2 amin(0), amax(1);
    // With n = 0.3 the fill spans 0..0.3, or 0.7..1 when reversed, and the whole of the other
    // axis.
    if (reverse) {
      amin[axis] = 1 - n;
    } else {
      amax[axis] = n;
    }
    f->SetAnchors(amin, amax);
  }
  if (RectTransform* h = handleRect.get()) {
    Vector2 amin(0), amax(1);
    amin[axis] = amax[axis] = reverse ? 1 - n : n;
    h->SetAnchors(amin, amax);
  }
}

void Slider::UpdateFromPointer(Vector2 screen) {
  // The handle travels inside its parent; without a handle the fill's parent is the track.
  RectTransform* area = nullptr;
  if (handleRect && handleRect->parent()) area = dynamic_cast<RectTransform*>(handleRect->parent());
  if (!area && fillRect && fillRect->parent()) area = dynamic_cast<RectTransform*>(fillRect->parent());
  if (!area) area = dynamic_cast<RectTransform*>(transform());
  if (!area) return;
  Vector3 local = area->InverseTransformPoint(Vector3(screen, 0));
  UIRect r = area->rect();
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  float len = r.size()[axis];
  if (len <= 0) return;
  // With the area starting at -100 and 200 long, a local 50 gives 0.75, which becomes 0.25 in a
  // reversed direction.
  float n = Mathf::Clamp01((local[axis] - r.min()[axis]) / len);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) UpdateFromPointer(e.position);
}
void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateFromPointer(e.position);
}

}  // namespace vexo
