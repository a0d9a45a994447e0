#pragma once
// The one owner of the save state. Created in the first scene, kept across
// scene changes, loads every record when it is created and offers the
// catalogues and the saved progress to the rest of the game.
//
// Records are XML texts in the key-value store ("LevelSave", "PlayerSave",
// "CurrencySave"; the volume is the float "VolumeSave"). Every save also keeps
// the previous good text under "<key>.backup" (the first save its own text). A stored record that cannot be
// read is restored from that backup; when the backup cannot be read either,
// the unreadable text is kept under "<key>.quarantine" and a new record is
// used. Either way one log line says so and loading goes on.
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
#include "game/data/PlayerState.h"

namespace vexo {

class KeyValueStore;

class GameManager : public Singleton<GameManager> {
 public:
  // --- authored
  std::shared_ptr<const LevelList> levelList;
  std::shared_ptr<const NiboCarList> carList;

  // --- runtime
  LevelState levelState;
  PlayerState playerState;
  CurrencyState currencyState;
  float soundVolume = 1;  // master volume in decibels, as the mixer takes it
  std::string levelKey = "LevelSave";
  std::string playerKey = "PlayerSave";
  std::string currencyKey = "CurrencySave";
  std::string volumeKey = "VolumeSave";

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

  static bool LoadCompleted() { return loadCompleted; }
  static bool UseDefaultSetting() { return useDefualtSetting; }
  static void SetUseDefaultSetting(bool value) { useDefualtSetting = value; }

  // Reads every record from PlayerPrefs' store (see the header comment for unreadable ones).
  void Load();
  // Stage progress, player, wallet, in that order.
  void AllSave();
  void LevelStateSave();
  void PlayerStateSave();
  void CurrecnyStateSave();
  void VoulmeSave();

  bool ContainedStage(const std::string& id) const;
  int GetIndexPlayedStage() const { return levelState.levelIndexPlayed; }
  void SetIndexPlayedStage(int index, bool save);
  int GetSpannerAmount() const { return currencyState.spanner; }
  void SetSpannerAmount(int amount, bool save);
  int GetGemAount() const { return currencyState.gem; }
  void SetGemAmount(int amount, bool save);
  void GetSpannerDateTime(std::optional<std::string>& next, std::optional<std::string>& last) const;
  void SetSpannerDateTime(std::optional<std::string> next, std::optional<std::string> last, bool save);

  bool HasCar(const std::string& id) const;
  // Appends without checking ownership; callers only pass cars not yet owned.
  void EarnedCar(const std::string& carId, bool save);
  NiboCarList::Car GetCarDataSet(const std::string& id) const;
  const std::string& GetBoardedCarId() const { return playerState.selectedCarId; }
  void SetSelectCar(const std::string& id, bool save);
  // The selected car's catalogue record. A selected id the catalogue no longer
  // has gives the default car "001" (or the first car) and logs it once, so a
  // stage always gets a car to clone. Null only for an empty catalogue.
  NiboCarList::Car GetSelectedCar() const;

  // First stage record with this id; null when none.
  StageSaveState* GetLevelSave(const std::string& id);
  const StageSaveState* GetLevelSave(const std::string& id) const;
  // False also when there is no record.
  bool IsCompleted(const std::string& id) const;
  // Catalogue entry of the active scene; null outside stage scenes.
  LevelList::Item GetCurrentSceneLevelItem() const;
  StageSaveState* GetLevelSaveForCurrentScene();
  // Records a finished run of the active scene's stage and saves the stage
  // progress; does nothing in a scene without a stage record.
  void SaveLeveForCurrentScene(int score, const std::vector<bool>& earnedCube, int crown);
  // Stage records per best crown grade; records without a crown count nowhere.
  std::array<int, 4> GetAllCrown() const;

  float GetVolumeValue() const { return soundVolume; }
  void SetVolume(float value, bool save);

  static std::string BackupKey(const std::string& key) { return key + ".backup"; }
  static std::string QuarantineKey(const std::string& key) { return key + ".quarantine"; }

 private:
  enum class Stored { Absent, Read, Recovered, Quarantined };
  template <typename R>
  Stored ReadStored(KeyValueStore& store, const std::string& key, R& out, std::string& goodText);
  template <typename R>
  void SaveRecord(const std::string& key, const R& record, std::string& goodText);
  bool AppendMissingStages();

  // The stored text each record was last read from or written as: the next
  // save moves it to the backup key.
  std::string levelText_, playerText_, currencyText_;
  ScopedConnection sceneLoadedConn_;
  mutable std::string reportedMissingCar_;
};

}  // namespace vexo
