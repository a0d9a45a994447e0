/*
 * Loads the saved stage progress, player and wallet into memory at start, answers queries on them
 * and on the two catalogues, and writes them back. Awake runs Load, which reads each record
 * through ReadStored. Setters then change the in-memory state, and their save flag decides whether
 * the matching record goes through SaveRecord at once. Each record has a text member shared by
 * both templates: its last good text, which becomes the backup at the next save. levelList must be
 * set before Load, because missing stage records are appended only there.
 */
#include "game/data/GameManager.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/time/Time.h"

namespace vexo {

void GameManager::Awake() {
  DontDestroyOnLoad(gameObject());
  // The base call comes before the isInstance check because it is what registers the instance.
  Singleton<GameManager>::Awake();
  // A stage scene carries its own copy for starting there directly; behind the
  // title's persistent manager that copy is being destroyed and must not load.
  if (!isInstance()) return;
  Load();
  Application::SetTargetFrameRate(60);
  // Saves go to the store's writer thread; a scene change is a safe moment to
  // wait until they are on disk.
  sceneLoadedConn_ = ScopedConnection(SceneManager::sceneLoaded(),
                                      SceneManager::sceneLoaded().Subscribe(this, [](Scene&) { PlayerPrefs::Flush(); }));
}

void GameManager::Update() {
  if (!PlayerPrefs::IsOpen()) return;
  // Writes fail on the store's writer thread; polling here raises the event on the main thread
  // instead.
  if (auto failure = PlayerPrefs::Store().TakeWriteFailure()) onSaveFailed.Invoke(*failure);
}

// Tries the record, then its backup, then quarantines the text. After Absent or Quarantined
// goodText stays empty, so the next SaveRecord has no previous copy to keep and backs up its own
// text. Only SerializationError is handled here; another exception would leave Load before
// loadCompleted is set.
template <typename R>
GameManager::Stored GameManager::ReadStored(KeyValueStore& store, const std::string& key, R& out,
                                            std::string& goodText) {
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
  // Earlier quarantined texts are not overwritten: the first goes to LevelSave.quarantine, the
  // next to LevelSave.quarantine.2, then .3, until a free key is found.
  for (int n = 2; store.HasKey(quarantineKey); ++n) quarantineKey = QuarantineKey(key) + "." + std::to_string(n);
  store.SetString(quarantineKey, text);
  out = R();
  Log::Warning("save record '" + key + "' could not be read (" + reason + ") and has no readable backup; kept it under '" +
               quarantineKey + "' and started a new record");
  return Stored::Quarantined;
}

// With goodText A and a new text B, the backup key gets A, the record key gets B and goodText
// becomes B; a later save C then moves B to the backup. Saving the same state twice in a row
// therefore leaves both keys equal.
template <typename R>
void GameManager::SaveRecord(const std::string& key, const R& record, std::string& goodText) {
  std::string text = SerializableHelper::Serialize(record);
  // The first save of a record is its own previous good copy, so a record is
  // never without a backup.
  PlayerPrefs::Store().SetStrings({{BackupKey(key), goodText.empty() ? text : goodText}, {key, text}});
  goodText = std::move(text);
}

// Gives each catalogue stage without a record a fresh one at the end of the vector; records of
// stages no longer in the catalogue stay. emplace_back can move the vector's storage, so pointers
// taken earlier from GetLevelSave must not be used afterwards. The result tells Load whether a
// save is needed.
bool GameManager::AppendMissingStages() {
  if (!levelList) return false;
  bool appended = false;
  for (const auto& item : *levelList) {
    if (!item || ContainedStage(item->id)) continue;
    levelState.hasPlayedStages.emplace_back(item->id);
    appended = true;
  }
  return appended;
}

// Makes the same choice for each record: use what was read, or start a new one and save it at
// once. Only absent stage progress raises useDefualtSetting; an absent player or wallet record
// does not. loadCompleted is set last, so code that polls it finds all records filled.
void GameManager::Load() {
  KeyValueStore& store = PlayerPrefs::Store();

  LevelState level;
  switch (ReadStored(store, levelKey, level, levelText_)) {
    case Stored::Read:
    case Stored::Recovered:
      levelState = std::move(level);
      if (AppendMissingStages()) LevelStateSave();
      break;
    case Stored::Absent:
      useDefualtSetting = true;
      [[fallthrough]];
    case Stored::Quarantined:
      // A record that was there but unreadable is not a first run: no tutorial.
      levelState = LevelState();
      AppendMissingStages();
      LevelStateSave();
      break;
  }

  PlayerState player;
  switch (ReadStored(store, playerKey, player, playerText_)) {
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
  switch (ReadStored(store, currencyKey, currency, currencyText_)) {
    case Stored::Read:
    case Stored::Recovered:
      currencyState = std::move(currency);
      break;
    case Stored::Absent:
    case Stored::Quarantined:
      currencyState = CurrencyState();
      CurrecnyStateSave();
      break;
  }

  // Without the key, soundVolume keeps its current value and nothing is stored.
  if (store.HasKey(volumeKey)) soundVolume = store.GetFloat(volumeKey, soundVolume);

  loadCompleted = true;
}

void GameManager::AllSave() {
  LevelStateSave();
  PlayerStateSave();
  CurrecnyStateSave();
}

void GameManager::LevelStateSave() { SaveRecord(levelKey, levelState, levelText_); }
void GameManager::PlayerStateSave() { SaveRecord(playerKey, playerState, playerText_); }
void GameManager::CurrecnyStateSave() { SaveRecord(currencyKey, currencyState, currencyText_); }
void GameManager::VoulmeSave() { PlayerPrefs::SetFloat(volumeKey, soundVolume); }

bool GameManager::ContainedStage(const std::string& id) const { return GetLevelSave(id) != nullptr; }

void GameManager::SetIndexPlayedStage(int index, bool save) {
  levelState.levelIndexPlayed = index;
  if (save) LevelStateSave();
}

void GameManager::SetSpannerAmount(int amount, bool save) {
  currencyState.spanner = amount;
  if (save) CurrecnyStateSave();
}

void GameManager::SetGemAmount(int amount, bool save) {
  currencyState.gem = amount;
  if (save) CurrecnyStateSave();
}

void GameManager::GetSpannerDateTime(std::optional<std::string>& next, std::optional<std::string>& last) const {
  next = currencyState.nextSpannerTime;
  last = currencyState.lastSpannerTime;
}

void GameManager::SetSpannerDateTime(std::optional<std::string> next, std::optional<std::string> last, bool save) {
  currencyState.nextSpannerTime = std::move(next);
  currencyState.lastSpannerTime = std::move(last);
  if (save) CurrecnyStateSave();
}

bool GameManager::HasCar(const std::string& id) const {
  for (const auto& owned : playerState.ownCars) {
    if (owned == id) return true;
  }
  return false;
}

void GameManager::EarnedCar(const std::string& carId, bool save) {
  playerState.ownCars.push_back(carId);
  if (save) PlayerStateSave();
}

NiboCarList::Car GameManager::GetCarDataSet(const std::string& id) const {
  return carList ? carList->GetCarDataSet(id) : nullptr;
}

void GameManager::SetSelectCar(const std::string& id, bool save) {
  playerState.selectedCarId = id;
  if (save) PlayerStateSave();
}

NiboCarList::Car GameManager::GetSelectedCar() const {
  if (!carList) return nullptr;
  const std::string& id = playerState.selectedCarId;
  if (auto car = carList->GetCarDataSet(id)) return car;
  // A car removed from the catalogue would leave the stage without a car to
  // clone; drive the default one instead. The saved selection is kept, in case
  // the car comes back.
  auto fallback = carList->GetCarDataSet(VexoData::defaultCarId);
  if (!fallback && !carList->cars().empty()) fallback = carList->cars().front();
  // Compares with the last id reported, so repeated calls log once while the selection stays;
  // switching to another missing id logs again.
  if (reportedMissingCar_ != id) {
    reportedMissingCar_ = id;
    Log::Warning("selected car '" + id + "' is not in the car catalogue; using '" +
                 (fallback ? fallback->id : std::string("none")) + "'");
  }
  return fallback;
}

StageSaveState* GameManager::GetLevelSave(const std::string& id) {
  for (auto& record : levelState.hasPlayedStages) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

const StageSaveState* GameManager::GetLevelSave(const std::string& id) const {
  return const_cast<GameManager*>(this)->GetLevelSave(id);
}

bool GameManager::IsCompleted(const std::string& id) const {
  const StageSaveState* record = GetLevelSave(id);
  return record && record->isCompleted;
}

LevelList::Item GameManager::GetCurrentSceneLevelItem() const {
  World* world = gameObject() ? gameObject()->world() : World::Current();
  if (!levelList || !world || !world->activeScene()) return nullptr;
  return levelList->GetLevelByScene(world->activeScene()->name());
}

StageSaveState* GameManager::GetLevelSaveForCurrentScene() {
  LevelList::Item item = GetCurrentSceneLevelItem();
  return item ? GetLevelSave(item->id) : nullptr;
}

void GameManager::SaveLeveForCurrentScene(int score, const std::vector<bool>& earnedCube, int crown) {
  StageSaveState* record = GetLevelSaveForCurrentScene();
  if (!record) return;
  // The isCompleted test is needed because scores are negative and an unfinished record holds 0: a
  // first score of -9000 would lose to that 0. Later runs need a higher score, so -8500 replaces
  // -9000 while -9500 does not.
  if (!record->isCompleted || record->score < score) {
    record->score = score;
    record->isCompleted = true;
  }
  // A lower grade is better: after 2, a run with 1 is stored and a run with 3 is not. -1 means no
  // crown yet and gives way to the first result.
  if (record->crown == -1 || record->crown > crown) record->crown = crown;
  record->earnedBlueCube = earnedCube;
  LevelStateSave();
}

std::array<int, 4> GameManager::GetAllCrown() const {
  std::array<int, 4> counts{};
  for (const auto& record : levelState.hasPlayedStages) {
    // The lower bound keeps -1 from becoming a huge index in the size_t cast. The array has four
    // slots, so crownLength must not exceed 4. Crowns 0, 0 and -1 give {2, 0, 0, 0}.
    if (record.crown >= 0 && record.crown < VexoData::crownLength) ++counts[size_t(record.crown)];
  }
  return counts;
}

void GameManager::SetVolume(float value, bool save) {
  soundVolume = value;
  if (save) VoulmeSave();
}

}  // namespace vexo
