#pragma once
// The main menu's back key (Escape, or T) and taps: back closes an open popup
// first, then goes to whoever took over the back key (onBack), then walks the
// page history. A tap anywhere hides the tooltip. Nothing happens while an
// advert plays.
#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class MainMenu;

class MobileUIInput : public Behaviour {
 public:
  static void Reflect(FieldTable<MobileUIInput>&) {}
  // A popup may take over the back key (the name popup closes itself).
  static Event<>& onBack();

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void Update() override;
  // What one press of the back key does.
  void BackPressed();

  // --- runtime
  Ref<MainMenu> menu;
  bool playingAD = false;

 private:
  ScopedConnection opening_, closed_;
};

}  // namespace vexo
