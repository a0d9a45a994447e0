/*
 * Gives the UI tests a ready world and short ways to build and poke a UI in it. SetUp registers
 * the types, installs the UI and the tweens and then makes the canvas, so a fixture that overrides
 * it has to call it before using `canvas`. Boxes are parented under that canvas, and pointer input
 * goes straight to the event system without a real device.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UISystem.h"

namespace vexo::test {

// A world with the UI installed and one 1280 x 720 canvas (scaler matching width).
class UIFixture : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterUITypes();
    InstallUI(world);
    InstallTweens(world);
    canvas = MakeCanvas("Canvas", 0);
  }

  Canvas* MakeCanvas(const std::string& name, int order) {
    GameObject* go = GameObject::Create(name);
    go->SetTransformType<RectTransform>();
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = order;
    go->AddComponent<CanvasScaler>();
    go->AddComponent<GraphicRaycaster>();
    return c;
  }

  // The size is added to the span of the anchors: anchors {0, 1} to {1, 1} with size {0, 1000}
  // give the parent's full width and a height of 1000.
  static RectTransform* Make(Transform* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                             Vector2 pivot, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    auto* rt = go->SetTransformType<RectTransform>();
    rt->SetParent(parent, false);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  // A centred box of `size` at `pos` from the parent's centre.
  static RectTransform* Box(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    return Make(parent, name, Vector2(0.5f), Vector2(0.5f), Vector2(0.5f), pos, size);
  }
  template <typename G = Image>
  static G* BoxWith(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    return Box(parent, name, pos, size)->gameObject()->template AddComponent<G>();
  }

  void Layout() { world.GetOrAddSystem<UISystem>().UpdateLayout(); }
  // Lays out at once, so rects read afterwards already match the new size.
  void SetScreen(int w, int h) {
    world.GetOrAddSystem<UISystem>().SetScreenSize(w, h);
    Layout();
  }
  EventSystem& events() { return world.GetOrAddSystem<EventSystem>(); }
  // Presses and releases at one point with no move between, so it can't turn into a drag.
  void Click(Vector2 p) {
    events().ProcessPointerDown(-1, p);
    events().ProcessPointerUp(-1, p);
  }

  World world;
  Canvas* canvas = nullptr;
};

}  // namespace vexo::test
