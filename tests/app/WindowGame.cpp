/*
 * Runs the game as a child process, plays it with xdotool and follows it through the JSON state
 * file in dir_. Start forks the child and finds its window; after that a step sends input or a
 * signal, and WaitFor polls both the process and the state file until a condition holds. state_
 * keeps the last state that parsed, and clicks and screenshots take positions and counters from
 * it, so they act on what the latest wait saw. pid_ is set only while the child has not been
 * reaped, which makes ending the game twice harmless. Finish stops the game, then reads the report
 * from the log.
 */
#include "WindowGame.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kStillFramesBeforeAClick = 4;  // a control that slides in has stopped

// A file that cannot be opened gives an empty string, which ReadState then rejects as JSON, so
// polling before the first state is written needs no special case.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exit status is dropped: Start judges the window search by its text alone, and empty text
// means no window.
std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
}  // namespace

WindowGame::WindowGame(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::filesystem::create_directories(dir_);
}

WindowGame::~WindowGame() { EndTheGame(); }

// Does nothing once pid_ is -1, so the destructor may run after Finish or after Running has
// already reaped the child.
void WindowGame::EndTheGame() {
  if (pid_ < 0) return;
  // The group: the game and whatever it started that is still running.
  kill(-pid_, SIGKILL);
  // SIGKILL cannot be caught, so this wait ends. Reaping frees the process id for reuse, hence
  // pid_ is cleared straight after and never signalled again.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool WindowGame::Start(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VEXO_EXECUTABLE,
                                   "--fixed-step",
                                   "--state-file",
                                   (dir_ / "state.json").string(),
                                   "--screenshot",
                                   (dir_ / "last.png").string(),
                                   "--save-dir",
                                   (dir_ / "save").string(),
                                   "--report",
                                   "json"};
  argv.insert(argv.end(), args.begin(), args.end());
  // execve wants a null-terminated array of char pointers. They point into the strings of argv, so
  // argv must not change from here on.
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  // The last argument decides who wins: 1 replaces a value already set, 0 below keeps one. All are
  // set before the fork, so the child inherits them through environ.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // GL drivers keep what they allocate
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Without a session bus SDL's video start makes libdbus fork to launch
  // one. In the sanitizer build the forked child can hang for good on an
  // allocator lock a worker thread held at the fork, and the game with it,
  // waiting for that child: no window ever shows. An address that does not
  // exist fails at once, without the fork.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexo-window-test-bus", 0);
  const std::string logPath = (dir_ / "log.txt").string();
  // Taken before the fork so the child can compare it with its own getppid.
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // A group of its own, so that ending the group ends all it started, and
    // killed with the test process however that one ends.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test process died before prctl took effect, the death signal would never come. The
    // child then has another parent and leaves by itself.
    if (getppid() != parent) _exit(127);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    // Returns only when it fails. _exit then skips the exit handlers and the stdio buffers copied
    // from the test process, and 127 shows up as the game's exit status.
    execve(raw[0], raw.data(), environ);
    _exit(127);
  }
  if (child < 0) {
    ADD_FAILURE() << "cannot start " << raw[0];
    return false;
  }
  setpgid(child, child);  // also here: no signal to the group can come before it exists
  // Set before the window search, so that a failure from here on still leaves the destructor a
  // group to end.
  pid_ = child;
  // --sync blocks until a matching window is visible and timeout bounds that to 60 s. The trailing
  // newline is cut below because the id is pasted into the middle of later commands.
  window_ = Output("timeout 60 xdotool search --sync --onlyvisible --name '^Vexo$' | head -1");
  while (!window_.empty() && (window_.back() == '\n' || window_.back() == ' ')) window_.pop_back();
  if (window_.empty()) {
    ADD_FAILURE() << "no game window appeared\n" << LogTail();
    return false;
  }
  // No window manager: keys go to the window under the pointer.
  Xdotool("mousemove --window " + window_ + " 4 4");
  return WaitFor("the first frame", [](const nlohmann::json& s) { return s.value("frame", 0) > 0; });
}

bool WindowGame::Running() {
  if (pid_ < 0) return false;
  // Zeroed because waitid with WNOHANG succeeds even when nothing has ended; si_pid still being 0
  // is what tells a running child. WNOWAIT leaves an ended child unreaped.
  siginfo_t ended{};
  if (waitid(P_PID, id_t(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0) return true;
  // Ended (or gone): while it is not yet reaped its group id cannot be
  // taken by another process, so what it left running is ended first.
  kill(-pid_, SIGKILL);
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) {
    // A death by signal is reported the way a shell does it: SIGKILL is 9, so the status becomes
    // 137.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_ = -1;
  return false;
}

// Replaces state_ only with a complete JSON object. A missing or half-written file returns false
// and keeps the previous state, and WaitFor simply polls again.
bool WindowGame::ReadState() {
  auto parsed = nlohmann::json::parse(ReadFile(dir_ / "state.json"), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return false;
  state_ = std::move(parsed);
  return true;
}

bool WindowGame::WaitFor(const std::string& what, const Condition& done, double timeoutSeconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    // Asked before the state is read. A game that writes its last state and ends gets that state
    // tested once more; the other way round, a state written between the two checks would be
    // missed.
    const bool running = Running();
    if (ReadState() && done(state_)) return true;
    if (!running) {
      ADD_FAILURE() << "the game ended (status " << exitStatus_ << ") while waiting for " << what << "\nlast state "
                    << state_.dump() << "\n" << LogTail();
      return false;
    }
    // Checked after the condition, so even a very short timeout tests the state once.
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "no " << what << " within " << timeoutSeconds << " s\nlast state " << state_.dump() << "\n"
                    << LogTail();
      return false;
    }
    Pause();
  }
}

namespace {
// An empty path gives no segments, and a slash at the end adds none.
std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> segments;
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');) segments.push_back(part);
  return segments;
}

// "GameOverScreen/Play" names "StageUI/GameOverScreen/Card/Actions/Play": the
// same last name, the others in order somewhere above it, so the panels a
// layout puts between a screen and its buttons may change.
bool Names(const std::string& wanted, const std::string& path) {
  const std::vector<std::string> want = Segments(wanted), have = Segments(path);
  if (want.empty() || have.empty() || want.back() != have.back()) return false;
  // Counts the wanted names found so far, leaving the last one out since it was compared above.
  // For "GameOverScreen/Play" it reaches 1 at GameOverScreen, and 1 + 1 equals the two wanted
  // names. A bare "Play" stays at 0 and matches too.
  size_t next = 0;
  for (size_t i = 0; i + 1 < have.size() && next + 1 < want.size(); ++i) {
    if (have[i] == want[next]) ++next;
  }
  return next + 1 == want.size();
}
}  // namespace

// The first match in the state's order wins. The pointer goes into `state`, so it must not be kept
// across a ReadState that replaces state_.
const nlohmann::json* WindowGame::Button(const nlohmann::json& state, const std::string& path) {
  if (!state.contains("buttons")) return nullptr;
  for (const nlohmann::json& button : state["buttons"]) {
    if (Names(path, button.value("path", std::string()))) return &button;
  }
  return nullptr;
}

// Conditions capture their arguments by value because they are called after this function has
// returned. A field missing from the state reads as its default and does not throw.
WindowGame::Condition WindowGame::SceneIs(const std::string& scene) {
  return [scene](const nlohmann::json& s) { return s.value("scene", std::string()) == scene; };
}
WindowGame::Condition WindowGame::RaceIs(const std::string& race) {
  return [race](const nlohmann::json& s) { return s.value("race", std::string()) == race; };
}
WindowGame::Condition WindowGame::Shows(const std::string& path) {
  return [path](const nlohmann::json& s) { return Button(s, path) != nullptr; };
}
WindowGame::Condition WindowGame::Settled(const std::string& path, int frames) {
  return [path, frames](const nlohmann::json& s) {
    const nlohmann::json* button = Button(s, path);
    return button && button->value("still", 0) >= frames;
  };
}
// `key` is the name the game writes, such as "LeftArrow", not the xdotool name "Left" that KeyDown
// takes. A key not listed counts as 0 frames.
WindowGame::Condition WindowGame::KeyHeldFor(const std::string& key, int frames) {
  return [key, frames](const nlohmann::json& s) { return s.contains("keys") && s["keys"].value(key, 0) >= frames; };
}

bool WindowGame::Click(const std::string& path) {
  if (!WaitFor("a click on " + path, Settled(path, kStillFramesBeforeAClick))) return false;
  // state_ is the very state that passed the wait, so the button is there. The rectangle is x, y,
  // width, height: [600, 300, 80, 40] is clicked at 640, 320. Both numbers are worked out before
  // ClickAt waits and replaces state_.
  const nlohmann::json& rect = (*Button(state_, path))["rect"];
  return ClickAt(int(rect[0].get<double>() + rect[2].get<double>() / 2),
                 int(rect[1].get<double>() + rect[3].get<double>() / 2), path);
}

bool WindowGame::ClickAt(int x, int y, const std::string& what) {
  // The count before the click tells this click from earlier ones, since WaitFor accepts any state
  // that already satisfies its condition.
  const int before = state_.contains("mouse") ? state_["mouse"].value("presses", 0) : 0;
  Xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  return WaitFor("the game seeing the click on " + what, [before](const nlohmann::json& s) {
    return s.contains("mouse") && s["mouse"].value("presses", 0) > before && !s["mouse"].value("held", true);
  });
}

bool WindowGame::ClickTheWindow() { return ClickAt(640, 360, "the window"); }

// "Up Left" becomes "keydown Up keydown Left" in a single xdotool call. It returns without waiting
// for the game, so a test that needs the key seen waits with KeyHeldFor.
void WindowGame::KeyDown(const std::string& keys) {
  std::string arguments;
  std::istringstream names(keys);
  for (std::string key; names >> key;) arguments += " keydown " + key;
  Xdotool(arguments);
}

void WindowGame::KeyUp(const std::string& keys) {
  std::string arguments;
  std::istringstream names(keys);
  for (std::string key; names >> key;) arguments += " keyup " + key;
  Xdotool(arguments);
}

void WindowGame::Key(const std::string& key) { Xdotool("key " + key); }

bool WindowGame::Screenshot(const std::string& name) {
  // Also keeps pid_ from being -1 at the kill below, which would signal every process the user may
  // signal.
  if (!Running()) return false;
  const int before = state_.value("screenshots", 0);
  kill(pid_, SIGUSR1);
  if (!WaitFor("the screenshot " + name,
               [&](const nlohmann::json& s) { return s.value("screenshots", 0) > before; })) {
    return false;
  }
  const char* folder = std::getenv("VEXO_SCREENSHOT_DIR");
  const std::filesystem::path target = std::filesystem::path(folder ? folder : dir_.c_str()) / (name + ".png");
  std::filesystem::create_directories(target.parent_path());
  std::error_code ec;
  // The game numbers its frames from 1: with `before` at 0 the new one is last-1.png. A rename
  // cannot cross file systems, so a failure falls back to a copy, which sets `ec` anew.
  std::filesystem::rename(dir_ / ("last-" + std::to_string(before + 1) + ".png"), target, ec);
  if (ec) std::filesystem::copy_file(dir_ / ("last-" + std::to_string(before + 1) + ".png"), target,
                                     std::filesystem::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << "cannot keep the screenshot " << target << ": " << ec.message();
  return !ec;
}

nlohmann::json WindowGame::Finish() {
  if (Running()) {
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Running() && Clock::now() < deadline) Pause();
    if (Running()) {
      ADD_FAILURE() << "the game did not end on SIGTERM";
      // This path leaves exitStatus_ as it was, at -1, so the status check below fails as well.
      EndTheGame();
    }
  }
  log_ = ReadFile(dir_ / "log.txt");
  EXPECT_EQ(exitStatus_, 0) << log_;
  nlohmann::json report;
  std::istringstream lines(log_);
  // The last line that starts with '{' and parses wins; other log lines are passed over.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.front() != '{') continue;
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_discarded()) report = std::move(parsed);
  }
  return report;
}

std::string WindowGame::LogTail() {
  const std::string text = ReadFile(dir_ / "log.txt");
  return "game log (end):\n" + text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

void WindowGame::Xdotool(const std::string& arguments) {
  // A failed xdotool call is recorded without stopping the test.
  const int status = std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
  EXPECT_EQ(status, 0) << "xdotool " << arguments;
}
