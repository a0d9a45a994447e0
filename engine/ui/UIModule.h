#pragma once
// Entry points of the UI module for the app.
#include "engine/scene/World.h"

namespace vexo {

// Names every UI component for scene files; registers the Sprite asset loader.
void RegisterUITypes();
// Adds the UI systems to a world: layout/drawing (UISystem) and pointer events
// (EventSystem). Install after the input system so pointers are read the same frame.
void InstallUI(World& world);
// InstallUI plus the render connection (built when the render module is):
// screen size from Screen::, the UI drawn in an overlay pass after the
// cameras, UIView3D drawn with RenderCameraInto. Call after InstallRenderAndInput.
void InstallUIRendering(World& world);
// Names the UI properties that animation clips can key (built with the render
// module): RectTransform.anchoredPosition.x/y, RectTransform.sizeDelta.x/y,
// CanvasGroup.alpha, Image.fillAmount, Graphic.color.a. InstallUIRendering
// calls it; call it before loading clips without a world (asset validation).
void RegisterUIAnimationProperties();

}  // namespace vexo
