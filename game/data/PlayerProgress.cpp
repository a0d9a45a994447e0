/*
 * Holds the player's stage progress, player, wallet and volume in memory and moves them to and
 * from a key-value store. Load reads each of the three records through a chain of fallbacks (the
 * record, its backup, copies from earlier starts, mending, a new record) and leaves usable values
 * in every case. The text last read or saved is remembered per record, and the next save stores it
 * as the backup. Load has to come before the first save, or the values in memory would overwrite
 * what the store holds. The setters change memory first, then save if asked, and the gem and
 * spanner ones notify their listener last.
 */
#include "game/data/PlayerProgress.h"

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/StoreRecovery.h"
#include "game/core/Utility.h"
#include "game/data/RecordChecks.h"
#include "game/data/SaveNotice.h"
#include "game/data/VexoData.h"

#include <cmath>

namespace vexo {

KeyValueStore& PlayerProgress::Store() const { return store_ ? *store_ : PlayerPrefs::Store(); }

// The stage check and mend compare with levels_, which Load sets before reading and clears when it
// ends. Player records are checked without a catalogue.
std::optional<std::string> PlayerProgress::Problem(const LevelState& r) const { return RecordProblem(r, levels_); }
std::optional<std::string> PlayerProgress::Problem(const PlayerState& r) const { return RecordProblem(r, nullptr); }
std::optional<std::string> PlayerProgress::Problem(const CurrencyState& r) const { return RecordProblem(r); }
LevelState PlayerProgress::Mend(const LevelState& r) const { return Mended(r, levels_); }
PlayerState PlayerProgress::Mend(const PlayerState& r) const { return Mended(r, nullptr); }
CurrencyState PlayerProgress::Mend(const CurrencyState& r) const { return Mended(r); }

// On failure out stays untouched, so a caller can try the next source with the same variable. A
// text that parses but breaks a range is handed over through outOfRange; one that does not parse
// leaves it empty. ReadStored uses that difference to choose between mending and starting anew.
template <typename R>
bool PlayerProgress::ReadChecked(const std::string& text, R& out, std::string& reason, std::optional<R>* outOfRange) const {
  R record;
  try {
    record = SerializableHelper::Deserialize<R>(text);
  } catch (const SerializationError& e) {
    reason = e.what();
    return false;
  }
  if (auto problem = Problem(record)) {
    reason = "out of range: " + *problem;
    if (outOfRange) *outOfRange = std::move(record);
    return false;
  }
  out = std::move(record);
  return true;
}

// goodText ends up filled for Read and Recovered and empty otherwise. After Mended or Quarantined
// the caller must save: the store still has the bad text under the key, and the empty goodText
// makes that save replace the unusable backup as well.
template <typename R>
PlayerProgress::Stored PlayerProgress::ReadStored(const std::string& key, R& out, std::string& goodText) {
  KeyValueStore& store = Store();
  goodText.clear();
  if (!store.HasKey(key)) return Stored::Absent;
  const std::string text = store.GetString(key);
  std::string reason;
  std::optional<R> outOfRange;
  if (ReadChecked(text, out, reason, &outOfRange)) {
    goodText = text;
    return Stored::Read;
  }

  const std::string backupKey = BackupKey(key);
  if (store.HasKey(backupKey)) {
    const std::string backup = store.GetString(backupKey);
    std::string ignored;
    if (ReadChecked(backup, out, ignored)) {
      // Put the good text back so the next start reads it directly.
      store.SetString(key, backup);
      goodText = backup;
      Log::Warning("save record '" + key + "' could not be read (" + reason + "); restored the previous save from '" +
                   backupKey + "'");
      SaveNotice::Note(SaveNotice::Restored);
      return Stored::Recovered;
    }
  }

  // Damage that took the record and its backup together (they often share a
  // page of the file) leaves the copies of earlier starts, which the store
  // only keeps when every record in them reads.
  auto readable = [this](const std::string& candidate) {
    // The parsed record is thrown away here, since the search needs a yes or no; the chosen text
    // is parsed again into out below.
    R record;
    std::string ignored;
    return ReadChecked(candidate, record, ignored);
  };
  if (store.path() != ":memory:") {
    if (auto copy = FindInBackups(store.path(), {key, backupKey}, readable)) {
      std::string ignored;
      ReadChecked(*copy, out, ignored);
      // Both keys are written because the backup was missing or unreadable too, unlike the restore
      // above, which leaves a good backup alone.
      store.SetStrings({{backupKey, *copy}, {key, *copy}});
      goodText = *copy;
      Log::Warning("save record '" + key + "' and its backup could not be read (" + reason +
                   "); restored it from the copy of an earlier start");
      SaveNotice::Note(SaveNotice::Restored);
      return Stored::Recovered;
    }
  }

  std::string quarantineKey = QuarantineKey(key);
  // Earlier quarantined texts are never overwritten. With the plain key and its ".2" taken, the
  // loop tries ".2", finds it used, and stops at ".3".
  for (int n = 2; store.HasKey(quarantineKey); ++n) quarantineKey = QuarantineKey(key) + "." + std::to_string(n);
  store.SetString(quarantineKey, text);
  SaveNotice::Note(SaveNotice::PartlyLost);
  // Mending starts from the main record's own values, not the backup's, and comes last because any
  // in-range copy is preferred to altered values. The original text is already under the
  // quarantine key by now.
  if (outOfRange) {
    out = Mend(*outOfRange);
    Log::Warning("save record '" + key + "' is " + reason + ", and no copy of it is in range; kept it under '" +
                 quarantineKey + "' and mended what was out of range");
    return Stored::Mended;
  }
  out = R();
  Log::Warning("save record '" + key + "' could not be read (" + reason + ") and has no readable backup; kept it under '" +
               quarantineKey + "' and started a new record");
  return Stored::Quarantined;
}

// Saving A, B and then C leaves A/A, A/B and B/C as backup/record, so the backup is one save
// behind. Both keys go in one SetStrings call, and goodText advances after it.
template <typename R>
void PlayerProgress::SaveRecord(const std::string& key, const R& record, std::string& goodText) {
  std::string text = SerializableHelper::Serialize(record);
  // The first save of a record is its own previous good copy, so a record is
  // never without a backup.
  Store().SetStrings({{BackupKey(key), goodText.empty() ? text : goodText}, {key, text}});
  goodText = std::move(text);
}

// New stages go to the end, so the order of records can differ from the catalogue's and lookups
// must go by id. Appending may move the vector's storage, which invalidates pointers GetLevelSave
// gave out before.
bool PlayerProgress::AppendMissingStages(const LevelList* levels) {
  if (!levels) return false;
  bool appended = false;
  for (const auto& item : *levels) {
    if (!item || ContainedStage(item->id)) continue;
    levelState.hasPlayedStages.emplace_back(item->id);
    appended = true;
  }
  return appended;
}

// The result is true only when the stage record was absent; the state of the other records does
// not affect it.
bool PlayerProgress::Load(const LevelList* levels) {
  levels_ = levels;
  bool firstRun = false;
  LevelState level;
  switch (ReadStored(levelKey, level, levelText_)) {
    case Stored::Read:
    case Stored::Recovered:
      levelState = std::move(level);
      // A record that was read or recovered is already in the store, so it is written again only
      // when stages were added.
      if (AppendMissingStages(levels)) LevelStateSave();
      break;
    case Stored::Mended:
      levelState = std::move(level);
      AppendMissingStages(levels);
      LevelStateSave();
      break;
    case Stored::Absent:
      firstRun = true;
      [[fallthrough]];
    case Stored::Quarantined:
      // A record that was there but unreadable is not a first run: no tutorial.
      levelState = LevelState();
      AppendMissingStages(levels);
      LevelStateSave();
      break;
  }

  PlayerState player;
  switch (ReadStored(playerKey, player, playerText_)) {
    case Stored::Read:
    case Stored::Recovered:
      playerState = std::move(player);
      break;
    case Stored::Mended:
      playerState = std::move(player);
      // ReadStored does not store the mended values itself; without this save the next start would
      // meet the same bad record.
      PlayerStateSave();
      break;
    case Stored::Absent:
    case Stored::Quarantined:
      playerState = PlayerState();
      PlayerStateSave();
      break;
  }

  CurrencyState currency;
  switch (ReadStored(currencyKey, currency, currencyText_)) {
    case Stored::Read:
    case Stored::Recovered:
      currencyState = std::move(currency);
      break;
    case Stored::Mended:
      currencyState = std::move(currency);
      CurrencyStateSave();
      break;
    case Stored::Absent:
    case Stored::Quarantined:
      currencyState = CurrencyState();
      CurrencyStateSave();
      break;
  }

  KeyValueStore& store = Store();
  // An absent volume keeps the current value and writes nothing.
  if (store.HasKey(volumeKey)) {
    const float stored = store.GetFloat(volumeKey, soundVolume);
    // The mixer cannot use a volume that is not a number.
    if (std::isfinite(stored)) {
      soundVolume = stored;
    } else {
      Log::Warning("save value '" + volumeKey + "' is not a number; the volume stays at " + std::to_string(soundVolume));
    }
  }
  // The catalogue belongs to the caller, so the pointer is not kept beyond the load.
  levels_ = nullptr;
  return firstRun;
}

// Three separate writes; the volume is not among them and needs VolumeSave.
void PlayerProgress::AllSave() {
  LevelStateSave();
  PlayerStateSave();
  CurrencyStateSave();
}

void PlayerProgress::LevelStateSave() { SaveRecord(levelKey, levelState, levelText_); }
void PlayerProgress::PlayerStateSave() { SaveRecord(playerKey, playerState, playerText_); }
void PlayerProgress::CurrencyStateSave() { SaveRecord(currencyKey, currencyState, currencyText_); }
void PlayerProgress::VolumeSave() { Store().SetFloat(volumeKey, soundVolume); }

StageSaveState* PlayerProgress::GetLevelSave(const std::string& id) {
  for (auto& record : levelState.hasPlayedStages) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

const StageSaveState* PlayerProgress::GetLevelSave(const std::string& id) const {
  // The cast only shares the lookup, which changes nothing, and the result is const again.
  return const_cast<PlayerProgress*>(this)->GetLevelSave(id);
}

bool PlayerProgress::IsCompleted(const std::string& id) const {
  const StageSaveState* record = GetLevelSave(id);
  return record && record->isCompleted;
}

void PlayerProgress::SetIndexPlayedStage(int index, bool save) {
  levelState.levelIndexPlayed = index;
  if (save) LevelStateSave();
}

// Scores are better when higher: with -90 stored, -85 replaces it. Crowns are better when lower:
// with 2 stored, a 1 replaces it and a 3 does not. The two bests are kept independently and may
// come from different runs. The cube list replaces the stored one whole, so it must include cubes
// from earlier runs that should stay. An unknown id saves nothing.
bool PlayerProgress::RecordRun(const std::string& id, int score, const std::vector<bool>& earnedCube, int crown) {
  StageSaveState* record = GetLevelSave(id);
  if (!record) return false;
  if (!record->isCompleted || record->score < score) {
    record->score = score;
    record->isCompleted = true;
  }
  if (record->crown == -1 || record->crown > crown) record->crown = crown;
  record->earnedBlueCube = earnedCube;
  LevelStateSave();
  return true;
}

std::array<int, 4> PlayerProgress::GetAllCrown() const {
  std::array<int, 4> counts{};
  for (const auto& record : levelState.hasPlayedStages) {
    // The lower bound keeps the -1 of an unfinished stage from becoming a huge index in the cast.
    if (record.crown >= 0 && record.crown < VexoData::crownLength) ++counts[size_t(record.crown)];
  }
  return counts;
}

bool PlayerProgress::HasCar(const std::string& id) const {
  for (const auto& owned : playerState.ownCars) {
    if (owned == id) return true;
  }
  return false;
}

void PlayerProgress::EarnedCar(const std::string& carId, bool save) {
  playerState.ownCars.push_back(carId);
  if (save) PlayerStateSave();
}

void PlayerProgress::SetSelectCar(const std::string& id, bool save) {
  playerState.selectedCarId = id;
  if (save) PlayerStateSave();
}

void PlayerProgress::SetGems(int amount, bool save) {
  currencyState.gem = amount;
  if (save) CurrencyStateSave();
  onGemsChanged(currencyState.gem, true);
}

// Always saves, and a negative amount spends gems. The saturating sum stops at the int limits
// instead of overflowing.
void PlayerProgress::EarnGem(int amount, bool updateDisplay) {
  currencyState.gem = Utility::SaturatingAdd(currencyState.gem, amount);
  CurrencyStateSave();
  onGemsChanged(currencyState.gem, updateDisplay);
}

// Gems are tested first, so a player short of both gets NotEnoughGems. Nothing changes on a
// refusal; with 300 gems and a price of 120, buying leaves 180 and adds the car.
PlayerProgress::Purchase PlayerProgress::BuyCar(const std::string& carId, int price, bool crownsMet) {
  if (currencyState.gem < price) return Purchase::NotEnoughGems;
  if (!crownsMet) return Purchase::NotEnoughCrowns;
  EarnGem(-price, true);
  EarnedCar(carId, true);
  return Purchase::Bought;
}

void PlayerProgress::SetSpanners(int amount, bool save) {
  // Taken before the write, so the listener receives both the old and the new amount.
  const int before = currencyState.spanner;
  currencyState.spanner = amount;
  if (save) CurrencyStateSave();
  onSpannersChanged(before, currencyState.spanner);
}

// At zero or below it returns false without a save or a notification, so using spanners cannot
// take the count below zero.
bool PlayerProgress::UseSpanner() {
  if (currencyState.spanner <= 0) return false;
  SetSpanners(currencyState.spanner - 1, true);
  return true;
}

void PlayerProgress::EarnSpanner(int amount) { SetSpanners(Utility::SaturatingAdd(currencyState.spanner, amount), true); }

void PlayerProgress::GetSpannerDateTime(std::optional<std::string>& next, std::optional<std::string>& last) const {
  next = currencyState.nextSpannerTime;
  last = currencyState.lastSpannerTime;
}

// Both times are replaced together; passing nullopt clears that one.
void PlayerProgress::SetSpannerDateTime(std::optional<std::string> next, std::optional<std::string> last, bool save) {
  currencyState.nextSpannerTime = std::move(next);
  currencyState.lastSpannerTime = std::move(last);
  if (save) CurrencyStateSave();
}

void PlayerProgress::SetVolume(float value, bool save) {
  soundVolume = value;
  if (save) VolumeSave();
}

}  // namespace vexo
