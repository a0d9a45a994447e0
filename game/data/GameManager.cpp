#include "game/data/GameManager.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "game/data/SaveNotice.h"

namespace vexo {

void GameManager::Awake() {
  DontDestroyOnLoad(gameObject());
  Singleton<GameManager>::Awake();
  // A stage scene carries its own copy for starting there directly; behind the
  // title's persistent manager that copy is being destroyed and must not load.
  if (!isInstance()) return;
  Load();
  Application::SetTargetFrameRate(60);
  // Saves go to the store's writer thread; a scene change is a safe moment to
  // wait until they are on disk.
  sceneLoadedConn_ = SceneManager::sceneLoaded().Connect(this, [](Scene&) { PlayerPrefs::Flush(); });
}

void GameManager::Update() {
  if (!PlayerPrefs::IsOpen()) return;
  // Writes fail on the store's writer thread; polling here raises the event on the main thread
  // instead.
  if (auto failure = PlayerPrefs::Store().TakeWriteFailure()) onSaveFailed.Invoke(*failure);
}

void GameManager::Load() {
  // What the store's start did to the save file, for the title's notice.
  switch (PlayerPrefs::LastStart().outcome) {
    case StoreStart::Outcome::Opened: break;
    case StoreStart::Outcome::Restored: SaveNotice::Note(SaveNotice::Restored); break;
    case StoreStart::Outcome::Salvaged: SaveNotice::Note(SaveNotice::PartlyLost); break;
    case StoreStart::Outcome::StartedNew: SaveNotice::Note(SaveNotice::New); break;
  }
  if (progress_.Load(levelList.get())) useDefualtSetting = true;
  loadCompleted = true;
}

NiboCarList::Car GameManager::GetCarDataSet(const std::string& id) const {
  return carList ? carList->GetCarDataSet(id) : nullptr;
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
  if (LevelList::Item item = GetCurrentSceneLevelItem()) progress_.RecordRun(item->id, score, earnedCube, crown);
}

}  // namespace vexo
