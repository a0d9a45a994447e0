#pragma once
// The player's progress: the stage records, the owned and selected cars, the
// wallet and the volume, read from and saved to the key-value store.
//
// A plain object. The game manager holds the one the game plays with; a test
// makes its own over an in-memory store. Every change of a wallet count goes
// through here and is then announced (onGemsChanged, onSpannersChanged), and
// the wallet displays only follow those announcements. So a credit is saved
// whether or not a display is there to show it, and no display can save a
// stale count over the real one.
//
// Records are XML texts in the store ("LevelSave", "PlayerSave",
// "CurrencySave"; the volume is the float "VolumeSave"). Every save also keeps
// the previous good text under "<key>.backup" (the first save its own text). A
// stored record that cannot be read, or holds a value outside its ranges
// (RecordChecks.h), is restored from that backup; failing that, from the
// newest copy of an earlier start that has it (StoreRecovery.h); failing that
// the stored text is kept under "<key>.quarantine" and the record is mended
// (out of range) or started anew (unreadable). Each time one log line says so,
// the title tells the player (SaveNotice.h), and loading goes on.
//
// Pointers to stage records stay valid until the next Load(): records are
// only appended to there.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/data/CurrencyState.h"
#include "game/data/LevelList.h"
#include "game/data/LevelState.h"
#include "game/data/PlayerState.h"

namespace vexo {

class KeyValueStore;

class PlayerProgress {
 public:
  // `store` must outlive this object; null means the store the app opened
  // (PlayerPrefs), looked up on each read and save.
  explicit PlayerProgress(KeyValueStore* store = nullptr) : store_(store) {}
  PlayerProgress(const PlayerProgress&) = delete;
  PlayerProgress& operator=(const PlayerProgress&) = delete;

  // --- the records (the game manager shows them under the same names)
  LevelState levelState;
  PlayerState playerState;
  CurrencyState currencyState;
  float soundVolume = 1;  // master volume in decibels, as the mixer takes it
  std::string levelKey = "LevelSave";
  std::string playerKey = "PlayerSave";
  std::string currencyKey = "CurrencySave";
  std::string volumeKey = "VolumeSave";

  // Reads every record and gives each stage of `levels` that has none a new
  // one (at the end, in catalogue order). True when the store held no stage
  // progress at all: a first run.
  bool Load(const LevelList* levels);
  // Stage progress, player, wallet, in that order.
  void AllSave();
  void LevelStateSave();
  void PlayerStateSave();
  void CurrencyStateSave();
  void VolumeSave();

  // --- stages
  // First stage record with this id; null when none.
  StageSaveState* GetLevelSave(const std::string& id);
  const StageSaveState* GetLevelSave(const std::string& id) const;
  bool ContainedStage(const std::string& id) const { return GetLevelSave(id) != nullptr; }
  // False also when there is no record.
  bool IsCompleted(const std::string& id) const;
  void SetIndexPlayedStage(int index, bool save);
  // A finished run of stage `id`: the best score and the best crown are kept
  // apart, the cube flags replaced; saves the stage progress. False (nothing
  // changed or saved) when the stage has no record.
  bool RecordRun(const std::string& id, int score, const std::vector<bool>& earnedCube, int crown);
  // Stage records per best crown grade; records without a crown count nowhere.
  std::array<int, 4> GetAllCrown() const;

  // --- cars
  bool HasCar(const std::string& id) const;
  // Appends without checking ownership; callers only pass cars not yet owned.
  void EarnedCar(const std::string& carId, bool save);
  void SetSelectCar(const std::string& id, bool save);

  // --- gems
  int Gems() const { return currencyState.gem; }
  // Sets the count; the displays show it at once.
  void SetGems(int amount, bool save);
  // Adds `amount` (negative to spend; the count stays within int) and saves
  // the wallet. With `updateDisplay` off the displays keep showing the old
  // number (the win screen counts it up).
  void EarnGem(int amount, bool updateDisplay);

  enum class Purchase { Bought, NotEnoughGems, NotEnoughCrowns };
  // Gems are checked first, then `crownsMet`; a purchase charges the price and
  // adds the car, saving the wallet and then the player record. A failed one
  // changes nothing.
  Purchase BuyCar(const std::string& carId, int price, bool crownsMet);

  // --- spanners
  int Spanners() const { return currencyState.spanner; }
  void SetSpanners(int amount, bool save);
  // A race start: one spanner less, saved. False (and nothing changes) at zero.
  bool UseSpanner();
  // No cap (adverts may go past it); saved.
  void EarnSpanner(int amount);
  void GetSpannerDateTime(std::optional<std::string>& next, std::optional<std::string>& last) const;
  void SetSpannerDateTime(std::optional<std::string> next, std::optional<std::string> last, bool save);

  // --- volume
  float GetVolumeValue() const { return soundVolume; }
  void SetVolume(float value, bool save);

  // After every change of the gem count: the new count, and whether the
  // number shown should follow it now.
  Event<int, bool> onGemsChanged;
  // After every change of the spanner count: the count before and after.
  Event<int, int> onSpannersChanged;

  static std::string BackupKey(const std::string& key) { return key + ".backup"; }
  static std::string QuarantineKey(const std::string& key) { return key + ".quarantine"; }

 private:
  enum class Stored { Absent, Read, Recovered, Mended, Quarantined };
  KeyValueStore& Store() const;
  template <typename R>
  Stored ReadStored(const std::string& key, R& out, std::string& goodText);
  // Reads `text` into `out` when it is a record inside its ranges (RecordChecks.h);
  // else says why, and hands out a record that read but is out of range.
  template <typename R>
  bool ReadChecked(const std::string& text, R& out, std::string& reason, std::optional<R>* outOfRange = nullptr) const;
  std::optional<std::string> Problem(const LevelState& r) const;
  std::optional<std::string> Problem(const PlayerState& r) const;
  std::optional<std::string> Problem(const CurrencyState& r) const;
  LevelState Mend(const LevelState& r) const;
  PlayerState Mend(const PlayerState& r) const;
  CurrencyState Mend(const CurrencyState& r) const;
  template <typename R>
  void SaveRecord(const std::string& key, const R& record, std::string& goodText);
  bool AppendMissingStages(const LevelList* levels);

  KeyValueStore* store_;
  const LevelList* levels_ = nullptr;  // the catalogue the ranges are checked against, during Load()
  // The stored text each record was last read from or written as: the next
  // save moves it to the backup key.
  std::string levelText_, playerText_, currencyText_;
};

}  // namespace vexo
