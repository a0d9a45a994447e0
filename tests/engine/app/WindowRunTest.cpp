// A real window run (SDL's offscreen video driver): the quit request, the
// close button and the full-screen keys reach the runner and the window, and
// the target frame rate paces the loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/app/Runner.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace vexo {
namespace {

// Runs `atFrame` after every frame's Update, counting from 1.
struct FrameScript : WorldSystem {
  std::function<void(World&, int)> atFrame;
  World* world = nullptr;
  int frame = 0;
  void AfterUpdate() override { atFrame(*world, ++frame); }
};

void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
}

struct RunOutcome {
  int exitCode = -1;
  std::int64_t frames = 0;
  double wallSeconds = 0;
  std::vector<bool> fullScreenAtFrame;  // index = frame
};

RunOutcome RunWindow(int maxFrames, std::function<void(World&, int)> atFrame) {
  AppConfig config;
  config.headless = false;
  config.frames = maxFrames;
  config.width = 320;
  config.height = 200;
  Runner runner(config);
  RunOutcome out;
  bool windowMade = true;
  runner.AddInstaller([&](World& world, const AppConfig&) {
    RenderSystem* render = world.GetSystem<RenderSystem>();
    windowMade = render && !render->headless();
    auto script = std::make_unique<FrameScript>();
    script->world = &world;
    script->atFrame = [&, render](World& w, int frame) {
      out.fullScreenAtFrame.resize(size_t(frame) + 1);
      out.fullScreenAtFrame[size_t(frame)] = render && render->fullScreen();
      // What the game reads must follow the window's own toggle.
      if (render) {
        EXPECT_EQ(Screen::fullScreen(), render->fullScreen()) << "frame " << frame;
      }
      atFrame(w, frame);
    };
    world.AddSystem(std::move(script));
  });
  out.exitCode = runner.Run();
  if (!windowMade) out.exitCode = -2;
  out.frames = Runner::Report()["frames"].get<std::int64_t>();
  out.wallSeconds = Runner::Report()["wallSeconds"].get<double>();
  return out;
}

bool CanOpenAWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (w) SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return w != nullptr;
}

TEST(WindowRun, QuitCloseAndFullScreenKeys) {
  if (!CanOpenAWindow()) GTEST_SKIP() << "no window can be opened here";
  struct Case {
    const char* name;
    std::function<void(World&, int)> atFrame;
    std::int64_t frames;             // the run ends after this many frames
    std::vector<int> fullScreenFrames;  // frames that end in full screen
  };
  const Case cases[] = {
      {"nothing happens", [](World&, int) {}, 12, {}},
      {"Application::Quit", [](World&, int f) { if (f == 4) Application::Quit(); }, 4, {}},
      {"close button", [](World&, int f) {
         if (f == 4) {
           SDL_Event e{};
           e.type = SDL_QUIT;
           SDL_PushEvent(&e);
         }
       }, 5, {}},
      {"F11 twice", [](World&, int f) { if (f == 3 || f == 6) PushKey(SDLK_F11); }, 12, {4, 5, 6}},
      {"Alt+Enter", [](World&, int f) { if (f == 3) PushKey(SDLK_RETURN, KMOD_LALT); }, 12, {4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"Enter alone", [](World&, int f) { if (f == 3) PushKey(SDLK_RETURN); }, 12, {}},
  };
  for (const Case& c : cases) {
    const RunOutcome run = RunWindow(12, c.atFrame);
    ASSERT_NE(run.exitCode, -2) << "the runner did not open a window";
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_EQ(run.frames, c.frames) << c.name;
    for (std::int64_t f = 1; f < std::int64_t(run.fullScreenAtFrame.size()); ++f) {
      const bool want = std::find(c.fullScreenFrames.begin(), c.fullScreenFrames.end(), int(f)) != c.fullScreenFrames.end();
      EXPECT_EQ(run.fullScreenAtFrame[size_t(f)], want) << c.name << " frame " << f;
    }
  }
}

TEST(WindowRun, TargetFrameRatePacesTheLoop) {
  if (!CanOpenAWindow()) GTEST_SKIP() << "no window can be opened here";
  // The game sets the rate from a component, as the game manager does; the
  // waits before frames 2..7 follow. Only a lower bound: a slow machine may
  // take longer, never less.
  const RunOutcome paced = RunWindow(7, [](World&, int f) {
    if (f == 1) Application::SetTargetFrameRate(20);
  });
  EXPECT_EQ(paced.frames, 7);
  EXPECT_GE(paced.wallSeconds, 6.0 / 20.0 - 1e-3);
}

}  // namespace
}  // namespace vexo
