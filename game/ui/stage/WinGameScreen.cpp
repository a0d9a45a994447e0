/*
 * Plays the win sequence: DisplayScreen stores the result, then the Reveal coroutine walks through
 * it on timed waits, sliding in the backdrop, showing the crown and the buttons, and presenting
 * one or two reward lines with their gem flights. The line texts are built from the stored crown
 * index and amounts, so these must be set before Reveal starts. The two buttons cut in from
 * outside: leaving stops the coroutine and the gems, while a retry stops them only when it is
 * allowed.
 */
#include "game/ui/stage/WinGameScreen.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/ui/UITweens.h"
#include "game/data/VexoData.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/TextFormat.h"
#include "game/ui/stage/GemAnimator.h"
#include "game/ui/stage/StageUILink.h"
#include "game/ui/stage/UIButtons.h"
#include "game/ui/stage/UIParticles.h"
#include "game/ui/stage/UISound.h"

namespace vexo {

namespace {
// Where the reward line rests, and how far it travels in and out.
constexpr float kRewardRestY = -84;
constexpr float kRewardTravel = 40;
}  // namespace

void WinGameScreen::Reflect(FieldTable<WinGameScreen>& t) {
  t.Field("fade", &WinGameScreen::fade)
      .Field("topBackground", &WinGameScreen::topBackground)
      .Field("pointLight", &WinGameScreen::pointLight)
      .Field("crown", &WinGameScreen::crown)
      .Field("recordTMP", &WinGameScreen::recordTMP)
      .Field("bottomButton", &WinGameScreen::bottomButton)
      .Field("confetti", &WinGameScreen::confetti)
      .Field("rewardFade", &WinGameScreen::rewardFade)
      .Field("rewardTMP", &WinGameScreen::rewardTMP)
      .Field("gemIcon", &WinGameScreen::gemIcon)
      .Field("victorySFX", &WinGameScreen::victorySFX)
      .Field("gemAnimator", &WinGameScreen::gemAnimator)
      .Field("crownTextKey", &WinGameScreen::crownTextKey)
      .Field("crownStringForamtKey", &WinGameScreen::crownStringForamtKey)
      .Field("cubeStringForamtKey", &WinGameScreen::cubeStringForamtKey)
      .Field("menuSceneName", &WinGameScreen::menuSceneName)
      .Field("retryButton", &WinGameScreen::retryButton)
      .Field("menuButton", &WinGameScreen::menuButton)
      .Field("crownRewardRow", &WinGameScreen::crownRewardRow)
      .Field("cubeRewardRow", &WinGameScreen::cubeRewardRow);
}

void WinGameScreen::Awake() { mCanvas = gameObject()->GetComponent<Canvas>(); }

void WinGameScreen::Start() { LightEnabled(false); }

// The connections live from enable to disable, so a disabled screen gets no clicks and enabling it
// again does not subscribe twice.
void WinGameScreen::OnEnable() {
  retryConn_ = OnClick(retryButton, this, [this] { ReloadScene(); });
  menuConn_ = OnClick(menuButton, this, [this] { ExitLevel(); });
}

void WinGameScreen::OnDisable() {
  retryConn_.Disconnect();
  menuConn_.Disconnect();
}

void WinGameScreen::DisplayScreen(const std::string& record, int cIndex, int crownReward, int cubeReward) {
  if (recordTMP) recordTMP->SetText(record);
  // Keeps the index usable for both the colour table and crownTextKey, which has four entries: -1
  // becomes 0, and a grade past the end becomes the last one.
  crownIndex = std::clamp(cIndex, 0, VexoData::crownLength - 1);
  clearCrownReward = crownReward;
  clearCubeReward = cubeReward;
  if (crown) crown->SetColor(VexoData::CrownColor(crownIndex));
  StartRoutine(Reveal());
}

void WinGameScreen::ExitLevel() {
  // Stopped before the scene changes, so no later step starts gems or shows a row while the stage
  // is being left.
  StopAllRoutines();
  if (gemAnimator) gemAnimator->StopGemAnimation();
  StageUILink::ExitLevel();
  StageUILink::LoadLevelScene(menuSceneName);
}

void WinGameScreen::ReloadScene() {
  // A refused retry (no spanner left) only shows its notice: the sequence
  // and the gems go on under it.
  if (StageUILink::CanRetry()) {
    StopAllRoutines();
    revealing_ = false;
    if (gemAnimator) gemAnimator->StopGemAnimation();
  }
  StageUILink::RetryStage();
}

void WinGameScreen::LightEnabled(bool enabled) {
  for (auto& light : pointLight) {
    if (light) light->SetEnabled(enabled);
  }
}

// The format receives crown colour, crown name and gem amount in that order, so the localized text
// depends on it.
std::string WinGameScreen::CrownLineText() const {
  return FormatText(LocalizationManager::GetDynamicText(crownStringForamtKey),
                    {VexoData::crownColor[size_t(crownIndex)],
                     LocalizationManager::GetDynamicText(crownTextKey[size_t(crownIndex)]),
                     std::to_string(clearCrownReward)});
}

std::string WinGameScreen::CubeLineText() const {
  return FormatText(LocalizationManager::GetDynamicText(cubeStringForamtKey), {std::to_string(clearCubeReward)});
}

// The fade runs on the canvas group and the movement on its RectTransform, so each target needs
// its own Kill; otherwise a leftover hide tween would pull against the new one. With y0 at -84 the
// line starts at -124 and reaches -84 in half a second.
void WinGameScreen::ShowRewardLine(const std::string& text, float y0) {
  if (rewardFade) {
    Tweens::Kill(rewardFade.get());
    rewardFade->SetAlpha(0);
    Tweens::Fade(rewardFade.get(), 1, 0.5f);
  }
  if (rewardTMP) rewardTMP->SetText(text);
  if (auto* line = rewardFade ? dynamic_cast<RectTransform*>(rewardFade->transform()) : nullptr) {
    Tweens::Kill(line);
    line->SetAnchoredPosition({0, y0 - kRewardTravel});
    Tweens::AnchorPosY(line, kRewardRestY, 0.5f);
  }
}

void WinGameScreen::ListReward(GameObject* row, const std::string& text) {
  if (!row) return;
  if (Text* label = row->GetComponentInChildren<Text>(true)) label->SetText(text);
  row->SetActive(true);
}

// The line leaves upwards, from -84 to -44. Its half second fits into the 0.6 s that Reveal waits
// before the next line.
void WinGameScreen::HideRewardLine() {
  if (!rewardFade) return;
  Tweens::Kill(rewardFade.get());
  Tweens::Fade(rewardFade.get(), 0, 0.5f);
  if (auto* line = dynamic_cast<RectTransform*>(rewardFade->transform())) {
    Tweens::Kill(line);
    Tweens::AnchorPosY(line, kRewardRestY + kRewardTravel, 0.5f);
  }
}

// The waits put the crown line at 3.3 s, its gems at 3.9 s and its listing at 4.8 s. With a cube
// reward the second line comes at 5.4 s and the sequence ends at 6.9 s. Both ways out must clear
// revealing_.
Routine WinGameScreen::Reveal() {
  revealing_ = true;
  if (mCanvas) mCanvas->SetEnabled(true);
  const Vector3 gemStart = gemIcon ? gemIcon->transform()->position() : Vector3(0);
  animateGemSpawnPosition = {gemStart.x, gemStart.y};
  auto* own = dynamic_cast<RectTransform*>(transform());
  const float w = own ? own->rect().width : 1280.0f;

  // 1-2: the dimmer slides in from the right, then the banner from the left.
  if (fade) {
    Transform* t = fade->transform();
    const float x0 = t->localPosition().x;
    t->SetLocalPosition(t->localPosition() + Vector3(w, 0, 0));
    Tweens::LocalMoveX(t, x0, 0.4f).SetEase(Ease::InOutSine);
  }
  float bannerX0 = 0;
  if (topBackground) {
    Transform* t = topBackground->transform();
    bannerX0 = t->localPosition().x;
    // Moved aside at once but brought back only after the wait, so bannerX0 has to keep the
    // resting x across it.
    t->SetLocalPosition(t->localPosition() - Vector3(w, 0, 0));
  }
  co_await WaitForSeconds(0.3f);
  if (topBackground) Tweens::LocalMoveX(topBackground->transform(), bannerX0, 0.4f).SetEase(Ease::InOutSine);
  co_await WaitForSeconds(1.0f);

  // 3: the crown, with lights, confetti and the fanfare.
  LightEnabled(true);
  if (crown) crown->gameObject()->SetActive(true);
  if (confetti) {
    confetti->gameObject()->SetActive(true);
    confetti->Play();
  }
  SafetyPlayEffect(victorySFX);
  co_await WaitForSeconds(1.2f);

  // 4: the buttons.
  if (bottomButton) bottomButton->gameObject()->SetActive(true);
  co_await WaitForSeconds(0.8f);

  // 5-7: the crown reward.
  auto* line = rewardFade ? dynamic_cast<RectTransform*>(rewardFade->transform()) : nullptr;
  // Read once, before the first line moves: hiding leaves the line at -44, so reading it again
  // would start the cube line from a different height than the crown line.
  const float y0 = line ? line->anchoredPosition().y : kRewardRestY;
  ShowRewardLine(CrownLineText(), y0);
  co_await WaitForSeconds(0.6f);
  if (gemAnimator) gemAnimator->PlayGemAnimation(clearCrownReward, Vector3(gemStart.x, gemStart.y, 0));
  co_await WaitForSeconds(0.9f);
  HideRewardLine();
  ListReward(crownRewardRow.get(), CrownLineText());
  if (clearCubeReward <= 0) {
    revealing_ = false;
    co_return;
  }
  co_await WaitForSeconds(0.6f);

  // 8-10: the cube reward.
  ShowRewardLine(CubeLineText(), y0);
  co_await WaitForSeconds(0.6f);
  if (gemAnimator) gemAnimator->PlayGemAnimation(clearCubeReward, Vector3(gemStart.x, gemStart.y, 0));
  co_await WaitForSeconds(0.9f);
  HideRewardLine();
  ListReward(cubeRewardRow.get(), CubeLineText());
  revealing_ = false;
}

}  // namespace vexo
