#pragma once
// The wallets: spanners (play energy, restored one per restoreDuration of
// real time up to the cap, also while the game is closed) and gems. Counts
// and the two restore times live in the player's progress (the game
// manager's); the global events change them there, and these components show
// the counts as the progress announces them. The spanner component also runs
// the restore clock.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/TweenMove.h"
#include "game/data/ProgressEvent.h"
#include "game/data/VexoData.h"
#include "game/wallet/WallClock.h"

namespace vexo {

class GameManager;
class PlayerProgress;

class Spanner : public Behaviour {
 public:
  static void Reflect(FieldTable<Spanner>& t);

  // Earn and use spanners in the player's progress (also with no spanner
  // component in the scene); the components follow the new count.
  static ProgressEvent<int> onEarnSpanner;
  static ProgressEvent<> useSpanner;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // A race start: one spanner less (none at zero), and the restore clock runs.
  void UseSpanner();
  // Adverts: no cap, and the restore routine is not started here.
  void OnEarnSpanner(int amount);
  // Label := count; writes the count to the progress, saving when `save`.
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
  std::string spannerText;    // what spannerAmountTMP shows (kept without a label too)
  std::string countdownText;  // what restoreCountdownTMP shows

 private:
  PlayerProgress* Progress() const;
  // Listens to the progress's spanner count, once.
  void Follow();
  void OnSpannersChanged(int before, int after);
  void ShowCount();
  void StartRestore();
  Routine RestoreRoutine();
  // One second's work of the restore routine; false once the cap is reached.
  bool RestoreTick();
  void ShowCountdown(std::string text);
  Ref<GameManager> mGameManager;
  ScopedConnection countConn_;
  RoutineId restoreRoutine_ = 0;
  bool started_ = false;
  bool writing_ = false;  // this component is writing the count to the progress
};

class Gem : public Behaviour {
 public:
  static void Reflect(FieldTable<Gem>& t);

  // Credits (negative: spends) the player's progress, also with no gem
  // component in the scene; every active gem component follows.
  static ProgressEvent<int, bool> onEarnGem;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  // Loads the saved count into both amounts; derived displays extend it.
  virtual void OnFirstFrame();

  // Negative to spend; goes to the player's progress. With updateDisplay off
  // the count is saved at once while the number shown keeps its old value
  // (the win screen counts it up).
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
  // The game manager's progress, looked up once; null while there is none.
  PlayerProgress* Progress();
  // Listens to the progress's gem count, once.
  void Follow();
  void OnGemsChanged(int gems, bool updateDisplay);
  Ref<GameManager> mGameManager;
  ScopedConnection countConn_;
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
