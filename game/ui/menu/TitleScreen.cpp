#include "game/ui/menu/TitleScreen.h"

#include <cmath>

#include "engine/assets/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/data/GameManager.h"
#include "game/data/SaveNotice.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/menu/MenuServices.h"

namespace vexo {

void TitleScreen::Reflect(FieldTable<TitleScreen>& t) {
  t.Field("canvasGroup", &TitleScreen::canvasGroup)
      .Field("block", &TitleScreen::block)
      .Field("promptDelay", &TitleScreen::promptDelay)
      .Field("keyPrompt", &TitleScreen::keyPrompt)
      .Field("touchPrompt", &TitleScreen::touchPrompt);
}

const char* TitleScreen::NextScene() {
  // A build without the tutorial scene sends a first-time player to the menu
  // rather than leaving the tap without an answer.
  if (GameManager::UseDefaultSetting() && SceneManager::FileOfScene("Tutorial")) return "Tutorial";
  return "Main";
}

void TitleScreen::Start() {
  MenuServices::Scenes().SetActiveLoadingScreen(true);
  MenuServices::Backend().DoAutoLogin();
}

void TitleScreen::Update() {
  if (!allCompleted) {
    const MenuBackend& backend = MenuServices::Backend();
    const bool loginDone = backend.LoginCompleted();
    if (!loginDone || !GameManager::LoadCompleted()) return;
    allCompleted = true;
    MenuServices::Scenes().SetActiveLoadingScreen(false);
    auto goOn = [this, loggedIn = backend.LoginSuccessed()] {
      if (loggedIn) {
        Invoke([this] { DisplayTouchToScreen(); }, promptDelay);
      } else {
        DialogSystem::Notice(LocalizationManager::GetDynamicText("loginFailed"), [this] { ExitGame(); });
      }
    };
    // A save that had to be mended at start-up is the player's to know about
    // before they play on it; the title goes on once they have read it.
    if (const SaveNotice::Kind notice = SaveNotice::Take(); notice != SaveNotice::None) {
      DialogSystem::Notice(LocalizationManager::GetDynamicText(SaveNotice::TextKey(notice)), goOn);
    } else {
      goOn();
    }
    return;
  }
  if (!promptShown_ || leaving_) return;
  // The prompt breathes so it reads as something to press, and never fades far.
  if (canvasGroup) {
    canvasGroup->SetAlpha(0.85f + 0.15f * std::cos(Time::unscaledTime() * 3.0f));
  }
  ShowPromptForDevice();
  bool tapped = Input::GetMouseButtonDown(0) || Input::anyKeyDown();
  for (const Touch& touch : Input::touches()) tapped = tapped || touch.phase == TouchPhase::Began;
  if (tapped) OnClickScreen();
}

void TitleScreen::DisplayTouchToScreen() {
  if (canvasGroup) canvasGroup->gameObject()->SetActive(true);
  if (block) block->SetActive(true);
  promptShown_ = true;
  ShowPromptForDevice();
}

void TitleScreen::ShowPromptForDevice() {
  const bool touch = Input::lastPressWasTouch();
  if (keyPrompt && keyPrompt->activeSelf() == touch) keyPrompt->SetActive(!touch);
  if (touchPrompt && touchPrompt->activeSelf() != touch) touchPrompt->SetActive(touch);
}

void TitleScreen::OnClickScreen() {
  if (leaving_) return;
  leaving_ = true;
  MenuServices::Scenes().LoadLevelScene(NextScene());
}

void TitleScreen::ExitGame() { Application::Quit(); }

}  // namespace vexo
