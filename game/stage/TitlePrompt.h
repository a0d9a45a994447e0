#pragma once
// Stand-in title screen: the first key, click or tap goes to the first
// stage. The front end's real title screen (tutorial choice, menus) replaces
// it; until then the title scene carries only this.
#include <string>

#include "engine/scene/Reflect.h"

namespace vexo {

class TitlePrompt : public Behaviour {
 public:
  static void Reflect(FieldTable<TitlePrompt>& t) { t.Field("stageScene", &TitlePrompt::stageScene); }
  // Starts the device login, as the title screen does.
  void Start() override;
  void Update() override;
  // True for a frame in which a key, a mouse button or a finger went down.
  static bool PressedThisFrame();

  // The scene to load; empty takes the first stage of the stage catalogue.
  std::string stageScene;

 private:
  bool leaving_ = false;
};

}  // namespace vexo
