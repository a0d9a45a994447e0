// Instantiate, scene loading and Update dispatch. Prints Google Benchmark's
// table; with --json FILE also writes the flat metrics object that
// tools/run-benchmarks.sh merges into bench.json (milliseconds per operation).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/assets/Assets.h"
#include "engine/scene/World.h"

using namespace vexo;

namespace {

// The mover carries a number, a vector and a reference for the loader to fill in. Its Update is
// one multiply and add, so a frame full of movers costs mainly the dispatch. The angle is not
// reflected and starts at 0 whatever the file says.
class BenchMover : public Behaviour {
 public:
  float speed = 1;
  Vector3 axis{0, 1, 0};
  Ref<Transform> pivot;
  float angle = 0;
  static void Reflect(FieldTable<BenchMover>& t) {
    t.Field("speed", &BenchMover::speed).Field("axis", &BenchMover::axis).Field("pivot", &BenchMover::pivot);
  }
  void Update() override { angle += speed * Time::deltaTime(); }
};

// Has no Update, so it adds to the cost of building and cloning but not to that of a frame.
class BenchTag : public Component {
 public:
  std::string label;
  int weight = 0;
  static void Reflect(FieldTable<BenchTag>& t) { t.Field("label", &BenchTag::label).Field("weight", &BenchTag::weight); }
};

// The folders are made on the first call, and later calls return the same path. The process id in
// the name keeps two runs at the same time out of each other's files.
std::filesystem::path BenchRoot() {
  static const std::filesystem::path root = [] {
    auto dir = std::filesystem::temp_directory_path() / ("vexo-bench-assets-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "prefabs");
    std::filesystem::create_directories(dir / "scenes");
    return dir;
  }();
  return root;
}

// One object tree of `count` objects: a root with groups of 7 children below it;
// each object has a mover pointing at the root and a tag.
Json Tree(int count, std::int64_t& nextId, const std::string& name) {
  // Takes the next id from the caller's counter, so ids stay unique across all the trees that
  // share one counter.
  auto object = [&](const std::string& n, int i) {
    std::int64_t id = nextId++;
    return Json{{"id", id},
                {"name", n},
                {"transform", {{"position", {i, 0, 0}}, {"euler", {0, i * 5, 0}}}},
                {"components",
                 Json::array({Json{{"type", "BenchMover"}, {"fields", {{"speed", 1.5}, {"axis", {0, 1, 0}}}}},
                              Json{{"type", "BenchTag"}, {"fields", {{"label", n}, {"weight", i}}}}})},
                {"children", Json::array()}};
  };
  // Read before object() advances the counter, so this is the id the root is about to get.
  std::int64_t rootId = nextId;
  Json root = object(name, 0);
  int made = 1;
  Json* group = nullptr;
  while (made < count) {
    Json o = object(name + " part " + std::to_string(made), made);
    // Index 0 is the mover because object() lists it first. The root itself is made outside this
    // loop and gets no pivot.
    o["components"][0]["fields"]["pivot"] = Json{{"ref", rootId}};
    // Parts 1, 8, 15 and so on hang from the root, and the six after each hang from that part.
    // With count 50, parts 1 to 49 make seven such groups. Part 1 meets the test, so group is set
    // before the else branch first uses it.
    if (made % 7 == 1) {
      root["children"].push_back(std::move(o));
      // Adding to the root's children can move the earlier ones in memory, so the pointer is taken
      // afresh after each push. Pushes below the group leave the group itself in place.
      group = &root["children"].back();
    } else {
      (*group)["children"].push_back(std::move(o));
    }
    ++made;
  }
  return root;
}

void WriteFile(const std::filesystem::path& file, const Json& doc) {
  std::ofstream out(file);
  out << doc.dump(1);
}

// Each benchmark calls this first, because a filter can leave out any of them and the library may
// run one function several times. The types are registered and the files written before anything
// is loaded.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterAssetsTypes();
  RegisterComponent<BenchMover>("BenchMover");
  RegisterComponent<BenchTag>("BenchTag");
  std::int64_t id = 1;
  WriteFile(BenchRoot() / "prefabs/fifty.json",
            Json{{"format", kSceneFormat}, {"objects", Json::array({Tree(50, id, "Fifty")})}});
  Json objects = Json::array();
  // Ids start again for the second document and then run on through its 40 trees: the first takes
  // 1 to 50, the second 51 to 100, the last ends at 2000.
  id = 1;
  for (int i = 0; i < 40; ++i) objects.push_back(Tree(50, id, "Group " + std::to_string(i)));
  WriteFile(BenchRoot() / "scenes/Big.json", Json{{"format", kSceneFormat}, {"objects", objects}});
  AssetDatabase::SetRoot(BenchRoot());
}

void BM_InstantiatePrefab50(benchmark::State& state) {
  Setup();
  World world;
  auto prefab = Prefab::Load("prefabs/fifty");
  std::vector<GameObject*> made;
  for (auto _ : state) {
    made.push_back(Instantiate(*prefab));
    // Clearing up after every 100 copies, with the clock stopped, keeps the world from growing
    // with the iteration count, which would make later iterations differ from earlier ones.
    if (made.size() == 100) {
      state.PauseTiming();
      for (GameObject* go : made) world.DestroyImmediate(go);
      made.clear();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = double(prefab->sceneTemplate().objects().size());
}
BENCHMARK(BM_InstantiatePrefab50)->Unit(benchmark::kMillisecond);

// Copies a live object in the world instead of building from the prefab. The original is not in
// the list, so it outlives each clearing.
void BM_ClonePrefab50(benchmark::State& state) {
  Setup();
  World world;
  GameObject* original = Instantiate(*Prefab::Load("prefabs/fifty"));
  std::vector<GameObject*> made;
  for (auto _ : state) {
    made.push_back(Instantiate(original));
    if (made.size() == 100) {
      state.PauseTiming();
      for (GameObject* go : made) world.DestroyImmediate(go);
      made.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ClonePrefab50)->Unit(benchmark::kMillisecond);

// Parse + build + activate of a 2,000-object scene (the teardown is not timed).
void BM_LoadScene2000(benchmark::State& state) {
  Setup();
  World world;
  // Looked up once outside the loop, so finding the file is not timed. Setup must have set the
  // assets root by now.
  auto file = *SceneManager::FileOfScene("Big");
  for (auto _ : state) {
    auto tmpl = SceneTemplate::ParseFile(file, "scenes/Big.json");
    Scene* scene = world.CreateScene("Big", true);
    BuildOptions options;
    options.scene = scene;
    BuildResult r = BuildTemplate(world, *tmpl, options);
    benchmark::DoNotOptimize(r.roots.data());
    state.PauseTiming();
    // Each iteration starts without the previous copy of the scene.
    world.UnloadScene(scene);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

// The parse step of BM_LoadScene2000 alone; the difference between the two is roughly the cost of
// building and activating.
void BM_ParseScene2000(benchmark::State& state) {
  Setup();
  auto file = *SceneManager::FileOfScene("Big");
  for (auto _ : state) benchmark::DoNotOptimize(SceneTemplate::ParseFile(file, "scenes/Big.json"));
}
BENCHMARK(BM_ParseScene2000)->Unit(benchmark::kMillisecond);

// World::RunFrame with 10,000 active behaviours that override Update.
void BM_UpdateDispatch10000(benchmark::State& state) {
  Setup();
  World world;
  for (int i = 0; i < 10000; ++i) GameObject::Create("mover")->AddComponent<BenchMover>();
  world.RunFrame(1.0 / 60);  // Start runs once
  for (auto _ : state) world.RunFrame(1.0 / 60);
  state.counters["ticks"] = double(world.tickCount(0));
}
BENCHMARK(BM_UpdateDispatch10000)->Unit(benchmark::kMillisecond);

// Keeps every run's time per iteration in milliseconds for the --json file.
class MetricsReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (auto& r : runs) {
      // A failed or empty run leaves no entry, so its metric is absent from the JSON instead of
      // reading 0.
      if (r.error_occurred || r.iterations == 0) continue;
      // The adjusted time is in the run's own unit; dividing by the multiplier gives seconds, and
      // 1e3 makes them milliseconds. A run of 2500 microseconds gives 2500 * 1e3 / 1e6 = 2.5. A
      // later run of the same name replaces the value.
      ms[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // The flag and its file name are held back from the benchmark library, which gets the other
    // arguments, program name included. A --json with nothing after it is passed on like the rest.
    if (std::string(argv[i]) == "--json" && i + 1 < argc) {
      jsonPath = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  MetricsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  // The error code form does not throw when the removal fails, so the metrics are still written.
  std::filesystem::remove_all(BenchRoot(), ec);

  // Only names listed here reach the JSON. A new benchmark needs a row, and a name with a suffix,
  // such as the mean of repeated runs, finds no match and is skipped.
  const std::map<std::string, std::string> names = {
      {"BM_InstantiatePrefab50", "assets_instantiate_prefab50_ms"},
      {"BM_ClonePrefab50", "assets_clone_object50_ms"},
      {"BM_LoadScene2000", "assets_load_scene2000_ms"},
      {"BM_ParseScene2000", "assets_parse_scene2000_ms"},
      {"BM_UpdateDispatch10000", "scene_update_dispatch10000_ms"},
  };
  if (!jsonPath.empty()) {
    Json out = Json::object();
    for (auto& [bench, value] : reporter.ms) {
      auto it = names.find(bench);
      if (it != names.end()) out[it->second] = value;
    }
    std::ofstream(jsonPath) << out.dump(2) << '\n';
  }
  return 0;
}
