#pragma once
// Interactive controls: Selectable (tints its target graphic for normal,
// highlighted, pressed and disabled), Button, Slider.
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace vexo {

struct ColorBlock {
  static void Reflect(FieldTable<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier);
  }
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  static void Reflect(FieldTable<Selectable>& t);
  // --- authored
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
  ColorBlock colors;

  bool IsInteractable() const;
  void SetInteractable(bool value);
  bool isPressed() const { return pressed_ && hovered_; }
  bool isHighlighted() const { return hovered_; }
  // Refreshes the tint (also call after changing `colors` or `interactable` directly).
  void UpdateTint();

  void Awake() override;
  void OnEnable() override { UpdateTint(); }
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  bool pressed_ = false;
  bool hovered_ = false;
  bool lastInteractable_ = true;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  static void Reflect(FieldTable<Button>& t) { t.Base<Selectable>(); }
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // What a click does, for code that presses the button itself.
  void Press();
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
VEXO_ENUM(SliderDirection, {SliderDirection::LeftToRight, "LeftToRight"},
          {SliderDirection::RightToLeft, "RightToLeft"}, {SliderDirection::BottomToTop, "BottomToTop"},
          {SliderDirection::TopToBottom, "TopToBottom"})

// A value in [minValue, maxValue] set by pressing or dragging along the slider.
// The fill rect stretches from the start to the value, the handle sits at it.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  static void Reflect(FieldTable<Slider>& t);
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void Start() override { UpdateVisuals(); }
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateFromPointer(Vector2 screen);
  float value_ = 0;
};

}  // namespace vexo
