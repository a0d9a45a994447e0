/*
 * Opens an SDL window with a GL context, draws the world into it each frame and keeps Screen in
 * step with the drawable size. Without a window `gl_` stays null, and the drawing and readback
 * methods return early on that. A frame runs from camera preparation through smoothing and
 * overlays to an optional pixel copy and the swap; the screenshot code reads that copy later
 * rather than the live framebuffer. Pacing is separate from drawing and decides the time step
 * handed to the input system. The GL objects here need the context current, so they are created
 * after it and released before it.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <stb_image_write.h>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/AntiAliasPass.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Light.h"
#include "engine/render/Screen.h"

namespace vexo {

struct RenderSystem::ScreenBackend : Screen::Backend {
  RenderSystem* owner;
  explicit ScreenBackend(RenderSystem* o) : owner(o) {}
  // The mode switch comes first because a windowed size only makes sense once full screen has been
  // left. The drawable size is read back instead of trusting `w` and `h`, since pixels and window
  // units differ on high-density displays.
  void Resize(int w, int h, bool full) override {
    if (!owner->window_) return;
    owner->SetFullScreen(full);
    if (!full) SDL_SetWindowSize(owner->window_, w, h);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(owner->window_, &dw, &dh);
    Screen::SetSize(dw, dh);
  }
};

RenderSystem::RenderSystem(World& world, const RenderOptions& options) : world_(world), options_(options) {
  Screen::SetSize(options.width, options.height);
  // Returning here leaves the window, context and `gl_` null, while Screen already reports the
  // configured size.
  if (options.headless) return;

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
  }
  struct Attempt {
    int profile, major, minor;
    bool es;
  };
  // Desktop GL 3.3 core first; GLES 3.0 where only that exists (the shaders suit both).
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
  std::string failures;
  for (const Attempt& a : attempts) {
    // Attributes must be set before the window is created, because SDL picks its pixel format from
    // them. The reset stops settings of a failed attempt leaking into the next, and each attempt
    // gets a window of its own.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | (options.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
      failures += std::string(a.es ? " GLES 3.0 window: " : " GL 3.3 window: ") + SDL_GetError() + ";";
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      GL::SetIsES(a.es);
      const int version = epoxy_gl_version();
      // epoxy reports a version as major * 10 + minor, so 3.3 is 33. A desktop context reporting
      // 31 is deleted along with its window, and the loop goes on to GLES, where 30 is enough.
      if ((!a.es && version >= 33) || (a.es && version >= 30)) break;
      failures += " context version " + std::to_string(version) + " too old;";
      SDL_GL_DeleteContext(context_);
      context_ = nullptr;
    } else {
      failures += std::string(a.es ? " GLES 3.0 context: " : " GL 3.3 context: ") + SDL_GetError() + ";";
    }
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  // A null context here means every attempt failed and destroyed its own window, so only the video
  // subsystem is left to undo. The message carries the reason for each attempt.
  if (!context_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open a GL window:" + failures);
  }
  SDL_GL_MakeCurrent(window_, context_);
  // A constructor that throws never gets its destructor run, so the context, window and subsystem
  // are released by hand before rethrowing.
  try {
    gl_ = std::make_unique<GLRenderer>();
  } catch (...) {
    gl_.reset();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw;
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  Screen::SetSize(dw, dh);
  Screen::RecordFullScreen(fullScreen());
  screenBackend_ = std::make_unique<ScreenBackend>(this);
  Screen::SetBackend(screenBackend_.get());
  // Capturing from the first frame ensures that Shutdown finds the last rendered one to write.
  captureFrames_ = !options.screenshotPath.empty();
}

RenderSystem::~RenderSystem() {
  // The backend is detached first, so Screen cannot call into a render system that is being torn
  // down.
  if (screenBackend_) Screen::SetBackend(nullptr);
  if (context_) {
    // Releasing GL objects needs their context current, so both owners are reset between this call
    // and the deletion of the context.
    SDL_GL_MakeCurrent(window_, context_);
    antiAlias_.reset();
    gl_.reset();
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string RenderSystem::rendererName() const {
  if (!gl_) return "";
  const GLubyte* name = glGetString(GL_RENDERER);
  const GLubyte* version = glGetString(GL_VERSION);
  return std::string(name ? reinterpret_cast<const char*>(name) : "?") + ", " +
         (version ? reinterpret_cast<const char*>(version) : "?");
}

bool RenderSystem::fullScreen() const {
  // The desktop full-screen flag is made of several bits and shares one with ordinary full screen,
  // hence the comparison with the whole mask instead of a test for non-zero.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void RenderSystem::SetFullScreen(bool full) {
  if (!window_ || full == fullScreen()) return;
  SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // The state is read back from the window, so a refused switch is not recorded as done.
  Screen::RecordFullScreen(fullScreen());
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  Screen::SetSize(dw, dh);
}

void RenderSystem::HandleWindowEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  if (e.type == SDL_WINDOWEVENT &&
      (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    Screen::SetSize(dw, dh);
  } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    const bool altEnter = (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                          (e.key.keysym.mod & KMOD_ALT);
    if (e.key.keysym.sym == SDLK_F11 || altEnter) SetFullScreen(!fullScreen());
  }
}

void RenderSystem::PumpWindowEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) world_.RequestQuit();
    HandleWindowEvent(&e);
  }
}

void RenderSystem::PollInput() {
  if (window_ && pumpEvents_) PumpWindowEvents();
}

int RenderSystem::AddOverlayPass(int order, std::function<void(int, int)> pass) {
  const int token = nextOverlay_++;
  overlays_.push_back({token, order, std::move(pass)});
  // The stable sort keeps passes of equal order in the sequence they were added.
  std::stable_sort(overlays_.begin(), overlays_.end(), [](auto& a, auto& b) { return a.order < b.order; });
  return token;
}

void RenderSystem::RemoveOverlayPass(int token) {
  std::erase_if(overlays_, [&](const Overlay& o) { return o.token == token; });
}

void RenderSystem::Render() {
  if (!gl_) return;
  const auto start = std::chrono::steady_clock::now();
  stats_ = RenderStats{};
  SDL_GL_MakeCurrent(window_, context_);
  const int w = Screen::width(), h = Screen::height();
  gl_->ResetState(w, h);

  std::vector<Camera*> cameras = Camera::allCameras();
  Camera* shadowView = Camera::main();
  // With no main camera, shadows are fitted to the last camera in the list; with no cameras at all
  // the pointer stays null.
  if (!shadowView && !cameras.empty()) shadowView = cameras.back();
  gl_->PrepareFrame(world_, shadowView, w, h, stats_);
  gl_->ResetState(w, h);
  if (options_.antiAliasing && !antiAlias_) antiAlias_ = std::make_unique<AntiAliasPass>();
  // Resolve below runs only if Begin succeeded; otherwise the cameras have drawn without
  // smoothing. The pass is built on first use and kept when smoothing is switched off.
  const bool smoothed = options_.antiAliasing && antiAlias_->Begin(w, h);
  // Black under everything: outside the cameras' viewports (letterbox bars)
  // and when there is nothing to look through, rather than stale garbage.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : cameras) gl_->DrawCamera(world_, *cam, cam->pixelRect(), nullptr, true, true, stats_);
  if (smoothed) antiAlias_->Resolve();

  gl_->ResetState(w, h);
  // Copy: a pass may add or remove passes.
  auto passes = overlays_;
  // Since the loop walks a copy, a pass removed during it still runs this frame and one added
  // waits for the next. The state reset after each pass keeps its GL changes from reaching the one
  // after it.
  for (auto& o : passes) {
    o.pass(w, h);
    gl_->ResetState(w, h);
  }

  // The pixels are read before the swap, as the back buffer's contents are undefined afterwards.
  if (captureFrames_) {
    lastFrame_.resize(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame_.data());
    lastWidth_ = w;
    lastHeight_ = h;
  }
  stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  const int interval = options_.vsync ? 1 : 0;
  // `swapInterval_` starts at -2, which matches neither 0 nor 1, so the first frame always sets
  // the interval; later ones do so only on a change.
  if (interval != swapInterval_) {
    SDL_GL_SetSwapInterval(interval);
    swapInterval_ = interval;
  }
  SDL_GL_SwapWindow(window_);
}

void RenderSystem::RenderCameraInto(Camera& camera, PixelRect rect, const std::vector<Renderer*>* renderers) {
  if (!gl_) return;
  // Throwaway counters keep these draws out of the frame's statistics.
  RenderStats scratch;
  gl_->DrawCamera(world_, camera, rect, renderers, false, false, scratch);
  gl_->ResetState(Screen::width(), Screen::height());
}

bool RenderSystem::ReadLastFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  if (!gl_) return false;
  if (!captureFrames_ || lastFrame_.empty()) {
    // Frames are kept only once somebody asks: from the next frame on.
    captureFrames_ = true;
    return false;
  }
  width = lastWidth_;
  height = lastHeight_;
  rgba.resize(lastFrame_.size());
  const size_t row = size_t(width) * 4;
  // GL stores rows from the bottom up, so they are copied in reverse: with a height of 3, output
  // row 0 comes from stored row 2 and row 2 from stored row 0.
  for (int y = 0; y < height; ++y) {
    std::copy(lastFrame_.begin() + long(size_t(height - 1 - y) * row), lastFrame_.begin() + long(size_t(height - y) * row),
              rgba.begin() + long(size_t(y) * row));
  }
  return true;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadLastFrame(rgba, w, h)) return false;
  // Opaque pixels: the framebuffer's alpha is whatever blending left there.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

void RenderSystem::Shutdown() {
  if (!options_.screenshotPath.empty() && gl_) {
    if (SaveScreenshot(options_.screenshotPath)) {
      Log::Info("screenshot written to " + options_.screenshotPath);
    } else {
      Log::Error("cannot write the screenshot " + options_.screenshotPath);
    }
  }
}

double RenderSystem::PaceFrame() {
  using clock = std::chrono::steady_clock;
  const double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
  double dt = 1.0 / 60.0;
  if (lastPace_ >= 0) {
    const int target = Application::targetFrameRate();
    if (target > 0) {
      // At a target of 50 the next frame is due 0.02 s after the last; if 0.005 s have passed, the
      // thread sleeps for 0.015 s. The clock is read again afterwards, so oversleeping counts
      // towards `dt`.
      const double due = lastPace_ + 1.0 / double(target);
      if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    }
    const double after = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
    dt = after - lastPace_;
    lastPace_ = after;
  } else {
    lastPace_ = now;
  }
  // Only the returned step is replaced; `lastPace_` keeps real time, so waiting still works. A
  // replay's positive step is applied later and therefore wins over the fixed one.
  if (options_.fixedStep) dt = 1.0 / 60.0;
  if (auto* input = world_.GetSystem<InputSystem>()) {
    if (auto* replay = dynamic_cast<InputReplay*>(input->source())) {
      // A replay runs at the recorded pace so that it reproduces the recorded run.
      if (replay->NextDeltaTime() > 0) dt = replay->NextDeltaTime();
    }
    input->SetFrameDeltaTime(dt);
  }
  return dt;
}

void InstallRenderAndInput(World& world, const RenderOptions& options) {
  InputSystem& input = world.GetOrAddSystem<InputSystem>(world);
  RenderSystem& render = world.AddSystem(std::make_unique<RenderSystem>(world, options));
  if (!options.inputFile.empty()) {
    input.SetSource(std::make_unique<InputReplay>(options.inputFile));
    // With a replay as the source, nothing else polls SDL, so the render system must do it for
    // closing and resizing to work. Headless, PollInput finds no window and does nothing.
    render.SetPumpWindowEvents(true);
  } else if (!options.headless) {
    auto sdl = std::make_unique<SdlInputSource>();
    sdl->SetWindow(render.window());
    RenderSystem* r = &render;
    // The callback holds a plain pointer, so the render system has to exist for as long as this
    // source delivers events.
    sdl->onEvent = [r](const SDL_Event& e) { r->HandleWindowEvent(&e); };
    input.SetSource(std::move(sdl));
  }
  if (!options.recordFile.empty()) input.StartRecording(options.recordFile);
}

}  // namespace vexo
