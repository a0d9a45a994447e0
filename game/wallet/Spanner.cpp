#include "game/wallet/Spanner.h"

#include <cstdio>

#include "game/core/Utility.h"
#include "game/data/GameManager.h"

namespace vexo {

ProgressEvent<int> Spanner::onEarnSpanner([](int amount) {
  if (PlayerProgress* progress = GameManager::Progress()) progress->EarnSpanner(amount);
});
ProgressEvent<> Spanner::useSpanner([] {
  if (PlayerProgress* progress = GameManager::Progress()) progress->UseSpanner();
});
ProgressEvent<int, bool> Gem::onEarnGem([](int amount, bool updateDisplay) {
  if (PlayerProgress* progress = GameManager::Progress()) progress->EarnGem(amount, updateDisplay);
});

namespace {
void SetLabel(const Ref<Text>& label, std::string& shown, std::string text) {
  shown = std::move(text);
  if (label) label->SetText(shown);
}
}  // namespace

void Spanner::Reflect(FieldTable<Spanner>& t) {
  t.Field("spannerAmountTMP", &Spanner::spannerAmountTMP)
      .Field("restoreCountdownTMP", &Spanner::restoreCountdownTMP)
      .Field("maxSpanner", &Spanner::maxSpanner)
      .Field("restoreDuration", &Spanner::restoreDuration);
}

void Spanner::Awake() {
  const LocalDateTime now = WallClock::Now();
  nextSpannerTime = lastSpannerTime = now;
  mGameManager = GameManager::instance.get();
  if (!mGameManager) return;
  const PlayerProgress& progress = mGameManager->progress();
  currentSpanner = progress.Spanners();
  std::optional<std::string> next, last;
  progress.GetSpannerDateTime(next, last);
  nextSpannerTime = WallClock::ParseOrNow(next);
  lastSpannerTime = WallClock::ParseOrNow(last);
}

PlayerProgress* Spanner::Progress() const { return mGameManager ? &mGameManager->progress() : nullptr; }

void Spanner::Follow() {
  PlayerProgress* progress = Progress();
  if (!progress || countConn_.connected()) return;
  countConn_ = progress->onSpannersChanged.Connect(
      this, [this](int before, int after) { OnSpannersChanged(before, after); });
  // Uses and credits while this component was off went to the progress.
  if (started_) currentSpanner = progress->Spanners();
}

void Spanner::OnEnable() {
  Follow();
  if (started_ && currentSpanner < maxSpanner) StartRestore();
}

void Spanner::OnDisable() {
  countConn_.Disconnect();
  // The next activation starts a new routine, which catches up on its first tick.
  StopRoutine(restoreRoutine_);
  isRestoring = false;
}

void Spanner::Start() {
  started_ = true;
  Follow();
  UpdateSpanner(false);
  ShowCountdown("");
  if (currentSpanner < maxSpanner) StartRestore();
}

void Spanner::ShowCount() { SetLabel(spannerAmountTMP, spannerText, std::to_string(currentSpanner)); }

void Spanner::UpdateSpanner(bool save) {
  ShowCount();
  if (PlayerProgress* progress = Progress()) {
    writing_ = true;
    progress->SetSpanners(currentSpanner, save);
    writing_ = false;
  }
}

void Spanner::UpdateSpannerTimer() {
  if (currentSpanner >= maxSpanner) {
    ShowCountdown("");
    return;
  }
  // Whole seconds left, rounded up: a spanner due in 119.4 s shows 02:00, and
  // so does one due in exactly 120 s. Hours are not shown.
  using namespace std::chrono;
  const auto left = duration_cast<milliseconds>(nextSpannerTime - WallClock::Now()).count();
  const long long secs = left <= 0 ? 0 : (left + 999) / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld", (secs / 60) % 60, secs % 60);
  ShowCountdown(text);
}

void Spanner::ShowCountdown(std::string text) { SetLabel(restoreCountdownTMP, countdownText, std::move(text)); }

void Spanner::UseSpanner() {
  if (PlayerProgress* progress = Progress()) {
    progress->UseSpanner();  // OnSpannersChanged does the rest
    return;
  }
  if (currentSpanner > 0) --currentSpanner;
}

void Spanner::OnEarnSpanner(int amount) {
  if (PlayerProgress* progress = Progress()) {
    progress->EarnSpanner(amount);
    return;
  }
  currentSpanner = Utility::SaturatingAdd(currentSpanner, amount);
}

void Spanner::OnSpannersChanged(int before, int after) {
  if (writing_) return;
  currentSpanner = after;
  ShowCount();
  if (after > before) {
    UpdateSpannerTimer();  // empties at or above the cap
    return;
  }
  if (after == before || isRestoring) return;
  // A spanner fewer: the restore clock starts, its first period from now
  // when the count was at the cap.
  if (before == maxSpanner) nextSpannerTime = WallClock::Now() + std::chrono::seconds(restoreDuration);
  StartRestore();
}

void Spanner::StartRestore() {
  // One routine at a time: a component switched off and on keeps its routine
  // running (only deactivating the object stops it).
  StopRoutine(restoreRoutine_);
  restoreRoutine_ = StartRoutine(RestoreRoutine());
}

Routine Spanner::RestoreRoutine() {
  UpdateSpannerTimer();
  isRestoring = true;
  while (RestoreTick()) co_await WaitForSecondsRealtime(1);
}

bool Spanner::RestoreTick() {
  if (currentSpanner >= maxSpanner) {
    isRestoring = false;
    return false;
  }
  using std::chrono::seconds;
  const LocalDateTime now = WallClock::Now();
  const seconds period{restoreDuration};
  // A device clock moved back would leave the next spanner hours or days
  // away (directly, or through a lastSpannerTime in the future); nobody waits
  // longer than one period for it.
  auto clampToOnePeriod = [&](LocalDateTime t) { return t > now + period ? now + period : t; };
  nextSpannerTime = clampToOnePeriod(nextSpannerTime);

  LocalDateTime v = nextSpannerTime;
  bool granted = false;
  // Due at v means granted at v: a fresh wallet, whose times read as the time
  // of loading, gets its spanner on the first tick even when the clock has
  // not moved on since loading.
  while (now >= v && currentSpanner < maxSpanner) {
    currentSpanner += 1;
    UpdateSpanner(false);
    if (lastSpannerTime > v) v = lastSpannerTime;
    v += period;
    granted = true;
  }
  if (granted) {
    lastSpannerTime = WallClock::Now();
    nextSpannerTime = clampToOnePeriod(v);
  }
  UpdateSpannerTimer();
  UpdateSpanner(false);
  if (PlayerProgress* progress = Progress()) {
    progress->SetSpannerDateTime(WallClock::Format(nextSpannerTime), WallClock::Format(lastSpannerTime), false);
    progress->CurrencyStateSave();
  }
  return true;
}

// ---------------------------------------------------------------------------

void Gem::Reflect(FieldTable<Gem>& t) { t.Field("gemAmountTMP", &Gem::gemAmountTMP); }

PlayerProgress* Gem::Progress() {
  if (!mGameManager) mGameManager = GameManager::instance.get();
  return mGameManager ? &mGameManager->progress() : nullptr;
}

void Gem::Follow() {
  PlayerProgress* progress = Progress();
  if (!progress || countConn_.connected()) return;
  countConn_ = progress->onGemsChanged.Connect(this, [this](int gems, bool show) { OnGemsChanged(gems, show); });
  // While this display was off it heard no change, so its count may be stale.
  if (loaded_) {
    gemAmount = displayGemAmount = progress->Gems();
    UpdateDisplayText();
  }
}

void Gem::OnEnable() { Follow(); }

void Gem::OnDisable() { countConn_.Disconnect(); }

void Gem::Start() { OnFirstFrame(); }

void Gem::OnFirstFrame() {
  loaded_ = true;
  // A stage started on its own may activate this display before its game manager.
  Follow();
  const PlayerProgress* progress = Progress();
  if (!progress) return;
  gemAmount = displayGemAmount = progress->Gems();
  UpdateDisplayText();
}

void Gem::OnEarnGem(int increasement, bool updateDisplay) {
  if (PlayerProgress* progress = Progress()) {
    progress->EarnGem(increasement, updateDisplay);  // OnGemsChanged shows it
    return;
  }
  gemAmount = Utility::SaturatingAdd(gemAmount, increasement);
  if (updateDisplay) displayGemAmount = gemAmount;
  UpdateGem(false);
}

void Gem::OnGemsChanged(int gems, bool updateDisplay) {
  gemAmount = gems;
  if (updateDisplay) displayGemAmount = gems;
  UpdateDisplayText();
}

void Gem::UpdateGem(bool save) {
  UpdateDisplayText();
  PlayerProgress* progress = Progress();
  if (!save || !progress) return;
  if (progress->Gems() != gemAmount) progress->SetGems(gemAmount, false);
  progress->CurrencyStateSave();
}

void Gem::UpdateDisplayText() { SetLabel(gemAmountTMP, gemText, std::to_string(displayGemAmount)); }

// ---------------------------------------------------------------------------

void CurrencyInGame::Reflect(FieldTable<CurrencyInGame>& t) {
  t.Field("spanner", &CurrencyInGame::spanner).Field("gem", &CurrencyInGame::gem).Field("mPanel", &CurrencyInGame::mPanel);
}

void CurrencyInGame::SlideUp() {
  if (!mPanel) return;
  mPanel->SetAnchoredPosition({0, 0});
  mPanel->MoveOffsetTween({0, 80}, 0.35f, true);
}

void CurrencyInGame::SlideDown() {
  if (!mPanel) return;
  mPanel->SetAnchoredPosition({0, 80});
  mPanel->MoveOffsetTween({0, -80}, 0.35f, true);
}

void CurrencyInGame::RePosition() {
  if (!mPanel) return;
  mPanel->KillTweens();
  mPanel->SetAnchoredPosition({0, 0});
}

}  // namespace vexo
