#include "engine/app/Runner.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/app/Device.h"
#include "engine/app/FrameTimeLog.h"
#include "engine/core/Log.h"
#include "engine/input/InputSource.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/render/RenderSystem.h"

namespace vexo {

namespace {
nlohmann::json& reportStore() {
  static nlohmann::json report = nlohmann::json::object();
  return report;
}
// Index of the frame being run. Run sets it just before RunFrame, so a mark made inside a frame
// carries that frame's index; it is 0 until then.
std::int64_t currentFrame = 0;
nlohmann::json& marks() {
  static nlohmann::json store = nlohmann::json::object();
  return store;
}

// --- window mode (render and input module) -----------------------------------
// Adds input and the renderer before any other installer runs, so game
// modules find them: a window with live SDL input, or with --headless the
// null renderer; --input replays, --record records (in both modes). In a
// window the frame pacer is the renderer's (target frame rate / vsync, and
// the recorded frame times when replaying).
// A window needs a display. Without one SDL would fall back to a window
// nobody sees and the game would run on unseen; a driver chosen on purpose
// (SDL_VIDEODRIVER=offscreen, say) is taken as it is.
bool HasADisplay() {
  for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

void InstallWindowMode(Runner& runner, World& world, const AppConfig& config) {
  if (!config.headless && !HasADisplay()) {
    throw std::runtime_error("there is no display to open the window on (DISPLAY is not set): run with --headless, "
                             "or under a display server such as Xvfb");
  }
  RegisterRenderTypes();
  RegisterInputTypes();
  RenderOptions options;
  options.width = config.width;
  options.height = config.height;
  options.headless = config.headless;
  options.fullscreen = config.fullscreen;
  options.screenshotPath = config.screenshot;
  options.inputFile = config.inputFile;
  options.recordFile = config.recordFile;
  options.fixedStep = config.fixedStep;
  options.antiAliasing = !config.noAntiAliasing;
  options.title = config.windowTitle;
  if (config.headless && !config.screenshot.empty()) {
    Log::Warning("--screenshot needs a window (no GL with --headless); no screenshot will be written");
  }
  if (config.headless && config.fixedStep) Log::Warning("--fixed-step is for window runs (headless runs always use it)");
  InstallRenderAndInput(world, options);
  if (!config.headless) {
    RenderSystem* render = world.GetSystem<RenderSystem>();
    runner.SetFramePacer([render] { return render->PaceFrame(); });
  }
}
// --- frames written on request (SIGUSR1) ------------------------------------
volatile std::sig_atomic_t screenshotsAsked = 0;
extern "C" void AskForScreenshot(int) { screenshotsAsked = screenshotsAsked + 1; }

// NAME.png -> NAME-<n>.png beside it.
std::string NumberedScreenshot(const std::string& path, int n) {
  // "out/shot.png" with n = 2 gives "out/shot-2.png"; a bare "shot.png" has an empty parent path
  // and stays relative.
  const std::filesystem::path p(path);
  return (p.parent_path() / (p.stem().string() + "-" + std::to_string(n) + p.extension().string())).string();
}

// Text that came from outside (a save, a file name) may not be UTF-8; it is
// written with a replacement character rather than stopping the game.
std::string DumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes the state whole or not at all: a reader never sees half a file.
void WriteStateFile(const std::string& path, const nlohmann::json& state) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    if (!out) return;
    out << DumpJson(state) << "\n";
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
}
}  // namespace

nlohmann::json& Runner::Report() { return reportStore(); }

void Runner::Mark(const std::string& name) {
  if (marks().contains(name)) return;
  marks()[name] = {{"frame", currentFrame}, {"clockMs", FrameTimeLog::ClockMs(std::chrono::steady_clock::now())}};
}

Runner::Runner(AppConfig config) : config_(std::move(config)) {}
Runner::~Runner() = default;

int Runner::Run() {
  auto wallStart = std::chrono::steady_clock::now();
  marks() = nlohmann::json::object();
  if (!config_.lang.empty()) Device::OverrideLanguage(config_.lang);
  world_ = std::make_unique<World>();
  world_->random().InitState(config_.seed);
  try {
    InstallWindowMode(*this, *world_, config_);
    for (auto& install : installers_) install(*world_, config_);
    if (starter_) {
      starter_(*world_, config_.scene);
    } else {
      Scene* scene = world_->CreateScene(config_.scene, true);
      (void)scene;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("cannot start: ") + e.what());
    return 1;
  }

  RenderSystem* render = config_.headless ? nullptr : world_->GetSystem<RenderSystem>();
  // A headless replay with nothing else to end it ends with its recording:
  // after the recording's last frame nothing more can happen that it asked
  // for. A source that drives on top of the replay (a program's own driver,
  // which ends its run itself) keeps it going.
  const InputReplay* replay = nullptr;
  if (config_.headless && !config_.frames && !config_.seconds) {
    if (auto* input = world_->GetSystem<InputSystem>()) replay = dynamic_cast<const InputReplay*>(input->source());
  }
  if (render && !config_.screenshot.empty()) std::signal(SIGUSR1, AskForScreenshot);
  int screenshotsWritten = 0;
  std::int64_t frames = 0;
  const double frameSeconds = kHeadlessFrameSeconds;
  // Only a run that reports keeps its frame times (a long session would pile them up).
  const bool logFrames = config_.report == "json";
  FrameTimeLog frameTimes;
  for (;;) {
    if (config_.frames && frames >= *config_.frames) break;
    if (config_.seconds && world_->time().time >= *config_.seconds - 1e-9) break;
    double dt = frameSeconds;
    if (!config_.headless && pacer_) dt = pacer_();
    if (frameFilter_) dt = frameFilter_(dt);
    currentFrame = frames;
    if (logFrames) frameTimes.BeginFrame(world_->activeScene());
    world_->RunFrame(dt);
    if (logFrames) frameTimes.EndFrame();
    ++frames;
    if (render && screenshotsWritten < screenshotsAsked) {
      const std::string path = NumberedScreenshot(config_.screenshot, screenshotsWritten + 1);
      if (!render->SaveScreenshot(path)) Log::Error("cannot write the screenshot " + path);
      ++screenshotsWritten;
    }
    if (!config_.stateFile.empty()) {
      nlohmann::json state = {{"frame", frames},
                              {"gameSeconds", world_->time().time},
                              {"scene", world_->activeScene() ? world_->activeScene()->name() : ""},
                              {"screenshots", screenshotsWritten}};
      for (const RunSummarySource* source : summarySources_) source->WriteSummary(state);
      for (const StateWriter& write : stateWriters_) write(state);
      WriteStateFile(config_.stateFile, state);
    }
    if (world_->quitRequested()) break;
    if (replay && replay->finished()) {
      Log::Info("the input recording ended after " + std::to_string(replay->frameCount()) + " frames; so does the run");
      break;
    }
  }

  double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  nlohmann::json& report = Report();
  report["scene"] = world_->activeScene() ? world_->activeScene()->name() : "";
  report["frames"] = frames;
  report["gameSeconds"] = world_->time().time;
  report["wallSeconds"] = wallSeconds;
  if (logFrames) {
    nlohmann::json& timing = report["timing"];
    frameTimes.Write(timing);
    timing["marks"] = marks();
  }
  for (const RunSummarySource* source : summarySources_) source->WriteSummary(report);
  world_.reset();
  for (const ReportFinisher& finish : reportFinishers_) finish(report);
  if (config_.report == "json") std::cout << DumpJson(report) << std::endl;
  return 0;
}

}  // namespace vexo
