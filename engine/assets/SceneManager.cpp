/*
 * Maps scene names to JSON files under the asset root and replaces a world's scenes with what such
 * a file describes. Requests are kept in a per-world system that carries them out in EndFrame:
 * asynchronous loads parse on a worker and are polled there, while a plain request is parsed on
 * the spot. LoadSceneNow does the whole change inside the call. These routes meet in SwitchTo,
 * which builds the new tree, unloads the old scenes, activates the new roots and raises
 * sceneLoaded, in that order.
 */
#include "engine/assets/SceneManager.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

#include "engine/assets/SceneTemplate.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoadClock.h"
#include "engine/scene/World.h"

namespace vexo {

namespace {

// Refuses path separators, NUL and a leading dot: "../Main" fails at its first character, "a/Main"
// at the slash. A subfolder is therefore never part of a name; FileOfScene finds such files by
// searching.
bool IsSafeSceneName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

struct Parsed {
  std::shared_ptr<const SceneTemplate> tmpl;
  std::string error;
};

// Runs on a worker for asynchronous loads and on the calling thread otherwise, where `progress` is
// null. Exceptions become text in `error`, so a failed parse is an ordinary result with a null
// `tmpl` that the main thread can report.
Parsed ParseScene(const std::filesystem::path& file, const std::string& name, std::atomic<float>* progress) {
  Parsed p;
  try {
    if (progress) progress->store(0.1f);
    std::error_code ec;
    auto rel = std::filesystem::relative(file, AssetDatabase::Root(), ec);
    // The path relative to the asset root is the label that starts parse messages; the full path
    // stands in when no relative one can be formed.
    p.tmpl = SceneTemplate::ParseFile(file, ec || rel.empty() ? file.string() : rel.string());
  } catch (const std::exception& e) {
    p.error = "cannot load scene '" + name + "': " + e.what();
  }
  // Reached after a failure too. The final 1.0 is stored on the main thread, by Finish or Fail.
  if (progress) progress->store(0.9f);
  return p;
}

// Swaps the world over to the parsed scene. The new tree is built (and wired)
// before anything is unloaded, so a scene that fails to build leaves the old one.
// `readStarted` is when reading the scene's file began.
void SwitchTo(World& world, const SceneTemplate& tmpl, const std::string& name,
              std::chrono::steady_clock::time_point readStarted) {
  // Collected before CreateScene, so the new scene is not among those to unload, and the unloading
  // loop does not walk world.scenes() while it changes.
  std::vector<Scene*> old;
  for (Scene* s : world.scenes()) {
    if (s != world.dontDestroyOnLoadScene()) old.push_back(s);
  }
  Scene* previousActive = world.activeScene();
  Scene* fresh = world.CreateScene(name, true);
  SceneLoadClock::NoteStarted(fresh->handle(), readStarted);
  BuildOptions options;
  options.scene = fresh;
  options.deferActivation = true;
  BuildResult built;
  try {
    built = BuildTemplate(world, tmpl, options);
  } catch (...) {
    // Drops the half-built scene and restores the active one, then rethrows so that the caller
    // decides how to report it.
    world.UnloadScene(fresh);
    world.SetActiveScene(previousActive);
    throw;
  }
  for (Scene* s : old) world.UnloadScene(s);
  world.SetActiveScene(fresh);
  ActivateRoots(world, built.roots);
  SceneManager::sceneLoaded().Invoke(*fresh);
}

}  // namespace

// Per-world state of scene changes; finishes them at the end of the frame.
class SceneLoadSystem : public WorldSystem {
 public:
  explicit SceneLoadSystem(World& world) : world_(&world) {}
  // Blocks until the workers have ended. A job whose result was already taken has an invalid
  // future, hence the check.
  ~SceneLoadSystem() override {
    for (auto& job : jobs_) {
      if (job.future.valid()) job.future.wait();
    }
  }

  // There is one slot and no queue: asking for "A" and then "B" before EndFrame loads only B.
  void RequestLoad(const std::string& name, std::filesystem::path file) {
    pending_ = Request{name, std::move(file)};
  }

  std::shared_ptr<AsyncOperation> StartAsync(const std::string& name, std::filesystem::path file) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    Job job;
    job.op = op;
    job.requestFrame = world_->time().frameCount;
    job.readStarted = std::chrono::steady_clock::now();
    std::atomic<float>* progress = &op->progress_;
    // The async policy matters: a deferred task would never report ready to the zero-length wait
    // in EndFrame, and the load would hang. The raw `progress` pointer stays valid because the
    // lambda holds the operation.
    job.future = std::async(std::launch::async, [file, name, progress, keep = op] {
      (void)keep;  // the operation outlives the worker even if the caller drops it
      return ParseScene(file, name, progress);
    });
    jobs_.push_back(std::move(job));
    return op;
  }

  std::shared_ptr<AsyncOperation> Pending() const {
    return jobs_.empty() ? nullptr : jobs_.back().op;
  }

  void EndFrame() override {
    // Async loads first: a LoadScene asked for in the same frame is the later wish and wins.
    for (size_t i = 0; i < jobs_.size();) {
      // This reference holds only until jobs_ changes, so whatever is needed after the erase is
      // moved or copied out first.
      Job& job = jobs_[i];
      // At least one whole frame passes after the request, even when parsing is quick.
      if (world_->time().frameCount < job.requestFrame + 2) {
        // A load requested in frame 10 is passed over at the end of frames 10 and 11 and first
        // considered at the end of frame 12.
        ++i;
        continue;
      }
      // Frame-exact loads wait for their worker here, so the scene changes on
      // the same frame however fast the frames run.
      const SceneLoadClock::HandOver handOver = SceneLoadClock::HandOverNow();
      if (!job.parsed && SceneManager::FrameExactLoads()) job.future.wait();
      if (!job.parsed && job.future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++i;
        continue;
      }
      // A future yields its value once, so the result is kept in the job. While activation is held
      // back, later frames find `parsed` set and leave the spent future alone.
      if (!job.parsed) job.parsed = job.future.get();
      // Only a successful parse can be held back; a failed one goes on to Finish whatever the flag
      // says.
      if (job.parsed->tmpl && !job.op->allowSceneActivation) {
        ++i;
        continue;
      }
      std::shared_ptr<AsyncOperation> op = job.op;
      Parsed parsed = std::move(*job.parsed);
      const auto readStarted = job.readStarted;
      // Erased before Finish, whose listeners may start further loads or ask for the pending one.
      // The next job slides into index i, so i is not advanced.
      jobs_.erase(jobs_.begin() + long(i));
      if (parsed.tmpl) SceneLoadClock::NoteHandOver(handOver);
      Finish(*op, parsed, readStarted);
    }
    if (pending_) {
      Request r = std::move(*pending_);
      // Cleared before the switch, so that a LoadScene call made by a hook or listener during it
      // is kept for the next EndFrame.
      pending_.reset();
      const SceneLoadClock::HandOver handOver = SceneLoadClock::HandOverNow();
      const auto readStarted = handOver.when;
      Parsed parsed = ParseScene(r.file, r.name, nullptr);
      if (parsed.tmpl) {
        SceneLoadClock::NoteHandOver(handOver);
        try {
          SwitchTo(*world_, *parsed.tmpl, r.name, readStarted);
        } catch (const std::exception& e) {
          Log::Error("cannot load scene '" + r.name + "': " + e.what());
        }
      } else {
        Log::Error(parsed.error);
      }
    }
  }

  // Only marks the operation as failed and finished; raising `completed` is left to Finish.
  static void Fail(AsyncOperation& op, const std::string& error) {
    op.error_ = error;
    op.done_ = true;
    op.progress_.store(1.0f);
  }

 private:
  struct Request {
    std::string name;
    std::filesystem::path file;
  };
  struct Job {
    std::shared_ptr<AsyncOperation> op;
    std::future<Parsed> future;
    std::optional<Parsed> parsed;
    std::int64_t requestFrame = 0;
    std::chrono::steady_clock::time_point readStarted;
  };

  // An exception from the switch becomes a failed operation here. `completed` is raised last, so
  // listeners see the final state and error.
  void Finish(AsyncOperation& op, const Parsed& parsed, std::chrono::steady_clock::time_point readStarted) {
    if (!parsed.tmpl) {
      Log::Error(parsed.error);
      Fail(op, parsed.error);
    } else {
      try {
        SwitchTo(*world_, *parsed.tmpl, op.sceneName_, readStarted);
        op.done_ = true;
        op.progress_.store(1.0f);
      } catch (const std::exception& e) {
        std::string error = "cannot load scene '" + op.sceneName_ + "': " + e.what();
        Log::Error(error);
        Fail(op, error);
      }
    }
    op.completed.Invoke(op);
  }

  World* world_;
  std::optional<Request> pending_;
  std::vector<Job> jobs_;
};

namespace {
World& SceneManagerWorld() {
  World* w = World::Current();
  if (!w) throw std::logic_error("SceneManager without a current world");
  return *w;
}
SceneLoadSystem& LoaderOf(World& world) { return world.GetOrAddSystem<SceneLoadSystem>(world); }
}  // namespace

// The direct path is tried first, then the subfolders. With the same file name in two subfolders,
// the first one the directory walk meets is taken, and that order is unspecified.
std::optional<std::filesystem::path> SceneManager::FileOfScene(const std::string& name) {
  if (!IsSafeSceneName(name)) return std::nullopt;
  const std::filesystem::path dir = AssetDatabase::Root() / "scenes";
  std::error_code ec;
  auto direct = dir / (name + ".json");
  if (std::filesystem::is_regular_file(direct, ec)) return direct;
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json" && it->path().stem() == name) return it->path();
  }
  return std::nullopt;
}

void SceneManager::LoadScene(const std::string& name) {
  auto file = FileOfScene(name);
  if (!file) {
    Log::Error("cannot load scene '" + name + "': no such scene (looked for " +
               (AssetDatabase::Root() / "scenes" / (name + ".json")).string() + ")");
    return;
  }
  LoaderOf(SceneManagerWorld()).RequestLoad(name, *file);
}

// An unknown name yields an operation that is already done and failed, not null, so callers can
// poll it like any other.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  World& world = SceneManagerWorld();
  auto file = FileOfScene(name);
  if (!file) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    std::string error = "cannot load scene '" + name + "': no such scene (looked for " +
                        (AssetDatabase::Root() / "scenes" / (name + ".json")).string() + ")";
    Log::Error(error);
    SceneLoadSystem::Fail(*op, error);
    return op;
  }
  return LoaderOf(world).StartAsync(name, *file);
}

namespace {
std::atomic<bool> frameExactLoads{false};
}
void SceneManager::SetFrameExactLoads(bool on) { frameExactLoads = on; }
bool SceneManager::FrameExactLoads() { return frameExactLoads; }

std::shared_ptr<AsyncOperation> SceneManager::PendingLoad() { return LoaderOf(SceneManagerWorld()).Pending(); }

void SceneManager::LoadSceneNow(World& world, const std::string& name) {
  auto file = FileOfScene(name);
  if (!file) {
    throw SceneError("cannot load scene '" + name + "': no such scene (looked for " +
                     (AssetDatabase::Root() / "scenes" / (name + ".json")).string() + ")");
  }
  world.MakeCurrent();  // the new scene's hooks use the static accessors
  LoaderOf(world);      // so that later LoadScene calls find the system in place
  const auto readStarted = std::chrono::steady_clock::now();
  Parsed parsed = ParseScene(*file, name, nullptr);
  // Thrown before SwitchTo, so a file that does not parse leaves the world's scenes alone.
  if (!parsed.tmpl) throw SceneError(parsed.error);
  SwitchTo(world, *parsed.tmpl, name, readStarted);
}

Scene& SceneManager::GetActiveScene() { return *SceneManagerWorld().activeScene(); }

int SceneManager::sceneCount() {
  World& world = SceneManagerWorld();
  int n = 0;
  for (Scene* s : world.scenes()) n += s != world.dontDestroyOnLoadScene() ? 1 : 0;
  return n;
}

// A function-local static is built on first use, so listeners can be added at any point of
// start-up. The event is shared by all worlds.
Event<Scene&>& SceneManager::sceneLoaded() {
  static Event<Scene&> event;
  return event;
}

}  // namespace vexo
