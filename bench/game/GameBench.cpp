// bench_game [--json FILE] [--frames N]: the whole game, measured by running
// the vexo executable the way a player and CI do and reading its run report
// (--report json: frame-time spread, scene loads, marks). Every stage of the
// catalogue (`vexo --list-stages`) is driven by the autopilot, headless and in
// a window under Xvfb at 1280 × 720.
//
//   sim_realtime_multiple_min  game seconds per wall second of the frame loop, headless, slowest stage
//   sim_realtime_multiple_process_min  the same for that stage's whole process, start to exit, all
//                              threads (its CPU is printed beside it)
//   tick_ms_p50, tick_ms_p99   main-thread CPU per frame, headless, the highest of any stage
//   render_frame_ms_median     wall time of a frame in a window, the heaviest stage (also _p99), over a
//                              run of its own of 3,600 frames (a minute at 60 Hz; --long-frames N)
//   frames_over_16_7ms_pct     the share of that run's frames that took longer than 16.7 ms
//   stage_load_ms_max          a stage's file read to the end of its first frame, in a window, slowest stage
//                              (_headless: the same without GL)
//   peak_rss_mb                the largest resident set of a window run in a stage
//   startup_ms                 process start to the end of the title's first frame, in a window (_headless)
//   startup_ratio_vs_probe     startup_ms over the same for startup_probe, which opens a window with a
//                              GL context and draws one frame (_headless: startup_ms_headless over it)
//   title_to_menu_ms           the title's file read to the main menu's first interactive frame,
//                              headless, a key pressed as soon as the title takes it
//                              (_game_ms: the same on the game clock, the authored waits included)
//   menu_ui_frame_ms           main-thread CPU of a main menu frame, in a window (_headless)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "UnderXvfb.h"

namespace {

using nlohmann::json;

struct GameRun {
  std::string output;  // standard output and error
  json report;         // the last line of the output that is a JSON object
  double spawnClockMs = 0;
  double exitClockMs = 0;
  double cpuMs = 0;  // user and system, all threads
  double peakRssMb = 0;
};

double ClockMsNow() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using bench::LastJsonLine;

// Runs vexo with `args`; throws when it fails or reports nothing.
GameRun RunGame(std::vector<std::string> args, bool wantReport = true,
                const std::string& executable = VEXO_GAME_EXECUTABLE) {
  args.insert(args.begin(), executable);
  GameRun run;
  run.spawnClockMs = ClockMsNow();
  const bench::ChildRun child = bench::RunChild(args);
  run.output = child.output;
  const int status = child.status;
  const rusage& usage = child.usage;
  run.exitClockMs = ClockMsNow();
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.peakRssMb = double(usage.ru_maxrss) / 1024.0;
  std::string command;
  for (const std::string& a : args) command += a + " ";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command + "failed (status " + std::to_string(status) + "):\n" + run.output);
  }
  if (wantReport) {
    run.report = LastJsonLine(run.output);
    if (!run.report.is_object() || !run.report.contains("timing") || run.report["timing"]["scenes"].empty()) {
      throw std::runtime_error(command + "printed no run report:\n" + run.output);
    }
  }
  return run;
}

const json& FirstScene(const GameRun& run) { return run.report["timing"]["scenes"][0]; }

// The catalogue's stage scenes, in order.
std::vector<std::string> Stages() {
  const GameRun listed = RunGame({"--list-stages"}, false);
  std::vector<std::string> scenes;
  size_t start = 0;
  while (start < listed.output.size()) {
    size_t end = listed.output.find('\n', start);
    if (end == std::string::npos) end = listed.output.size();
    if (end > start) scenes.push_back(listed.output.substr(start, end - start));
    start = end + 1;
  }
  if (scenes.empty()) throw std::runtime_error("vexo --list-stages listed no stage");
  return scenes;
}

// A key pressed and let go every other frame: the title opens the menu on the
// first press it takes. The key has no use in the menu.
std::filesystem::path WriteTitleKeys(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "title-keys.jsonl";
  std::ofstream out(file);
  out << "{\"format\":\"vexo-input/1\"}\n";
  for (int frame = 0; frame < 3000; ++frame) out << (frame % 2 == 0 ? "{\"k\":[120]}\n" : "{}\n");
  return file;
}

const json* SceneNamed(const GameRun& run, const std::string& name) {
  for (const json& s : run.report["timing"]["scenes"]) {
    if (s["scene"] == name) return &s;
  }
  return nullptr;
}

struct Figures {
  double simMultipleMin = 1e300, processMultiple = 0, processCpuMs = 0, tickP50 = 0, tickP99 = 0, loadHeadless = 0;
  double renderMedian = 0, loadWindow = 0, peakRss = 0;
  std::string slowestSim, busiestTick, heaviestRender, slowestLoad;
};

void MeasureStagesHeadless(const std::vector<std::string>& stages, const std::string& saveDir, Figures& f) {
  for (const std::string& stage : stages) {
    const GameRun run = RunGame({"--headless", "--scene", stage, "--autopilot", "--seconds", "120", "--report", "json",
                                 "--save-dir", saveDir});
    const json& s = FirstScene(run);
    const double multiple = (1000.0 / 60.0) / s["frameMs"]["mean"].get<double>();
    const double gameMs = double(s["frames"].get<long long>()) * 1000.0 / 60.0;
    const double processMs = run.exitClockMs - run.spawnClockMs;
    const double processMultiple = gameMs / processMs;
    const double p50 = s["frameCpuMs"]["p50"], p99 = s["frameCpuMs"]["p99"], load = s["loadMs"];
    std::printf("%-10s headless: %6lld frames, %7.0f x real time (whole process %.0f x: %.1f ms, CPU %.1f ms), "
                "tick p50 %.3f p99 %.3f max %.3f ms, load %.1f ms%s\n",
                stage.c_str(), s["frames"].get<long long>(), multiple, processMultiple, processMs, run.cpuMs, p50, p99,
                s["frameCpuMs"]["max"].get<double>(), load,
                run.report.value("finished", false) ? ", finished" : ", NOT finished");
    if (multiple < f.simMultipleMin) {
      f.simMultipleMin = multiple, f.slowestSim = stage;
      f.processMultiple = processMultiple, f.processCpuMs = run.cpuMs;
    }
    if (p99 > f.tickP99) f.tickP99 = p99, f.busiestTick = stage;
    f.tickP50 = std::max(f.tickP50, p50);
    f.loadHeadless = std::max(f.loadHeadless, load);
  }
}

void MeasureStagesInAWindow(const std::vector<std::string>& stages, const std::string& saveDir, int frames,
                            Figures& f) {
  for (const std::string& stage : stages) {
    const GameRun run = RunGame({"--scene", stage, "--autopilot", "--frames", std::to_string(frames), "--report",
                                 "json", "--save-dir", saveDir});
    const json& s = FirstScene(run);
    const double median = s["frameMs"]["p50"], p99 = s["frameMs"]["p99"], load = s["loadMs"];
    std::printf("%-10s window:   frame p50 %.2f p99 %.2f max %.2f ms, %lld over 16.7 ms, load %.1f ms, rss %.0f MB\n",
                stage.c_str(), median, p99, s["frameMs"]["max"].get<double>(),
                s["frameMs"]["framesOver16_7ms"].get<long long>(), load, run.peakRssMb);
    if (median > f.renderMedian) f.renderMedian = median, f.heaviestRender = stage;
    if (load > f.loadWindow) f.loadWindow = load, f.slowestLoad = stage;
    f.peakRss = std::max(f.peakRss, run.peakRssMb);
  }
}

struct LongRun {
  double median = 0, p99 = 0, overPct = 0;
  long long frames = 0;
};

// The heaviest stage alone for `frames` frames in a window, for a spread taken
// from enough frames that one slow frame in a hundred shows.
LongRun MeasureLongRunInAWindow(const std::string& stage, const std::string& saveDir, int frames) {
  const GameRun run = RunGame({"--scene", stage, "--autopilot", "--frames", std::to_string(frames), "--report", "json",
                               "--save-dir", saveDir});
  const json& s = FirstScene(run);
  LongRun r;
  r.frames = s["frames"].get<long long>();
  r.median = s["frameMs"]["p50"];
  r.p99 = s["frameMs"]["p99"];
  r.overPct = 100.0 * double(s["frameMs"]["framesOver16_7ms"].get<long long>()) / double(std::max(1LL, r.frames));
  std::printf("%-10s window, long run: %lld frames, frame p50 %.2f p99 %.2f max %.2f ms, %.2f %% over 16.7 ms\n",
              stage.c_str(), r.frames, r.median, r.p99, s["frameMs"]["max"].get<double>(), r.overPct);
  return r;
}

// Process start to the end of the title's first frame.
double StartupMs(const std::string& saveDir, bool headless) {
  std::vector<std::string> args = {"--frames", "1", "--report", "json", "--save-dir", saveDir};
  if (headless) args.insert(args.begin(), "--headless");
  const GameRun run = RunGame(args);
  const json& title = FirstScene(run);
  return title["loadStartClockMs"].get<double>() + title["loadMs"].get<double>() - run.spawnClockMs;
}

// Process start to the end of the probe's one frame.
double ProbeStartupMs() {
  const GameRun run = RunGame({}, false, VEXO_STARTUP_PROBE);
  const std::string tag = "probe_frame_end_clock_ms ";
  const size_t at = run.output.find(tag);
  if (at == std::string::npos) throw std::runtime_error("startup_probe printed no frame time:\n" + run.output);
  return std::stod(run.output.substr(at + tag.size())) - run.spawnClockMs;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Startup {
  double windowMs, headlessMs, probeMs;
};

// The game's start in a window and headless and the probe's, taken in turns
// so that each sees the same machine; the median of each.
Startup MeasureStartup(const std::string& saveDir) {
  std::vector<double> window, headless, probe;
  for (int round = 0; round < 5; ++round) {
    probe.push_back(ProbeStartupMs());
    window.push_back(StartupMs(saveDir, false));
    headless.push_back(StartupMs(saveDir, true));
  }
  const Startup s{Median(window), Median(headless), Median(probe)};
  std::printf("start-up: window %.1f ms, headless %.1f ms, probe %.1f ms (medians of 5 in turns)\n", s.windowMs,
              s.headlessMs, s.probeMs);
  return s;
}

struct MenuFigures {
  double titleToMenuMs = 0, titleToMenuGameMs = 0, menuFrameCpuMs = 0;
};

// The title, a key press, and the main menu until `seconds` of game time.
MenuFigures TitleToMenu(const std::string& saveDir, const std::filesystem::path& keys, bool headless) {
  std::vector<std::string> args = {"--input", keys.string(), "--seconds", "4", "--report", "json", "--save-dir", saveDir};
  if (headless) args.insert(args.begin(), "--headless");
  const GameRun run = RunGame(args);
  const json* title = SceneNamed(run, "Title");
  const json* menu = SceneNamed(run, "Main");
  const json marks = run.report["timing"].value("marks", json::object());
  if (!title || !menu || !marks.contains("menuInteractive")) {
    throw std::runtime_error("the title did not lead to an interactive main menu:\n" + run.output);
  }
  MenuFigures m;
  m.titleToMenuMs = marks["menuInteractive"]["clockMs"].get<double>() - (*title)["loadStartClockMs"].get<double>();
  m.titleToMenuGameMs = double(marks["menuInteractive"]["frame"].get<long long>()) * 1000.0 / 60.0;
  m.menuFrameCpuMs = (*menu)["frameCpuMs"]["p50"];
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  int windowFrames = 300, longFrames = 3600;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--json")) jsonPath = argv[++i];
    else if (!std::strcmp(argv[i], "--frames")) windowFrames = std::max(30, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--long-frames")) longFrames = std::max(100, std::atoi(argv[++i]));
  }
  vexo::bench::RunUnderXvfbWithoutADisplay(argc, argv);
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card needed; mixing still runs

  char pattern[] = "/tmp/vexo-bench-game-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("bench_game: mkdtemp");
    return 1;
  }
  const std::filesystem::path dir = pattern;
  const std::string saveDir = (dir / "save").string();
  json out;
  int status = 0;
  try {
    // A save made first: the title then leads to the menu as for a returning player.
    RunGame({"--headless", "--frames", "2", "--save-dir", saveDir}, false);
    const std::vector<std::string> stages = Stages();
    Figures f;
    MeasureStagesHeadless(stages, saveDir, f);
    MeasureStagesInAWindow(stages, saveDir, windowFrames, f);
    const LongRun heaviest = MeasureLongRunInAWindow(f.heaviestRender, saveDir, longFrames);
    const std::filesystem::path keys = WriteTitleKeys(dir);
    const MenuFigures headless = TitleToMenu(saveDir, keys, true);
    const MenuFigures window = TitleToMenu(saveDir, keys, false);
    const Startup startup = MeasureStartup(saveDir);
    std::printf("slowest stage headless %s (whole process %.0f x real time, CPU %.1f ms), busiest tick %s, heaviest in a window %s, slowest load %s\n",
                f.slowestSim.c_str(), f.processMultiple, f.processCpuMs, f.busiestTick.c_str(), f.heaviestRender.c_str(), f.slowestLoad.c_str());
    out = {{"sim_realtime_multiple_min", f.simMultipleMin},
           {"sim_realtime_multiple_process_min", f.processMultiple},
           {"tick_ms_p50", f.tickP50},
           {"tick_ms_p99", f.tickP99},
           {"render_frame_ms_median", heaviest.median},
           {"render_frame_ms_p99", heaviest.p99},
           {"frames_over_16_7ms_pct", heaviest.overPct},
           {"render_long_run_frames", double(heaviest.frames)},
           {"stage_load_ms_max", f.loadWindow},
           {"stage_load_ms_max_headless", f.loadHeadless},
           {"peak_rss_mb", f.peakRss},
           {"startup_ms", startup.windowMs},
           {"startup_ms_headless", startup.headlessMs},
           {"startup_probe_ms", startup.probeMs},
           {"startup_ratio_vs_probe", startup.windowMs / startup.probeMs},
           {"startup_ratio_vs_probe_headless", startup.headlessMs / startup.probeMs},
           {"title_to_menu_ms", headless.titleToMenuMs},
           {"title_to_menu_game_ms", headless.titleToMenuGameMs},
           {"menu_ui_frame_ms", window.menuFrameCpuMs},
           {"menu_ui_frame_ms_headless", headless.menuFrameCpuMs},
           {"game_stages", double(stages.size())}};
    std::cout << out.dump(2) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "bench_game: " << e.what() << "\n";
    status = 1;
  }
  std::filesystem::remove_all(dir);
  if (status == 0 && !jsonPath.empty()) std::ofstream(jsonPath) << out.dump(2) << "\n";
  return status;
}
