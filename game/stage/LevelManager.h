#pragma once
// The stage's state machine. One per stage scene (not carried across scene
// changes): it puts the selected car into the stage, starts, pauses and
// resumes the race, ends it at the finish with rewards, a stored result and a
// leaderboard submission, and after an explosion shows the game-over screen
// and brings the car back at the last checkpoint.
//
// Other components read `gameState` (the car blows up only in Play, the
// finish line acts only in Play, the driving controls pause only in Intro or
// Play) and change it only through SetGameState (the tutorial excepted).
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/core/Singleton.h"
#include "game/race/GameState.h"
#include "game/race/RaceCamera.h"
#include "game/race/RaceCar.h"
#include "game/race/RaceControls.h"
#include "game/race/RaceEngineAudio.h"
#include "game/race/RaceHost.h"
#include "game/race/RaceMusic.h"
#include "game/race/RaceScreens.h"

namespace vexo {

class CurrencyInGame;
class GameManager;
class SavePointManager;
class Timer;
struct NiboCarDataSet;

// Also the race host (RaceHost): the driving page starts and pauses the race
// through it, the car reads the state from it, and the stage screens resume,
// restart and leave the race through it.
class LevelManager : public Singleton<LevelManager>, public RaceHost {
 public:
  static void Reflect(FieldTable<LevelManager>& t);

  // The finished run's time score for the leaderboard (board name, score).
  // The backend client subscribes its SubmitScore; nobody listening drops it.
  static Event<const std::string&, int> OnSubmitScore;
  // "Stage{n}Leaderboard".
  static std::string GetLeaderBoardName(int levelNumbering);

  void Awake() override;
  void OnDestroy() override;
  void Start() override { FirstFrame(); }

  // --- RaceHost
  GameState CurrentGameState() const override { return gameState; }
  void PauseRace() override { Pause(); }

  // Clones the selected car, places it, wires camera, explosion, controls and clock.
  virtual void FirstFrame();
  // First pedal or skill touch: Play, clock runs, one spanner used, music in.
  void StartRace() override;
  // Reached through SetGameState(Win) only.
  virtual void FinishRace();
  virtual void SetGameState(GameState newGameState);
  virtual void SetPauseEngineAudio(bool pause);
  // Back or pause key; acts only in Intro and Play.
  virtual void Pause();
  // Back to the state before the pause; does nothing unless paused.
  void UnPause(bool openInputUI) override;
  void SetTimeScale(float scale) override;
  virtual void LazyLoad(const NiboCarDataSet& carData);
  // The car's explosion event: GameOver, clock stopped (it keeps its time),
  // game-over screen 1.5 s later.
  virtual void ExplodeCar();
  // Starts LazyRestart as a routine.
  void RestartGame() override;
  // Puts the car back at the last checkpoint and respawns that section;
  // waits for physics steps, so start it as a routine.
  virtual Routine LazyRestart();
  // The stage from its start line, no reload (see RaceHost): every section
  // respawned, checkpoints armed again with their walls open, the cubes of
  // this run back, the clock at zero, the car at the start, state Intro.
  bool RestartFromStart() override;
  bool GhostShown() const override;
  void ShowGhost(bool shown) override;
  // The win screen leaves the stage; the screen starts the scene change itself.
  void ExitLevel() override;

  GameState GetGameState() const { return gameState; }

  // --- authored
  bool testMode = false;
  Ref<RaceCamera> m_Camera;
  Ref<SavePointManager> saveManager;
  Ref<RaceMusic> bgmPlayer;
  Ref<RaceWinScreen> winGameScreen;
  Ref<vexo::Timer> timer;
  Ref<RaceControls> mobileInput;
  Ref<RaceGameOverScreen> gameOverScreen;
  Ref<CurrencyInGame> m_Currency;
  // --- runtime
  Ref<RaceCar> m_Car;
  GameState oldGameState = GameState::Intro;
  GameState gameState = GameState::Intro;

 protected:
  int explosions = 0;  // in this scene, for the run report
  bool fell_ = false;  // the last explosion was a fall off the course
  Ref<GameManager> mGameManager;  // found on the first frame; empty in a stage run without one
  Routine DisplayGameOverScreen();
  // Clones the selected car, hands it to the checkpoints, the camera and the
  // controls, and listens to its explosion. False when there is no car to place.
  bool PlaceSelectedCar(GameManager& gm);
  // Gathers the exploded car and shows it again at the last checkpoint with
  // that section respawned; the caller brings its displays back.
  Routine PutCarBack();
  // Whether a restart from the start line may happen in this state.
  bool CanRestartFromStart() const;
  void RestartFromStartNow();

 private:
  Ref<RaceEngineAudio> engineAudio;
  bool restart = false;  // set by the first race start: later ones are restarts
  // The stage's clock when it is switched on: the one the level manager
  // starts, stops and resets (the clock's global events reach the same one).
  Timer* RunningClock() const;
  ScopedConnection explodeConn_;
};

}  // namespace vexo
