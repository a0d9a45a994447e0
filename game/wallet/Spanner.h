#pragma once
// The wallets: spanners (play energy, restored one per restoreDuration of
// real time up to the cap, also while the game is closed) and gems. Counts
// and the two restore times live in the game manager's wallet record; these
// components change, show and save them, and listen to the global events.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/TweenMove.h"
#include "game/data/VexoData.h"
#include "game/wallet/WallClock.h"

namespace vexo {

class GameManager;

class Spanner : public Behaviour {
 public:
  static void Reflect(FieldTable<Spanner>& t);

  // Each active spanner component runs OnEarnSpanner / UseSpanner.
  static Event<int> onEarnSpanner;
  static Event<> useSpanner;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // A race start: one spanner less (none at zero), and the restore clock runs.
  void UseSpanner();
  // Adverts: no cap, and the restore routine is not started here.
  void OnEarnSpanner(int amount);
  // Label := count; writes the count to the game manager, saving when `save`.
  void UpdateSpanner(bool save);
  // Countdown to the next spanner as mm:ss, or empty at the cap.
  void UpdateSpannerTimer();

  // --- authored
  Ref<Text> spannerAmountTMP;
  Ref<Text> restoreCountdownTMP;
  int maxSpanner = VexoData::maxSpannerAmount;
  int restoreDuration = VexoData::spannerRestoreDuration;
  // --- runtime
  bool isRestoring = false;
  int currentSpanner = 0;
  LocalDateTime nextSpannerTime{};
  LocalDateTime lastSpannerTime{};
  Ref<GameManager> mGameManager;
  std::string spannerText;    // what spannerAmountTMP shows (kept without a label too)
  std::string countdownText;  // what restoreCountdownTMP shows

 private:
  void StartRestore();
  Routine RestoreRoutine();
  // One second's work of the restore routine; false once the cap is reached.
  bool RestoreTick();
  void ShowCountdown(std::string text);
  ScopedConnection earnConn_, useConn_;
  RoutineId restoreRoutine_ = 0;
  bool started_ = false;
};

class Gem : public Behaviour {
 public:
  static void Reflect(FieldTable<Gem>& t);

  // Each active gem component runs OnEarnGem(amount, updateDisplay).
  static Event<int, bool> onEarnGem;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  // Loads the saved count into both amounts; derived displays extend it.
  virtual void OnFirstFrame();

  // Negative to spend. With updateDisplay off the count is saved at once
  // while the number shown keeps its old value (the win screen counts it up).
  void OnEarnGem(int increasement, bool updateDisplay);
  void UpdateGem(bool save);

  // --- authored
  Ref<Text> gemAmountTMP;
  // --- runtime
  int gemAmount = 0;
  int displayGemAmount = 0;
  std::string gemText;  // what gemAmountTMP shows

 protected:
  virtual void UpdateDisplayText();

 private:
  ScopedConnection earnConn_;
  bool loaded_ = false;  // the first-frame step ran
};

// The stage's wallet panel: slides out of view at the race start and back at
// the finish. Positions are anchored positions; in view at (0, 0).
class CurrencyInGame : public Behaviour {
 public:
  static void Reflect(FieldTable<CurrencyInGame>& t);

  void SlideUp();
  void SlideDown();
  void RePosition();

  // --- authored
  Ref<vexo::Spanner> spanner;
  Ref<vexo::Gem> gem;
  Ref<TweenMove> mPanel;  // the panel's moving UI element
};

}  // namespace vexo
