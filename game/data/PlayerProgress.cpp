#include "game/data/PlayerProgress.h"

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/core/Utility.h"
#include "game/data/VexoData.h"

namespace vexo {

KeyValueStore& PlayerProgress::Store() const { return store_ ? *store_ : PlayerPrefs::Store(); }

template <typename R>
PlayerProgress::Stored PlayerProgress::ReadStored(const std::string& key, R& out, std::string& goodText) {
  KeyValueStore& store = Store();
  goodText.clear();
  if (!store.HasKey(key)) return Stored::Absent;
  const std::string text = store.GetString(key);
  std::string reason;
  try {
    out = SerializableHelper::Deserialize<R>(text);
    goodText = text;
    return Stored::Read;
  } catch (const SerializationError& e) {
    reason = e.what();
  }

  const std::string backupKey = BackupKey(key);
  if (store.HasKey(backupKey)) {
    const std::string backup = store.GetString(backupKey);
    try {
      out = SerializableHelper::Deserialize<R>(backup);
      // Put the good text back so the next start reads it directly.
      store.SetString(key, backup);
      goodText = backup;
      Log::Warning("save record '" + key + "' could not be read (" + reason + "); restored the previous save from '" +
                   backupKey + "'");
      return Stored::Recovered;
    } catch (const SerializationError&) {
      // Falls through to quarantine.
    }
  }

  std::string quarantineKey = QuarantineKey(key);
  for (int n = 2; store.HasKey(quarantineKey); ++n) quarantineKey = QuarantineKey(key) + "." + std::to_string(n);
  store.SetString(quarantineKey, text);
  out = R();
  Log::Warning("save record '" + key + "' could not be read (" + reason + ") and has no readable backup; kept it under '" +
               quarantineKey + "' and started a new record");
  return Stored::Quarantined;
}

template <typename R>
void PlayerProgress::SaveRecord(const std::string& key, const R& record, std::string& goodText) {
  std::string text = SerializableHelper::Serialize(record);
  // The first save of a record is its own previous good copy, so a record is
  // never without a backup.
  Store().SetStrings({{BackupKey(key), goodText.empty() ? text : goodText}, {key, text}});
  goodText = std::move(text);
}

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

bool PlayerProgress::Load(const LevelList* levels) {
  bool firstRun = false;
  LevelState level;
  switch (ReadStored(levelKey, level, levelText_)) {
    case Stored::Read:
    case Stored::Recovered:
      levelState = std::move(level);
      if (AppendMissingStages(levels)) LevelStateSave();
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
    case Stored::Absent:
    case Stored::Quarantined:
      currencyState = CurrencyState();
      CurrencyStateSave();
      break;
  }

  KeyValueStore& store = Store();
  if (store.HasKey(volumeKey)) soundVolume = store.GetFloat(volumeKey, soundVolume);
  return firstRun;
}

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

void PlayerProgress::EarnGem(int amount, bool updateDisplay) {
  currencyState.gem = Utility::SaturatingAdd(currencyState.gem, amount);
  CurrencyStateSave();
  onGemsChanged(currencyState.gem, updateDisplay);
}

PlayerProgress::Purchase PlayerProgress::BuyCar(const std::string& carId, int price, bool crownsMet) {
  if (currencyState.gem < price) return Purchase::NotEnoughGems;
  if (!crownsMet) return Purchase::NotEnoughCrowns;
  EarnGem(-price, true);
  EarnedCar(carId, true);
  return Purchase::Bought;
}

void PlayerProgress::SetSpanners(int amount, bool save) {
  const int before = currencyState.spanner;
  currencyState.spanner = amount;
  if (save) CurrencyStateSave();
  onSpannersChanged(before, currencyState.spanner);
}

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
