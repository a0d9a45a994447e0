// Fuzz target: a stored save record as the game manager reads it at start-up.
// The first byte picks the record (level, player, currency), the rest is its
// stored text; a good previous save sits under the backup key. Every input
// that reads and is inside the record's ranges must be kept as it is; every
// other one must be replaced by that previous save; anything else (a crash,
// another exception, a lost backup) aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/data/GameManager.h"
#include "game/data/RecordChecks.h"
#include "game/data/SerializableHelper.h"

using namespace vexo;

namespace {

std::filesystem::path g_dir;

[[noreturn]] void Refuse(const std::string& what) {
  std::fprintf(stderr, "save record fuzz: %s\n", what.c_str());
  std::abort();
}

// A previous save with something in it, so that restoring it is visible.
template <typename R>
std::string PreviousSave();

template <>
std::string PreviousSave<LevelState>() {
  LevelState s;
  s.levelIndexPlayed = 1;
  StageSaveState stage;
  stage.id = "1";
  stage.score = -120;
  stage.crown = 2;
  stage.isCompleted = true;
  stage.earnedBlueCube = {true, false, true};
  s.hasPlayedStages.push_back(stage);
  return SerializableHelper::Serialize(s);
}

template <>
std::string PreviousSave<PlayerState>() {
  PlayerState s;
  s.ownCars = {"001", "002"};
  s.selectedCarId = "002";
  return SerializableHelper::Serialize(s);
}

template <>
std::string PreviousSave<CurrencyState>() {
  CurrencyState s;
  return SerializableHelper::Serialize(s);
}

template <typename R>
void Check(const std::string& key, const std::string& text) {
  KeyValueStore& store = PlayerPrefs::Store();
  store.DeleteAll();
  const std::string previous = PreviousSave<R>();
  store.SetString(GameManager::BackupKey(key), previous);
  store.SetString(key, text);
  bool readable = true;
  try {
    readable = !StoredRecordProblem(key, text);
  } catch (const std::exception& e) {
    Refuse(std::string("the record check threw: ") + e.what());
  }

  {
    World world;
    world.CreateScene("Stage1", true);
    GameManager::loadCompleted = false;
    GameManager::useDefualtSetting = false;
    world.SuspendActivation();
    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<GameManager>();
    world.ResumeActivation();
    world.ActivateTree(go);
    if (!GameManager::LoadCompleted()) Refuse("the load did not complete");
  }
  const std::string now = store.GetString(key);
  if (readable && now != text) Refuse("a readable " + key + " was not kept as it was");
  if (!readable && now != previous) Refuse("an unreadable " + key + " was not replaced by the previous save");
  if (store.GetString(GameManager::BackupKey(key)) != previous) Refuse("the previous " + key + " was lost");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/vexo-fuzz-save-XXXXXX";
  if (!mkdtemp(pattern)) Refuse("no temporary folder");
  g_dir = pattern;
  PlayerPrefs::Open(g_dir);
  Log::SetSink([](Log::Level, const std::string&) {});  // each refused record logs a line
  std::atexit([] {
    PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    switch (data[0] % 3) {
      case 0: Check<LevelState>("LevelSave", text); break;
      case 1: Check<PlayerState>("PlayerSave", text); break;
      default: Check<CurrencyState>("CurrencySave", text); break;
    }
  } catch (const std::exception& e) {
    Refuse(std::string("an exception left the load: ") + e.what());
  }
  return 0;
}
