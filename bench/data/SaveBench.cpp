// bench_data [--json FILE]: how long the game manager's explicit saves and its
// start-up load take on the real store (WAL, synchronous=FULL) in a temporary folder.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/data/GameManager.h"

using namespace vexo;

namespace {

// Sorts its own copy, so the caller's samples keep their order, and takes the element at p times
// the count: for 50 loads and p = 0.5 that is element 25. The min catches p = 1, which would point
// one past the end. The list must not be empty.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Activation is held back while the manager is put together, so that it already has its level list
// when ActivateTree brings it to life. That happens inside this call, which is why timing the call
// times the start-up load.
GameManager* StartManager(World& world, std::shared_ptr<const LevelList> levels) {
  world.SuspendActivation();
  GameObject* go = GameObject::Create("GameManager");
  auto* gm = go->AddComponent<GameManager>();
  gm->levelList = std::move(levels);
  world.ResumeActivation();
  world.ActivateTree(go);
  return gm;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--json") jsonPath = argv[i + 1];
  }
  // A writable array, because mkdtemp replaces the six X characters in place with the name it has
  // chosen.
  char pattern[] = "/tmp/vexo-bench-data-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  PlayerPrefs::Open(dir);

  // Twenty stages: a stage progress record of about 6 KB.
  std::vector<LevelItem> items(20);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].id = std::to_string(i + 1);
    items[i].sceneName = "Stage" + items[i].id;
  }
  auto levels = std::make_shared<const LevelList>(std::move(items));

  std::vector<double> saves, loads;
  {
    World world;
    GameManager* gm = StartManager(world, levels);
    for (int i = 0; i < 300; ++i) {
      // Changes the state each round, so no save repeats the content of the one before.
      gm->levelState.levelIndexPlayed = i;
      auto t0 = std::chrono::steady_clock::now();
      gm->LevelStateSave();
      saves.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  // Runs after the saves, so there is a stored record to load. Each round gets a fresh world,
  // built before the clock starts and destroyed after the sample is taken.
  for (int i = 0; i < 50; ++i) {
    World world;
    auto t0 = std::chrono::steady_clock::now();
    StartManager(world, levels);
    loads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // Read while the store is still open; the store is then closed before its folder is deleted.
  const size_t recordBytes = PlayerPrefs::GetString("LevelSave").size();
  PlayerPrefs::Close();
  std::filesystem::remove_all(dir);

  char json[512];
  std::snprintf(json, sizeof json,
                "{\"data_level_save_ms_median\": %.4f, \"data_level_save_ms_p99\": %.4f, "
                "\"data_load_ms_median\": %.4f, \"data_level_record_bytes\": %zu}",
                Percentile(saves, 0.5), Percentile(saves, 0.99), Percentile(loads, 0.5), recordBytes);
  std::printf("%s\n", json);
  if (!jsonPath.empty()) std::ofstream(jsonPath) << json << "\n";
  return 0;
}
