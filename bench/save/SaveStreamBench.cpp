// bench_save [--json FILE] [--trials N]: what a save costs the frame now that
// the store's writer thread commits it, how long until it is durable, and
// 1,000 seeded SIGKILL trials of a stream of saves (the run fails if any record
// is lost or torn; every record must read back as its newest committed save or a later one).
//   save_hitch_ms_p99  main-thread time of a wallet save during 60 s of a
//                      stage's frames with the spanner restoring (saving every second)
//   save_ms_median     hand-over of a 6 KB record to its durable commit
//   save_sqlite_commit_ms_median  the same commit made directly (the disk's own cost)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SaveKillTrial.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/SqliteConnection.h"
#include "game/data/GameManager.h"
#include "game/wallet/Spanner.h"

using namespace vexo;
using Clock = std::chrono::steady_clock;

namespace {

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double MillisSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::shared_ptr<const LevelList> TwentyStages() {
  std::vector<LevelItem> items(20);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].id = std::to_string(i + 1);
    items[i].sceneName = "Stage" + items[i].id;
  }
  return std::make_shared<const LevelList>(std::move(items));
}

// 3600 frames of 1/60 s with the spanner restoring; a wallet save every sixth frame is timed.
std::vector<double> SaveHitches() {
  World world;
  world.SuspendActivation();
  GameObject* go = GameObject::Create("GameManager");
  auto* gm = go->AddComponent<GameManager>();
  gm->levelList = TwentyStages();
  GameObject::Create("Spanner")->AddComponent<Spanner>();
  world.ResumeActivation();
  world.ActivateTree(go);
  gm->SetSpannerAmount(3, true);
  std::vector<double> hitches;
  for (int frame = 0; frame < 3600; ++frame) {
    world.RunFrame(1.0 / 60.0);
    if (frame % 6 == 0) {
      const auto t0 = Clock::now();
      gm->SetGemAmount(frame, true);
      hitches.push_back(MillisSince(t0));
    }
  }
  return hitches;
}

std::vector<double> DurableSaves() {
  KeyValueStore& store = PlayerPrefs::Store();
  const std::string record(6000, 'r');
  std::vector<double> times;
  for (int i = 0; i < 300; ++i) {
    const auto t0 = Clock::now();
    store.SetString("LevelSave", record + std::to_string(i));
    store.Flush();
    times.push_back(MillisSince(t0));
  }
  return times;
}

// The same commits made directly on one connection: what the disk itself costs.
std::vector<double> DirectCommits(const std::filesystem::path& file) {
  SqliteConnection db(file);
  StoredValue value;
  std::vector<double> times;
  for (int i = 0; i < 300; ++i) {
    value.text = std::string(6000, 'r') + std::to_string(i);
    const auto t0 = Clock::now();
    db.WriteAll({{"LevelSave", value}});
    times.push_back(MillisSince(t0));
  }
  return times;
}

// Seeds 1..trials, `workers` trials at a time. Each worker is a process of its
// own, so no trial's writer inherits another running trial's pipe.
int RunKillTrials(const std::filesystem::path& dir, int trials, int workers) {
  std::vector<pid_t> pids;
  for (int w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      int failures = 0;
      for (int seed = 1 + w; seed <= trials; seed += workers) {
        const SaveKillResult result = RunSaveKillTrial(dir / ("kill" + std::to_string(w)), std::uint64_t(seed), 60000);
        if (!result.ok) {
          ++failures;
          std::fprintf(stderr, "kill trial %d: %s\n", seed, result.problem.c_str());
        }
      }
      _exit(std::min(failures, 250));
    }
    if (pid > 0) pids.push_back(pid);
  }
  int failures = pids.size() < size_t(workers) ? 1 : 0;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    failures += WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  int trials = 1000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--json") jsonPath = argv[i + 1];
    if (std::string(argv[i]) == "--trials") trials = std::max(1, std::atoi(argv[i + 1]));
  }
  char pattern[] = "/tmp/vexo-bench-save-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  PlayerPrefs::Open(dir / "game");
  const std::vector<double> hitches = SaveHitches();
  const std::vector<double> durable = DurableSaves();
  PlayerPrefs::Close();
  const std::vector<double> direct = DirectCommits(dir / "direct.db");

  const int failures = RunKillTrials(dir, trials, 4);
  std::filesystem::remove_all(dir);

  char json[512];
  std::snprintf(json, sizeof json,
                "{\"save_hitch_ms_p99\": %.4f, \"save_hitch_ms_max\": %.4f, \"save_ms_median\": %.4f, "
                "\"save_ms_p99\": %.4f, \"save_sqlite_commit_ms_median\": %.4f, \"save_kill_trials\": %d, "
                "\"save_kill_failures\": %d}",
                Percentile(hitches, 0.99), Percentile(hitches, 1.0), Percentile(durable, 0.5), Percentile(durable, 0.99),
                Percentile(direct, 0.5), trials, failures);
  std::printf("%s\n", json);
  if (!jsonPath.empty()) std::ofstream(jsonPath) << json << "\n";
  return failures == 0 ? 0 : 1;
}
