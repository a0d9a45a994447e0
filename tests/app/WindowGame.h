#pragma once
// The game in a real window on the X display the test runs under (Xvfb),
// played the way a person plays it: keys and clicks are real X input made by
// xdotool. The game runs with --fixed-step, so every frame is 1/60 s of game
// time however slow the machine is, and writes its state after every frame
// (--state-file); each step waits on that state, never on the clock.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

//
// The game runs in a process group of its own. Whatever way a test leaves
// (a failed ASSERT returns, a step times out, an exception unwinds), the
// destructor ends the whole group, and the game dies with the test process
// if that one is killed.
class WindowGame {
 public:
  // `dir` gets the log, the state and the frames; the save is `dir`/save.
  explicit WindowGame(std::filesystem::path dir);
  ~WindowGame();
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  // Starts the game with `args` (on top of the window-run flags) and waits for its window.
  [[nodiscard]] bool Start(const std::vector<std::string>& args);

  // Waits until `done(state)`; a test failure naming `what` (with the last
  // state) when the game ends first or `timeoutSeconds` of real time pass.
  using Condition = std::function<bool(const nlohmann::json& state)>;
  [[nodiscard]] bool WaitFor(const std::string& what, const Condition& done, double timeoutSeconds = 60);
  const nlohmann::json& state() const { return state_; }

  // Clicks the middle of the control `path` names once a click reaches it and
  // it has kept its place for a few frames. A path names a control by its own
  // name and, in order, some of the objects above it: "PauseScreen/Resume".
  // Every click returns once the game has seen the button go down and up.
  [[nodiscard]] bool Click(const std::string& path);
  // Clicks the middle of the window (a tap on the screen).
  [[nodiscard]] bool ClickTheWindow();
  // xdotool key names ("Up", "Left", "Escape"): held, let go, or pressed and let go.
  void KeyDown(const std::string& keys);
  void KeyUp(const std::string& keys);
  void Key(const std::string& key);
  // Saves the current frame as `name`.png in the screenshot folder
  // ($VEXO_SCREENSHOT_DIR when set, else `dir`).
  [[nodiscard]] bool Screenshot(const std::string& name);

  // Ends the game (SIGTERM, which SDL turns into a quit) unless it ended by
  // itself and returns its --report json line (null when there is none).
  nlohmann::json Finish();
  const std::string& log() const { return log_; }
  // The game's process (and process group) id while it runs, else -1.
  pid_t pid() const { return pid_; }

  // The control `path` names when it takes a click in `state`, else null.
  static const nlohmann::json* Button(const nlohmann::json& state, const std::string& path);
  // Conditions on the state: the scene, the race state, a control taking
  // clicks, a key held for at least `frames` of the game's frames.
  static Condition SceneIs(const std::string& scene);
  static Condition RaceIs(const std::string& race);
  static Condition Shows(const std::string& path);
  // ...and has kept its place for `frames` frames (its page slid and faded in).
  static Condition Settled(const std::string& path, int frames = 40);
  static Condition KeyHeldFor(const std::string& key, int frames);

 private:
  bool ClickAt(int x, int y, const std::string& what);
  bool ReadState();
  bool Running();
  void EndTheGame();
  std::string LogTail();
  static void Xdotool(const std::string& arguments);

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int exitStatus_ = -1;
  std::string window_;
  nlohmann::json state_ = nlohmann::json::object();
  std::string log_;
};
