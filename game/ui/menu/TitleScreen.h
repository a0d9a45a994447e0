#pragma once
// The title: waits behind the loading screen for the save state and the
// backend login, then shows the start prompt, worded for the device the player
// uses ("press any key" or "touch the screen"; or, when the login
// failed, a notice that ends the game). A tap opens the tutorial on a first
// run and the main menu otherwise.
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"

namespace vexo {

class TitleScreen : public Behaviour {
 public:
  static void Reflect(FieldTable<TitleScreen>& t);

  void Start() override;
  void Update() override;

  void OnClickScreen();
  void DisplayTouchToScreen();
  // Shows the prompt's words for the device of the player's last press.
  void ShowPromptForDevice();
  void ExitGame();
  // The scene a tap opens now.
  static const char* NextScene();
  // The prompt is up and a tap or key leaves the title.
  bool waitsForATap() const { return promptShown_ && !leaving_; }

  // --- authored
  Ref<CanvasGroup> canvasGroup;  // the touch-to-start prompt
  Ref<GameObject> block;         // the tap area, shown with the prompt
  Ref<GameObject> keyPrompt;     // the prompt's words for a keyboard, mouse or controller
  Ref<GameObject> touchPrompt;   // and for a touch screen
  float promptDelay = 0.5f;
  // --- runtime
  bool allCompleted = false;

 private:
  bool leaving_ = false;
  bool promptShown_ = false;
};

}  // namespace vexo
