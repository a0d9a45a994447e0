/*
 * Hooks the UI into the engine in two steps. RegisterUITypes makes the component types known by
 * name and lets sprites load as assets; it needs no world. InstallUI then gives one world its
 * layout and event systems.
 */
#include "engine/ui/UIModule.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIMeshGraphic.h"
#include "engine/ui/UIView3D.h"

namespace vexo {

void RegisterUITypes() {
  RegisterComponent<RectTransform>("RectTransform");
  // UI components draw and dispatch from systems; the order only matters for
  // controls that tick (scroll inertia, caret blink).
  RegisterComponent<Canvas>("Canvas");
  RegisterComponent<CanvasScaler>("CanvasScaler");
  RegisterComponent<CanvasGroup>("CanvasGroup");
  RegisterComponent<Mask>("Mask");
  RegisterComponent<GraphicRaycaster>("GraphicRaycaster");
  RegisterComponent<Image>("Image");
  RegisterComponent<Text>("Text");
  RegisterComponent<Button>("Button");
  RegisterComponent<Slider>("Slider");
  RegisterComponent<ScrollRect>("ScrollRect");
  RegisterComponent<InputField>("InputField");
  RegisterComponent<LayoutElement>("LayoutElement");
  RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
  RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
  RegisterComponent<ContentSizeFitter>("ContentSizeFitter");
  RegisterComponent<UIView3D>("UIView3D");
  RegisterComponent<UIMeshGraphic>("UIMeshGraphic");
  // Keeps a Sprite loader that is already registered, so a repeated call does not replace it.
  if (!AssetDatabase::HasLoader(typeid(Sprite))) {
    // The asset path goes through without an extension; Sprite::LoadAsset asks for the .png file.
    AssetDatabase::RegisterLoader<Sprite>([](const std::string& path) { return Sprite::LoadAsset(path); });
  }
}

void InstallUI(World& world) {
  // InstallUIRendering asks for the same system again after this call, to give it a screen size
  // source and draw from it.
  world.GetOrAddSystem<UISystem>();
  world.GetOrAddSystem<EventSystem>();
}

}  // namespace vexo
