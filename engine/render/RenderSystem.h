#pragma once
// The world's renderer and window. In window mode it owns the SDL window
// and the GL context and draws every enabled camera in depth order in the
// Render phase, then the overlay passes (the UI), then presents. Headless it
// is a null renderer: no window, no GL calls, but Screen:: still reports the
// configured size and every render component runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/World.h"

struct SDL_Window;

namespace vexo {

class AntiAliasPass;

class Renderer;
class GLRenderer;

struct RenderOptions {
  int width = 1280;
  int height = 720;
  bool headless = false;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  std::string title;           // the window's caption
  std::string screenshotPath;  // PNG of the last frame, written at shutdown
  std::string inputFile;       // replay this recording instead of live input
  std::string recordFile;      // record the input of this run
  bool fixedStep = false;      // frames advance the game by 1/60 s, however long they take
  bool antiAliasing = true;    // the cameras' picture is smoothed before the overlays are drawn
};

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;       // renderers drawn (all cameras)
  int culled = 0;          // renderers outside every camera
  int shadowCasters = 0;         // casters in the light box
  int shadowCastersDrawn = 0;    // of those, drawn into a shadow map this frame
  bool staticShadowsRedrawn = false;  // the cached map of still casters was drawn again
  int particles = 0;
  double cpuMilliseconds = 0;     // main-thread time spent in Render (with GL submission), without the present
  double prepareMilliseconds = 0; // of that, the engine's own work: gather, cull, sort, instance data
};

class RenderSystem : public WorldSystem {
 public:
  // Opens the window unless headless; throws std::runtime_error when the
  // window or a GL 3.3 / GLES 3.0 context cannot be made.
  RenderSystem(World& world, const RenderOptions& options);
  ~RenderSystem() override;

  bool headless() const { return !gl_; }
  SDL_Window* window() const { return window_; }
  const RenderOptions& options() const { return options_; }

  void PollInput() override;
  void Render() override;

  // Smoothing of the cameras' picture (on by default; from the next frame).
  bool antiAliasing() const { return options_.antiAliasing; }
  void SetAntiAliasing(bool on) { options_.antiAliasing = on; }
  void Shutdown() override;

  // Called after every camera, inside the same GL context, lowest order
  // first, with the drawable size. Returns a token for RemoveOverlayPass.
  int AddOverlayPass(int order, std::function<void(int width, int height)> pass);
  void RemoveOverlayPass(int token);

  // Draws `renderers` (or, when null, everything the camera's culling mask
  // takes) as seen by `camera` into `rect` of the current framebuffer,
  // clearing only the depth there. For 3D models inside UI; call it from an
  // overlay pass.
  void RenderCameraInto(Camera& camera, PixelRect rect, const std::vector<Renderer*>* renderers = nullptr);

  // The last presented frame, RGBA rows from the top. False headless, or when
  // frames were not being kept (no screenshot path): they are kept from then on.
  bool ReadLastFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);
  // Writes the last frame as PNG; false headless or when the file cannot be written.
  bool SaveScreenshot(const std::string& path);

  // Paces the window loop: waits for the target frame rate
  // (Application::targetFrameRate, vsync otherwise) and returns the real
  // seconds since the previous call (the recorded time when replaying, 1/60 s
  // with a fixed step).
  double PaceFrame();

  void SetFullScreen(bool fullScreen);
  bool fullScreen() const;
  const RenderStats& stats() const { return stats_; }
  // GL_RENDERER and GL_VERSION (empty headless).
  std::string rendererName() const;

  // Window events (resize, full-screen keys) from whoever polls SDL.
  void HandleWindowEvent(const void* sdlEvent);
  // Poll SDL ourselves in PollInput (when no SDL input source does).
  void SetPumpWindowEvents(bool pump) { pumpEvents_ = pump; }

 private:
  void PumpWindowEvents();

  World& world_;
  RenderOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<GLRenderer> gl_;
  std::unique_ptr<AntiAliasPass> antiAlias_;
  struct Overlay {
    int token;
    int order;
    std::function<void(int, int)> pass;
  };
  std::vector<Overlay> overlays_;
  int nextOverlay_ = 1;
  RenderStats stats_;
  std::vector<std::uint8_t> lastFrame_;
  int lastWidth_ = 0, lastHeight_ = 0;
  bool captureFrames_ = false;
  bool pumpEvents_ = false;  // no SDL input source: the window's events are ours to poll
  double lastPace_ = -1;
  int swapInterval_ = -2;
  struct ScreenBackend;
  std::unique_ptr<ScreenBackend> screenBackend_;
};

// Registers the render module's components and asset loaders.
void RegisterRenderTypes();

// Adds the input system (live SDL input in a window, the replay of
// `options.inputFile`, recording to `options.recordFile`) and the render
// system (window, or the null renderer when headless) to the world.
void InstallRenderAndInput(World& world, const RenderOptions& options);

}  // namespace vexo
