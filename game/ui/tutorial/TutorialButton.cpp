/*
 * Turns a stage button's click into a request to the current RaceTutorialHost to show the
 * tutorial; the click is connected on enable and dropped on disable.
 */
#include "game/ui/tutorial/TutorialButton.h"

#include "engine/scene/GameObject.h"
#include "game/race/RaceTutorial.h"
#include "game/ui/stage/UIButtons.h"

namespace vexo {

void TutorialButton::Reflect(FieldTable<TutorialButton>& t) {
  t.Field("button", &TutorialButton::button).Field("block", &TutorialButton::block);
}

void TutorialButton::OnEnable() {
  // Written back to the field, so an authored button wins and the lookup is not repeated once it
  // succeeds.
  if (!button) button = gameObject()->GetComponent<Button>();
  clickConn_ = OnClick(button, this, [this] { Press(); });
}

void TutorialButton::OnDisable() { clickConn_.Disconnect(); }

void TutorialButton::Press() {
  RaceHost* race = RaceHost::Current();
  RaceTutorialHost* host = RaceTutorialHost::Current();
  if (!race || !host) return;
  const GameState state = race->CurrentGameState();
  if (state != GameState::Intro && state != GameState::Play) return;
  if (block) block->SetActive(true);
  host->ShowTutorial();
}

}  // namespace vexo
