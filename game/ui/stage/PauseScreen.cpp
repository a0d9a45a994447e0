/*
 * Opens and closes the pause overlay and turns its buttons into calls on the stage. Two static
 * events let other code open or close whichever pause screen is enabled, without holding a
 * reference to it. The pause button stops the race first and raises OnPause only if the race
 * really paused; resuming hides the overlay and then hands control back to the race.
 */
#include "game/ui/stage/PauseScreen.h"

#include "game/ui/stage/StageUILink.h"
#include "game/ui/stage/UIButtons.h"
#include "game/ui/stage/UIParticles.h"

namespace vexo {

Event<> PauseScreen::OnPause;
Event<> PauseScreen::OnPlay;

void PauseScreen::Reflect(FieldTable<PauseScreen>& t) {
  t.Base<CanvasUI>()
      .Field("finger", &PauseScreen::finger)
      .Field("resumeButton", &PauseScreen::resumeButton)
      .Field("retryButton", &PauseScreen::retryButton)
      .Field("restartButton", &PauseScreen::restartButton)
      .Field("ghostButton", &PauseScreen::ghostButton)
      .Field("ghostOn", &PauseScreen::ghostOn)
      .Field("ghostOff", &PauseScreen::ghostOff)
      .Field("menuButton", &PauseScreen::menuButton)
      .Field("volumeSlider", &PauseScreen::volumeSlider)
      .Field("menuSceneName", &PauseScreen::menuSceneName);
}

void PauseScreen::Awake() {
  if (!mCanvas) mCanvas = gameObject()->GetComponent<Canvas>();
}

void PauseScreen::Start() {
  if (!volumeSlider) return;
  // Set silently so that showing the stored volume does not run OnVolumeChanged and write the same
  // value back.
  volumeSlider->SetValueWithoutNotify(StageUILink::volume().MasterVolume());
}

void PauseScreen::OnEnable() {
  pauseConn_ = OnPause.Connect(this, [this] { Pause(); });
  playConn_ = OnPlay.Connect(this, [this] { UnPause(); });
  resumeConn_ = OnClick(resumeButton, this, [this] { UnPause(); });
  retryConn_ = OnClick(retryButton, this, [this] { Retry(); });
  restartConn_ = OnClick(restartButton, this, [this] { Restart(); });
  ghostConn_ = OnClick(ghostButton, this, [this] { ToggleGhost(); });
  menuConn_ = OnClick(menuButton, this, [this] { GoToMenu(); });
  if (volumeSlider) {
    volumeConn_ = volumeSlider->onValueChanged.Connect(this, [this](float v) { OnVolumeChanged(v); });
  }
}

void PauseScreen::OnDisable() {
  pauseConn_.Disconnect();
  playConn_.Disconnect();
  resumeConn_.Disconnect();
  retryConn_.Disconnect();
  restartConn_.Disconnect();
  ghostConn_.Disconnect();
  menuConn_.Disconnect();
  volumeConn_.Disconnect();
}

void PauseScreen::Pause() {
  CanvasEnabled(true);
  // Read again on each opening, since the ghost setting lives with the race host and not here.
  ShowGhostSwitch();
  if (finger) {
    finger->gameObject()->SetActive(true);
    finger->Play();
  }
}

void PauseScreen::UnPause() {
  CanvasEnabled(false);
  if (finger) {
    finger->Stop();
    // Stopped and cleared before it is deactivated, so the next Pause plays the effect from an
    // empty state.
    finger->Clear();
    finger->gameObject()->SetActive(false);
  }
  StageUILink::UnPause(true);
}

// Restores only the clock; unlike StageUILink::ExitLevel, it does not tell the host that the level
// is being left.
void PauseScreen::ExitLevel() { StageUILink::SetTimeScale(1); }

void PauseScreen::GoToMenu() {
  ExitLevel();
  StageUILink::LoadLevelScene(menuSceneName);
}

void PauseScreen::Retry() {
  // Time runs again only when the stage really reloads: a refused retry
  // leaves the race paused under the notice.
  if (StageUILink::CanRetry()) ExitLevel();
  // Called even when CanRetry is false, because this call shows the notice: with 0 spanners on an
  // ordinary stage the clock stays stopped and the notice appears, while the tutorial reloads.
  StageUILink::RetryStage();
}

void PauseScreen::Restart() {
  // Refused (no spanner left), the race stays paused under the notice.
  if (!StageUILink::RestartFromStart()) return;
  // The race has already been restarted by the call above, so only the overlay is put away and
  // UnPause is not used.
  CanvasEnabled(false);
  if (finger) {
    finger->Stop();
    finger->Clear();
    finger->gameObject()->SetActive(false);
  }
}

void PauseScreen::ToggleGhost() {
  StageUILink::ShowGhost(!StageUILink::GhostShown());
  // Shows what the host reports rather than the value asked for; outside a stage the switch
  // therefore stays off.
  ShowGhostSwitch();
}

void PauseScreen::ShowGhostSwitch() {
  const bool shown = StageUILink::GhostShown();
  if (ghostOn) ghostOn->SetActive(shown);
  if (ghostOff) ghostOff->SetActive(!shown);
}

// The slider works in decibels, the unit the volume service takes, so no conversion is needed.
void PauseScreen::OnVolumeChanged(float decibels) {
  StageUILink::volume().SetMasterVolume(decibels);
}

void StagePauseButton::OnEnable() {
  // An authored button wins; the lookup has to come before the click is connected.
  if (!button) button = gameObject()->GetComponent<Button>();
  clickConn_ = OnClick(button, this, [this] { Press(); });
}

void StagePauseButton::Press() {
  if (StageUILink::PauseRace()) PauseScreen::OnPause();
}

}  // namespace vexo
