#pragma once
// Canvas: the root of a UI tree, drawn over the 3D picture in screen pixels.
// Enabling and disabling the canvas shows and hides everything under it (the
// objects stay active). Higher sortingOrder draws in front. A nested canvas
// with overrideSorting draws in its own layer with its own order.
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace vexo {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
VEXO_ENUM(RenderMode, {RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
          {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"}, {RenderMode::WorldSpace, "WorldSpace"})

class Canvas : public Behaviour {
 public:
  static void Reflect(FieldTable<Canvas>& t);
  // --- authored
  // Only screen-space overlay is drawn; screen-space camera is drawn as overlay.
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;
  bool pixelPerfect = false;

  // --- runtime
  RectTransform* rectTransform() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Canvas units to screen pixels (set by the scaler of the root canvas).
  float scaleFactor() const;
  void SetScaleFactor(float s) { scaleFactor_ = s; }
  // The order this canvas draws with (its own when it is a root or overrides sorting).
  int EffectiveSortingOrder() const;
  // Shown: enabled and active, and so is every canvas above it.
  bool IsVisible() const;
  std::uint64_t creationOrder() const { return order_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float scaleFactor_ = 1;
  std::uint64_t order_ = 0;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
VEXO_ENUM(ScaleMode, {ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
          {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"})

// Scales a root canvas so a layout made for `referenceResolution` fits the
// screen, matching its width (0), its height (1) or a blend of the two.
class CanvasScaler : public Behaviour {
 public:
  static void Reflect(FieldTable<CanvasScaler>& t);
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;  // ConstantPixelSize

  float ComputeScale(Vector2 screenSize) const;
};

// Fades and locks a subtree: alphas multiply down nested groups,
// interactable and blocksRaycasts combine with AND (until a group ignores its parents).
class CanvasGroup : public Behaviour {
 public:
  static void Reflect(FieldTable<CanvasGroup>& t);
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  float GetAlpha() const { return alpha; }
  void SetAlpha(float a) { alpha = Mathf::Clamp01(a); }
};

struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
// The combined state of every enabled CanvasGroup on `go` and above it.
GroupState GroupStateOf(const GameObject* go);

// Clips the drawing and the raycasts of its children to its rectangle.
class Mask : public Behaviour {
 public:
  static void Reflect(FieldTable<Mask>& t);
  bool showMaskGraphic = true;
};

}  // namespace vexo
