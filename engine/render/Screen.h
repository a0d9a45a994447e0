#pragma once
// The window's drawable size in pixels (headless runs report the configured
// size), and the resolution request of the game.
namespace vexo::Screen {
int width();
int height();
bool fullScreen();
// Resizes the window (or, headless, just the reported size).
void SetResolution(int width, int height, bool fullScreen);
void SetFullScreen(bool fullScreen);
// The window's own toggle (F11, Alt+Enter) records the new state here.
void RecordFullScreen(bool fullScreen);
// Used by the render system when the window changes.
void SetSize(int width, int height);
// The window implementation that honours requests (null headless).
struct Backend {
  virtual ~Backend() = default;
  virtual void Resize(int width, int height, bool fullScreen) = 0;
};
void SetBackend(Backend* backend);
}  // namespace vexo::Screen
