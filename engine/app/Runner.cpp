#include "engine/app/Runner.h"

#include <chrono>
#include <iostream>

#include "engine/app/Device.h"
#include "engine/core/Log.h"

namespace vexo {

namespace {
nlohmann::json& reportStore() {
  static nlohmann::json report = nlohmann::json::object();
  return report;
}
}  // namespace

nlohmann::json& Runner::Report() { return reportStore(); }

Runner::Runner(AppConfig config) : config_(std::move(config)) {}
Runner::~Runner() = default;

int Runner::Run() {
  auto wallStart = std::chrono::steady_clock::now();
  if (!config_.lang.empty()) Device::OverrideLanguage(config_.lang);
  world_ = std::make_unique<World>();
  world_->random().InitState(config_.seed);
  try {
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

  std::int64_t frames = 0;
  const double frameSeconds = kHeadlessFrameSeconds;
  for (;;) {
    if (config_.frames && frames >= *config_.frames) break;
    if (config_.seconds && world_->time().time >= *config_.seconds - 1e-9) break;
    double dt = frameSeconds;
    if (!config_.headless && pacer_) dt = pacer_();
    world_->RunFrame(dt);
    ++frames;
    if (world_->quitRequested()) break;
  }

  double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  nlohmann::json& report = Report();
  report["scene"] = world_->activeScene() ? world_->activeScene()->name() : "";
  report["frames"] = frames;
  report["gameSeconds"] = world_->time().time;
  report["wallSeconds"] = wallSeconds;
  world_.reset();
  if (config_.report == "json") std::cout << report.dump() << std::endl;
  return 0;
}

}  // namespace vexo
