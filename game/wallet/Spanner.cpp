#include "game/wallet/Spanner.h"

#include <cstdio>

#include "game/core/Utility.h"
#include "game/data/GameManager.h"

namespace vexo {

Event<int> Spanner::onEarnSpanner;
Event<> Spanner::useSpanner;
Event<int, bool> Gem::onEarnGem;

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
  if (!GameManager::instanceExists) return;
  mGameManager = GameManager::instance.get();
  currentSpanner = mGameManager->GetSpannerAmount();
  std::optional<std::string> next, last;
  mGameManager->GetSpannerDateTime(next, last);
  nextSpannerTime = WallClock::ParseOrNow(next);
  lastSpannerTime = WallClock::ParseOrNow(last);
}

void Spanner::OnEnable() {
  earnConn_ = ScopedConnection(onEarnSpanner, onEarnSpanner.Subscribe(this, [this](int n) { OnEarnSpanner(n); }));
  useConn_ = ScopedConnection(useSpanner, useSpanner.Subscribe(this, [this] { UseSpanner(); }));
  if (started_ && currentSpanner < maxSpanner) StartRestore();
}

void Spanner::OnDisable() {
  earnConn_.Disconnect();
  useConn_.Disconnect();
  // The next activation starts a new routine, which catches up on its first tick.
  StopRoutine(restoreRoutine_);
  isRestoring = false;
}

void Spanner::Start() {
  started_ = true;
  UpdateSpanner(false);
  ShowCountdown("");
  if (currentSpanner < maxSpanner) StartRestore();
}

void Spanner::UpdateSpanner(bool save) {
  SetLabel(spannerAmountTMP, spannerText, std::to_string(currentSpanner));
  if (mGameManager) mGameManager->SetSpannerAmount(currentSpanner, save);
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
  if (currentSpanner <= 0) return;
  currentSpanner -= 1;
  if (!mGameManager) return;
  UpdateSpanner(true);
  if (isRestoring) return;
  if (currentSpanner + 1 == maxSpanner) nextSpannerTime = WallClock::Now() + std::chrono::seconds(restoreDuration);
  StartRestore();
}

void Spanner::OnEarnSpanner(int amount) {
  currentSpanner = Utility::SaturatingAdd(currentSpanner, amount);
  if (!mGameManager) return;
  UpdateSpanner(true);
  UpdateSpannerTimer();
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
  if (mGameManager) {
    mGameManager->SetSpannerDateTime(WallClock::Format(nextSpannerTime), WallClock::Format(lastSpannerTime), false);
    mGameManager->SetSpannerAmount(currentSpanner, false);
    mGameManager->CurrecnyStateSave();
  }
  return true;
}

// ---------------------------------------------------------------------------

void Gem::Reflect(FieldTable<Gem>& t) { t.Field("gemAmountTMP", &Gem::gemAmountTMP); }

void Gem::OnEnable() {
  earnConn_ = ScopedConnection(onEarnGem, onEarnGem.Subscribe(this, [this](int n, bool show) { OnEarnGem(n, show); }));
  // While this display was off it heard no gem event, so its count may be
  // stale; the next earn would save that stale count over the real one.
  if (loaded_ && GameManager::instanceExists) {
    gemAmount = displayGemAmount = GameManager::instance->GetGemAount();
    UpdateDisplayText();
  }
}

void Gem::OnDisable() { earnConn_.Disconnect(); }

void Gem::Start() { OnFirstFrame(); }

void Gem::OnFirstFrame() {
  loaded_ = true;
  if (!GameManager::instanceExists) return;
  gemAmount = displayGemAmount = GameManager::instance->GetGemAount();
  UpdateDisplayText();
}

void Gem::OnEarnGem(int increasement, bool updateDisplay) {
  gemAmount = Utility::SaturatingAdd(gemAmount, increasement);
  if (updateDisplay) displayGemAmount = gemAmount;
  UpdateGem(true);
}

void Gem::UpdateGem(bool save) {
  UpdateDisplayText();
  if (save && GameManager::instanceExists) {
    GameManager::instance->SetGemAmount(gemAmount, false);
    GameManager::instance->CurrecnyStateSave();
  }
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
