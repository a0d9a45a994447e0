/*
 * Runs the screen shown after a crash, where one play button either restarts the race or plays a
 * spanner advert, depending on the saved spanner count. Opening it refreshes the count, enables
 * the canvas and fades it in. When an advert is requested only the canvas is hidden; the object
 * stays active, so the advert events connected on enable can still credit the reward and bring the
 * screen back.
 */
#include "game/ui/stage/GameOverScreen.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UITweens.h"
#include "game/data/VexoData.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/stage/StageUILink.h"
#include "game/ui/stage/UIButtons.h"

namespace vexo {

void GameOverScreen::Reflect(FieldTable<GameOverScreen>& t) {
  t.Field("mCanvas", &GameOverScreen::mCanvas)
      .Field("fade", &GameOverScreen::fade)
      .Field("playButton", &GameOverScreen::playButton)
      .Field("adTMP", &GameOverScreen::adTMP)
      .Field("spannerTMP", &GameOverScreen::spannerTMP)
      .Field("failedShowADKey", &GameOverScreen::failedShowADKey)
      .Field("menuSceneName", &GameOverScreen::menuSceneName)
      .Field("menuButton", &GameOverScreen::menuButton)
      .Field("titleTMP", &GameOverScreen::titleTMP)
      .Field("retryTMP", &GameOverScreen::retryTMP)
      .Field("blewUpKey", &GameOverScreen::blewUpKey)
      .Field("fellKey", &GameOverScreen::fellKey)
      .Field("retryStartKey", &GameOverScreen::retryStartKey)
      .Field("retryCheckpointKey", &GameOverScreen::retryCheckpointKey);
}

void GameOverScreen::Awake() {
  if (!mCanvas) mCanvas = gameObject()->GetComponent<Canvas>();
}

void GameOverScreen::OnEnable() {
  playConn_ = OnClick(playButton, this, [this] { OnClicked(); });
  menuConn_ = OnClick(menuButton, this, [this] { ExitLevel(); });
  // Without an advert manager the three advert events stay unconnected, while both buttons already
  // work.
  if (!StageUILink::adverts().HasAdverts()) return;
  failedConn_ = StageUILink::onAdFailedToShow().Connect(this, [this] { FailedShowAd(); });
  closedConn_ = StageUILink::onAdClosed().Connect(this, [this] { AdClosed(); });
  rewardConn_ = StageUILink::onAdEarnedReward().Connect(this, [this] { EarnReward(); });
}

void GameOverScreen::OnDisable() {
  playConn_.Disconnect();
  menuConn_.Disconnect();
  failedConn_.Disconnect();
  closedConn_.Disconnect();
  rewardConn_.Disconnect();
}

void GameOverScreen::DisplayScreen() {
  UpdateScreen();
  CanvasEnabled(true);
  if (fade) {
    // An earlier fade still running would fight the new one over the same alpha, so it is ended
    // before the restart from 0.
    Tweens::Kill(fade.get());
    fade->SetAlpha(0);
    Tweens::Fade(fade.get(), 1, 0.25f);
  }
}

void GameOverScreen::ShowCause(bool fell, bool fromCheckpoint) {
  if (titleTMP) titleTMP->SetText(LocalizationManager::GetDynamicText(fell ? fellKey : blewUpKey));
  if (retryTMP) retryTMP->SetText(LocalizationManager::GetDynamicText(fromCheckpoint ? retryCheckpointKey : retryStartKey));
}

void GameOverScreen::UpdateScreen() {
  const int spanners = StageUILink::SavedSpanners();
  // With a manager and 3 spanners the offer is hidden and the label reads 3; with 0 spanners, or
  // no manager (the count is then 0), the offer shows.
  const bool offerAdvert = !StageUILink::HasGameManager() || spanners <= 0;
  if (adTMP) adTMP->gameObject()->SetActive(offerAdvert);
  if (spannerTMP) spannerTMP->SetText(std::to_string(spanners));
}

void GameOverScreen::CanvasEnabled(bool enabled) {
  if (mCanvas) mCanvas->SetEnabled(enabled);
  // Refreshing on every switch means a screen returning from an advert shows the current count,
  // whether the reward came before or after the closing.
  UpdateScreen();
}

void GameOverScreen::OnClicked() {
  if (StageUILink::HasGameManager() && StageUILink::SavedSpanners() > 0) {
    // No spanner is deducted on this path; the host only restarts the race.
    StageUILink::RestartGame();
    gameObject()->SetActive(false);
    return;
  }
  StageUILink::Adverts& ads = StageUILink::adverts();
  if (!ads.HasAdverts()) {
    if (playButton) playButton->SetInteractable(false);
    return;
  }
  CanvasEnabled(false);
  // The failure callback can run after this call has returned, so it holds a Ref and tests it
  // instead of relying on the bare this pointer.
  Ref<GameOverScreen> self(this);
  ads.ShowSpannerAd([self] {
    if (self) self->FailedShowAd();
  });
}

void GameOverScreen::ExitLevel() {
  StageUILink::ExitLevel();
  StageUILink::LoadLevelScene(menuSceneName);
}

void GameOverScreen::AdClosed() { CanvasEnabled(true); }

void GameOverScreen::EarnReward() {
  // The credit goes out first, so the refresh reads the count after it.
  StageUILink::EarnSpanners(VexoData::getAdSpannerAmount);
  UpdateScreen();
}

void GameOverScreen::FailedShowAd() {
  DialogSystem::Notice(LocalizationManager::GetDynamicText(failedShowADKey));
  CanvasEnabled(true);
}

}  // namespace vexo
