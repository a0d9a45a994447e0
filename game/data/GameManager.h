#pragma once
// The one owner of the save state. Created in the first scene, kept across
// scene changes, loads every record when it is created and offers the
// catalogues and the saved progress to the rest of the game.
//
// The records, their saves and the wallet's rules live in the player-progress
// model it holds (PlayerProgress.h, which also says how unreadable records are
// recovered); the operations here are the game's names for them.
//
// Pointers handed out (stage records, catalogue entries) stay valid for the
// life of the manager: stage records are only appended to during Load().
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/core/Singleton.h"
#include "game/data/CurrencyState.h"
#include "game/data/LevelList.h"
#include "game/data/LevelState.h"
#include "game/data/NiboCarList.h"
#include "game/data/PlayerProgress.h"
#include "game/data/PlayerState.h"

namespace vexo {

class GameManager : public Singleton<GameManager> {
 public:
  // --- authored
  std::shared_ptr<const LevelList> levelList;
  std::shared_ptr<const NiboCarList> carList;

  // --- runtime
 private:
  PlayerProgress progress_;

 public:
  // The model's records under the names the game uses for them.
  LevelState& levelState = progress_.levelState;
  PlayerState& playerState = progress_.playerState;
  CurrencyState& currencyState = progress_.currencyState;
  float& soundVolume = progress_.soundVolume;
  std::string& levelKey = progress_.levelKey;
  std::string& playerKey = progress_.playerKey;
  std::string& currencyKey = progress_.currencyKey;
  std::string& volumeKey = progress_.volumeKey;

  static inline bool loadCompleted = false;
  // Set when the store held no stage progress: the title sends the player to the tutorial.
  static inline bool useDefualtSetting = false;

  static void Reflect(FieldTable<GameManager>& t) {
    t.Field("levelList", &GameManager::levelList).Field("carList", &GameManager::carList);
  }

  // Keeps the object across scene changes, registers the instance, loads, asks for 60 fps.
  void Awake() override;
  // Reports a save the store could not write (see onSaveFailed).
  void Update() override;

  // Raised on the main thread, once per run of failing saves, with the store's
  // message. The game goes on; the values stay in memory and are retried.
  static inline Event<const std::string&> onSaveFailed;

  // The player's progress this manager holds.
  PlayerProgress& progress() { return progress_; }
  const PlayerProgress& progress() const { return progress_; }
  // The live game manager's progress; null when there is none (a scene run on its own without one).
  static PlayerProgress* Progress() { return instanceExists ? &instance->progress_ : nullptr; }

  static bool LoadCompleted() { return loadCompleted; }
  static bool UseDefaultSetting() { return useDefualtSetting; }
  static void SetUseDefaultSetting(bool value) { useDefualtSetting = value; }

  // Reads every record from PlayerPrefs' store (see PlayerProgress.h for unreadable ones).
  void Load();
  // Stage progress, player, wallet, in that order.
  void AllSave() { progress_.AllSave(); }
  void LevelStateSave() { progress_.LevelStateSave(); }
  void PlayerStateSave() { progress_.PlayerStateSave(); }
  void CurrecnyStateSave() { progress_.CurrencyStateSave(); }
  void VoulmeSave() { progress_.VolumeSave(); }

  bool ContainedStage(const std::string& id) const { return progress_.ContainedStage(id); }
  int GetIndexPlayedStage() const { return levelState.levelIndexPlayed; }
  void SetIndexPlayedStage(int index, bool save) { progress_.SetIndexPlayedStage(index, save); }
  int GetSpannerAmount() const { return progress_.Spanners(); }
  void SetSpannerAmount(int amount, bool save) { progress_.SetSpanners(amount, save); }
  int GetGemAount() const { return progress_.Gems(); }
  void SetGemAmount(int amount, bool save) { progress_.SetGems(amount, save); }
  void GetSpannerDateTime(std::optional<std::string>& next, std::optional<std::string>& last) const {
    progress_.GetSpannerDateTime(next, last);
  }
  void SetSpannerDateTime(std::optional<std::string> next, std::optional<std::string> last, bool save) {
    progress_.SetSpannerDateTime(std::move(next), std::move(last), save);
  }

  bool HasCar(const std::string& id) const { return progress_.HasCar(id); }
  // Appends without checking ownership; callers only pass cars not yet owned.
  void EarnedCar(const std::string& carId, bool save) { progress_.EarnedCar(carId, save); }
  NiboCarList::Car GetCarDataSet(const std::string& id) const;
  const std::string& GetBoardedCarId() const { return playerState.selectedCarId; }
  void SetSelectCar(const std::string& id, bool save) { progress_.SetSelectCar(id, save); }
  // The selected car's catalogue record. A selected id the catalogue no longer
  // has gives the default car "001" (or the first car) and logs it once, so a
  // stage always gets a car to clone. Null only for an empty catalogue.
  NiboCarList::Car GetSelectedCar() const;
  // A car the command line asked for (--car), driven on this run's stages in
  // place of the selected one and never saved; empty when none.
  static inline std::string carForThisRun;
  // The car a stage clones: the run's car when one was asked for (null when
  // the catalogue has no such car), else the selected one.
  NiboCarList::Car GetCarToDrive() const {
    return carForThisRun.empty() ? GetSelectedCar() : GetCarDataSet(carForThisRun);
  }

  // First stage record with this id; null when none.
  StageSaveState* GetLevelSave(const std::string& id) { return progress_.GetLevelSave(id); }
  const StageSaveState* GetLevelSave(const std::string& id) const { return progress_.GetLevelSave(id); }
  // False also when there is no record.
  bool IsCompleted(const std::string& id) const { return progress_.IsCompleted(id); }
  // Catalogue entry of the active scene; null outside stage scenes.
  LevelList::Item GetCurrentSceneLevelItem() const;
  StageSaveState* GetLevelSaveForCurrentScene();
  // Records a finished run of the active scene's stage and saves the stage
  // progress; does nothing in a scene without a stage record.
  void SaveLeveForCurrentScene(int score, const std::vector<bool>& earnedCube, int crown);
  // Stage records per best crown grade; records without a crown count nowhere.
  std::array<int, 4> GetAllCrown() const { return progress_.GetAllCrown(); }

  float GetVolumeValue() const { return soundVolume; }
  void SetVolume(float value, bool save) { progress_.SetVolume(value, save); }

  static std::string BackupKey(const std::string& key) { return PlayerProgress::BackupKey(key); }
  static std::string QuarantineKey(const std::string& key) { return PlayerProgress::QuarantineKey(key); }

 private:
  ScopedConnection sceneLoadedConn_;
  mutable std::string reportedMissingCar_;
};

}  // namespace vexo
