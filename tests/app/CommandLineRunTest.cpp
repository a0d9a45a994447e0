// Runs the real vexo executable the way users and CI do.
#include <iterator>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <map>
#include <set>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SaveDirectoryLock.h"
#include "game/data/LevelState.h"
#include "game/data/SerializableHelper.h"
#include "game/recording/RunRecording.h"
#include "game/stage/Timer.h"

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

RunResult RunVexo(const std::string& args, bool prependExecutable = true) {
  std::string command = (prependExecutable ? std::string(VEXO_EXECUTABLE) + " " : std::string()) + args + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The last line of the output that parses as a JSON object.
nlohmann::json LastJson(const std::string& output) {
  nlohmann::json found;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.front() == '{') {
      auto parsed = nlohmann::json::parse(line, nullptr, false);
      if (!parsed.is_discarded()) found = parsed;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return found;
}

// The report without its timings, which differ from run to run.
nlohmann::json WithoutTimings(nlohmann::json report) {
  report.erase("wallSeconds");
  report.erase("timing");
  return report;
}

class VexoRun : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs of this suite from different checkouts apart.
    // Under /tmp itself, not $TMPDIR: one case runs the game as another user,
    // who must be able to reach the folder (a build tree may be private).
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');  // a parameterised test's name has one
    saveDir = std::filesystem::path("/tmp") / ("vexo-run-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(saveDir);
  }
  void TearDown() override { std::filesystem::remove_all(saveDir); }
  std::string SaveFlag() const { return "--save-dir " + saveDir.string(); }
  std::filesystem::path saveDir;
};

TEST_F(VexoRun, HeadlessTitleForSixHundredFramesIsTenSecondsOfGameTime) {
  RunResult run = RunVexo("--headless --scene Title --frames 600 --report json " + SaveFlag());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  nlohmann::json report = LastJson(run.output);
  ASSERT_TRUE(report.is_object()) << run.output;
  EXPECT_EQ(report["frames"], 600);
  EXPECT_NEAR(report["gameSeconds"].get<double>(), 10.0, 0.001);
  EXPECT_EQ(report["scene"], "Title");
  EXPECT_TRUE(report.contains("wallSeconds"));
  EXPECT_EQ(report["saveFailed"], false);
}

TEST_F(VexoRun, BadStartsExitWithAClearMessage) {
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--headless --scene NoSuchScene --frames 3", "NoSuchScene"},
      {"--headless --frames 3 --lang fr", "--lang"},
      {"--headless --frames 3 --save-dir /dev/null/inside", "/dev/null/inside"},
      {"--headless --frames abc", "must be a whole number of frames"},
      {"--headless --frames 0", "must be a whole number of frames"},
      {"--headless --seconds nan", "must be a positive number of seconds"},
      {"--headless --seconds inf", "must be a positive number of seconds"},
      {"--headless --frames 3 --save-dir \"\"", "must not be empty"},
      {"--headless --seconds 1e308", "at most 1000000 seconds"},
      {"--headless --frames 3 --backend http://", "no host"},
      {"--headless --frames 3 --backend https://x:99999999", "not 1 to 65535"},
      {"--headless --frames 3 --seed 99999999999999999999999", "the seed must be a whole number"},
      {"--headless --frames 3 --seed -1", "the seed must be a whole number"},
      {"--headless --frames 3 --state-file /nonexistent/dir/s.json", "'/nonexistent/dir' does not exist"},
  };
  for (const auto& c : cases) {
    RunResult run = RunVexo(c.args + (c.args.find("--save-dir") == std::string::npos ? " " + SaveFlag() : ""));
    EXPECT_NE(run.exitCode, 0) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
    EXPECT_EQ(run.output.find("1.79769"), std::string::npos) << c.args << "\n" << run.output;
  }
}

// A save file the game cannot write is refused at the start, as a folder that
// cannot be written is; the player's file is left as it was.
TEST_F(VexoRun, SaveFileThatCannotBeWrittenIsRefusedAtStart) {
  ASSERT_EQ(RunVexo("--headless --frames 2 " + SaveFlag()).exitCode, 0);
  const auto file = saveDir / vexo::KeyValueStore::kFileName;
  chmod(saveDir.c_str(), 0777);
  chmod(file.c_str(), 0444);
  // As another user, so that it holds also when the tests run as root.
  const std::string asOtherUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  RunResult run = RunVexo(asOtherUser + VEXO_EXECUTABLE + std::string(" --headless --frames 2 ") + SaveFlag(), false);
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("read-only"), std::string::npos) << run.output;
}

// A save that fails during the run: one line says so, the race still
// finishes, and the run ends with a non-zero exit code.
TEST_F(VexoRun, SaveThatFailsLaterIsReportedOnceAndTheRunGoesOn) {
  std::filesystem::create_directories(saveDir);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((saveDir / vexo::KeyValueStore::kFileName).c_str(), &db), SQLITE_OK);
  const char* sql =
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
      "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.value LIKE '%<isCompleted>true%' "
      "BEGIN SELECT RAISE(ABORT, 'disk refused the finished run'); END;";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  RunResult run = RunVexo("--headless --scene TestStage --input " + std::string(VEXO_TEST_DATA) +
                          "/TestStageStraightRun.jsonl --report json " + SaveFlag());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  nlohmann::json report = LastJson(run.output);
  EXPECT_EQ(report.value("finished", false), true) << run.output;
  EXPECT_EQ(report.value("saveFailed", false), true) << run.output;
  size_t lines = 0;
  for (size_t at = run.output.find("disk refused"); at != std::string::npos; at = run.output.find("disk refused", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << run.output;
}

// What a start can find instead of the save: the last good copy comes back,
// the thing found is kept beside it, and the title tells the player.
TEST_F(VexoRun, ABadSaveFileComesBackFromItsCopyAndThePlayerIsTold) {
  const auto file = [&] { return saveDir / vexo::KeyValueStore::kFileName; };
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"empty file", [&] { std::ofstream(file(), std::ios::trunc); }},
      {"another program's database",
       [&] {
         std::filesystem::remove(file());
         sqlite3* db = nullptr;
         sqlite3_open(file().c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"folder",
       [&] {
         std::filesystem::remove(file());
         std::filesystem::create_directories(file());
       }},
      {"link to nothing",
       [&] {
         std::filesystem::remove(file());
         std::filesystem::create_symlink(saveDir / "moved-away.db", file());
       }},
      {"damaged file", [&] { std::ofstream(file(), std::ios::trunc) << "SQLite format 3" << std::string(3000, '\x11'); }},
  };
  const struct {
    const char* lang;
    const char* notice;
  } languages[] = {{"en", "Your save could not be read, so its last good copy was restored."},
                   {"ko", "저장 데이터를 읽을 수 없어 마지막으로 정상이던 사본을 복원했습니다."}};
  const std::string stateFile = (saveDir.string() + "-state.json");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const auto& language = languages[i % std::size(languages)];  // each case in one of the languages
    const std::string what = std::string(c.what) + " (" + language.lang + ")";
    std::filesystem::remove_all(saveDir);
    // A finished stage, then a start that copies the save with it.
    ASSERT_EQ(RunVexo("--headless --scene TestStage --input " + std::string(VEXO_TEST_DATA) +
                      "/TestStageStraightRun.jsonl " + SaveFlag())
                  .exitCode,
              0);
    ASSERT_EQ(RunVexo("--headless --frames 2 " + SaveFlag()).exitCode, 0);
    c.make();

    RunResult run = RunVexo("--headless --frames 120 --lang " + std::string(language.lang) + " --state-file " +
                            stateFile + " " + SaveFlag());
    EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.output;
    EXPECT_NE(run.output.find("restored the copy from the last clean start"), std::string::npos) << what << "\n" << run.output;
    std::ifstream in(stateFile);
    const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(state.is_discarded()) << what << "\n" << run.output;
    EXPECT_EQ(state.value("notice", ""), language.notice) << what << "\n" << state.dump();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file().string() + ".damaged"))) << what;
    vexo::KeyValueStore store(file());
    auto levels = vexo::SerializableHelper::Deserialize<vexo::LevelState>(store.GetString("LevelSave"));
    auto record = std::find_if(levels.hasPlayedStages.begin(), levels.hasPlayedStages.end(),
                               [](const vexo::StageSaveState& s) { return s.id == "1"; });
    ASSERT_NE(record, levels.hasPlayedStages.end()) << what;
    EXPECT_TRUE(record->isCompleted) << what << ": the finished stage came back";
  }
  std::filesystem::remove(stateFile);
}

// Two games on one save: the second says so and leaves without touching it.
TEST_F(VexoRun, ASecondGameOnTheSameSaveStopsWithoutTouchingIt) {
  ASSERT_EQ(RunVexo("--headless --frames 2 " + SaveFlag()).exitCode, 0);
  auto listing = [&] {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : std::filesystem::directory_iterator(saveDir)) {
      files[entry.path().filename().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return files;
  };
  const auto before = listing();
  vexo::SaveDirectoryLock running(saveDir);  // as the first game holds it
  for (const char* args : {"--headless --frames 2", "--headless --scene TestStage --autopilot", "--frames 2"}) {
    RunResult run = RunVexo(std::string(args) + " " + SaveFlag());
    EXPECT_NE(run.exitCode, 0) << args << "\n" << run.output;
    EXPECT_NE(run.output.find("another Vexo is using this save"), std::string::npos) << args << "\n" << run.output;
    EXPECT_EQ(listing(), before) << args;
  }
}

// A record that is not UTF-8 (both it and its backup) is refused on read, so
// the state file, which carries the save's cars, is still written.
TEST_F(VexoRun, ARecordThatIsNotUtf8NeitherStopsTheGameNorReachesItsJson) {
  ASSERT_EQ(RunVexo("--headless --frames 2 " + SaveFlag()).exitCode, 0);
  {
    vexo::KeyValueStore store(saveDir / vexo::KeyValueStore::kFileName);
    const std::string bad = "<PlayerState><ownCars><string>001</string><string>\xff\xfe</string></ownCars>"
                            "<selectedCarId>001</selectedCarId></PlayerState>";
    store.SetStrings({{"PlayerSave", bad}, {"PlayerSave.backup", bad}});
  }
  const std::string stateFile = saveDir.string() + "-state.json";
  RunResult run = RunVexo("--headless --frames 30 --report json --state-file " + stateFile + " " + SaveFlag());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("not valid UTF-8"), std::string::npos) << run.output;
  std::ifstream in(stateFile);
  const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(state.is_discarded()) << run.output;
  EXPECT_EQ(state["save"]["ownCars"], nlohmann::json::array({"001"}));
  std::filesystem::remove(stateFile);
}

// A recording that stops before the finish ends the run where it stops,
// with the report, instead of leaving the game running on its own.
TEST_F(VexoRun, AReplayThatEndsBeforeTheFinishEndsTheRunWithItsReport) {
  std::ifstream full(std::string(VEXO_TEST_DATA) + "/TestStageStraightRun.jsonl");
  const std::filesystem::path shortRun = saveDir.string() + "-short.jsonl";
  {
    std::ofstream out(shortRun);
    std::string line;
    for (int i = 0; i < 151 && std::getline(full, line); ++i) out << line << "\n";  // the header and 150 frames
  }
  RunResult run = RunVexo("timeout 120 " + std::string(VEXO_EXECUTABLE) + " --headless --scene TestStage --input " +
                              shortRun.string() + " --report json " + SaveFlag(),
                          false);
  std::filesystem::remove(shortRun);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json report = LastJson(run.output);
  EXPECT_EQ(report["frames"], 150) << run.output;
  EXPECT_FALSE(report.value("finished", false)) << run.output;
  EXPECT_NE(run.output.find("the input recording ended after 150 frames"), std::string::npos) << run.output;
}

// In a window with nowhere to show it, the game says how to run it instead.
TEST_F(VexoRun, AWindowWithoutADisplayIsAnErrorNamingHeadless) {
  RunResult run = RunVexo("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " + std::string(VEXO_EXECUTABLE) +
                              " --frames 30 " + SaveFlag(),
                          false);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(saveDir / vexo::KeyValueStore::kFileName)) << "nothing was started";
}

// In a window on a machine without a sound card: one line says that sound is
// off, instead of the sound libraries' own error screen.
TEST_F(VexoRun, NoAudioDeviceIsOneLineNotAnErrorScreen) {
  RunResult run = RunVexo("env -u ALSOFT_DRIVERS SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                              std::string(VEXO_EXECUTABLE) + " --frames 3 " + SaveFlag(),
                          false);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("ALSA lib"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("AL lib"), std::string::npos) << run.output;
  size_t lines = 0;
  for (char c : run.output) lines += c == '\n';
  // Nothing at all where a device opened, else the one line.
  EXPECT_LE(lines, 1u) << run.output;
  if (lines == 1) {
    EXPECT_NE(run.output.find("sound is off"), std::string::npos) << run.output;
  }
}

// Every scene the game can open (--scene) that puts something in the world
// also has a camera to show it and a light to see it by, so none opens black,
// and its drivable ground carries a surface.
TEST(ShippedScenes, ThoseWithAWorldHaveACameraALightAndSurfacedGround) {
  std::function<void(const nlohmann::json&, std::set<std::string>&)> collect = [&](const nlohmann::json& objects,
                                                                                  std::set<std::string>& found) {
    for (const auto& object : objects) {
      // Interface prefabs draw on a canvas; any other prefab puts an object in the world.
      if (object.value("prefab", "prefabs/ui/").rfind("prefabs/ui/", 0) != 0) found.insert("prefab");
      std::set<std::string> types;
      for (const auto& component : object.value("components", nlohmann::json::array())) {
        types.insert(component.value("type", ""));
      }
      // Drivable ground tells the car (and its engine sound) what it is driving on.
      if (object.value("layer", "") == "Ground" && types.count("BoxCollider") && !types.count("NiboCarSurface")) {
        found.insert("ground without a surface");
      }
      found.insert(types.begin(), types.end());
      collect(object.value("children", nlohmann::json::array()), found);
    }
  };
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VEXO_SOURCE_DIR) + "/assets/scenes")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::set<std::string> found;
    collect(nlohmann::json::parse(in)["objects"], found);
    if (!found.count("MeshRenderer") && !found.count("prefab")) continue;
    EXPECT_FALSE(found.count("ground without a surface")) << entry.path();
    ++checked;
    EXPECT_TRUE(found.count("Camera")) << entry.path();
    EXPECT_TRUE(found.count("Light")) << entry.path();
  }
  EXPECT_GE(checked, 2);
}

TEST_F(VexoRun, TheSameRunTwiceGivesTheSameReport) {
  auto once = [&] {
    return WithoutTimings(LastJson(RunVexo("--headless --frames 120 --report json " + SaveFlag()).output));
  };
  EXPECT_EQ(once(), once());
}

// A recorded keyboard run (hold the up arrow, then close the window) on the
// test stage: the stage flow sees the finish, credits the rewards, reports the
// lap and stores the best score through the game manager.
TEST_F(VexoRun, RecordedRunFinishesTheTestStageAndSavesTheBestScore) {
  const std::string args = "--headless --scene TestStage --input " + std::string(VEXO_TEST_DATA) +
                           "/TestStageStraightRun.jsonl --report json " + SaveFlag();
  RunResult run = RunVexo(args);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  nlohmann::json report = LastJson(run.output);
  ASSERT_TRUE(report.is_object()) << run.output;
  EXPECT_EQ(report["scene"], "TestStage");
  ASSERT_EQ(report.value("finished", false), true) << run.output;
  const float lapTime = report["lapTime"].get<float>();
  // 120 m from a standing start at a 40 m/s top speed.
  EXPECT_GT(lapTime, 3.0f);
  EXPECT_LT(lapTime, 6.0f);
  // Under the 30 s limit: the best crown, its clear reward and every cube on the line.
  EXPECT_EQ(report["crown"], 0);
  EXPECT_EQ(report["gemsEarned"], 100 + 3 * 250);
  EXPECT_EQ(report["explosions"], 0);

  {
    vexo::KeyValueStore store(saveDir / vexo::KeyValueStore::kFileName);
    ASSERT_TRUE(store.HasKey("LevelSave"));
    auto levels = vexo::SerializableHelper::Deserialize<vexo::LevelState>(store.GetString("LevelSave"));
    // One record per catalogue stage; TestStage's id is "1".
    auto record = std::find_if(levels.hasPlayedStages.begin(), levels.hasPlayedStages.end(),
                               [](const vexo::StageSaveState& s) { return s.id == "1"; });
    ASSERT_NE(record, levels.hasPlayedStages.end());
    const vexo::StageSaveState& stage = *record;
    EXPECT_TRUE(stage.isCompleted);
    EXPECT_EQ(stage.score, vexo::Timer::GetTimeScore(lapTime));
    EXPECT_EQ(stage.crown, 0);
    EXPECT_EQ(stage.earnedBlueCube, (std::vector<bool>{true, true, true}));
  }

  // The same recording replays to the same run, also on top of the saved progress.
  RunResult again = RunVexo(args);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  nlohmann::json second = WithoutTimings(LastJson(again.output));
  report = WithoutTimings(report);
  // The collected cubes stay collected, so the second run earns only the clear reward.
  EXPECT_EQ(second["gemsEarned"], 100);
  second["gemsEarned"] = report["gemsEarned"];
  EXPECT_EQ(second, report);
}

// Every race is recorded; the personal best's recording replays to the same
// lap, is replaced only by a faster run, and a recording that is not exactly
// what this build raced on that stage is refused with its reason.
TEST_F(VexoRun, ThePersonalBestsRecordingReplaysToTheSameLapAndForgeriesAreRefused) {
  const std::string race = "--headless --scene TestStage --input " + std::string(VEXO_TEST_DATA) +
                           "/TestStageStraightRun.jsonl --report json " + SaveFlag();
  RunResult raced = RunVexo(race);
  ASSERT_EQ(raced.exitCode, 0) << raced.output;
  const double lap = LastJson(raced.output)["lapTime"].get<double>();
  const std::filesystem::path best = saveDir / "runs" / "TestStage.vxrun";
  ASSERT_TRUE(std::filesystem::exists(best)) << raced.output;
  auto readFile = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto writeFile = [](const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  };
  const std::string recorded = readFile(best);
  const vexo::RunRecordingRead read = vexo::DecodeRunRecording(recorded);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.run.lapHundredths, int(std::floor(lap * 100 + 1e-6)));
  EXPECT_LT(recorded.size(), 64u * 1024u);

  // Replayed in a fresh save folder, after being read back from the file.
  const std::filesystem::path other = saveDir / "elsewhere";
  auto replay = [&](const std::filesystem::path& file) {
    return RunVexo("--headless --replay " + file.string() + " --report json --save-dir " + other.string());
  };
  RunResult replayed = replay(best);
  ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
  nlohmann::json report = LastJson(replayed.output);
  EXPECT_EQ(report["lapTime"].get<double>(), lap);
  EXPECT_EQ(report["replay"]["matches"], true) << replayed.output;

  // Forgeries and accidents, each refused with its reason.
  auto edited = [&](auto change) {
    vexo::RunRecording run = read.run;
    change(run);
    return vexo::EncodeRunRecording(run);
  };
  std::string flipped = recorded;
  flipped[recorded.size() / 2] ^= 0x04;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"an edited byte", flipped, "checksum does not match"},
      {"truncated", recorded.substr(0, recorded.size() / 2), "truncated"},
      {"another build", edited([](vexo::RunRecording& r) { r.build = "0123456789ab"; }), "made by build"},
      {"other stage data", edited([](vexo::RunRecording& r) { r.contentChecksum ^= 1; }), "stage or car data differ"},
      {"a faster claim", edited([](vexo::RunRecording& r) { r.lapHundredths -= 50; }), "the recording claims"},
      {"inputs edited", edited([](vexo::RunRecording& r) {
         for (std::size_t i = r.frames.size() / 3; i < r.frames.size(); ++i) r.frames[i].throttle = 0;
       }), "ran out of frames"},
  };
  const std::filesystem::path forged = saveDir / "forged.vxrun";
  for (const Case& c : cases) {
    writeFile(forged, c.bytes);
    RunResult refused = replay(forged);
    EXPECT_NE(refused.exitCode, 0) << c.what << "\n" << refused.output;
    EXPECT_NE(refused.output.find(c.message), std::string::npos) << c.what << "\n" << refused.output;
  }

  // A stored best that is faster stays; a slower one gives way.
  writeFile(best, edited([](vexo::RunRecording& r) { r.lapHundredths = 100; }));
  const std::string fasterBest = readFile(best);
  ASSERT_EQ(RunVexo(race).exitCode, 0);
  EXPECT_EQ(readFile(best), fasterBest);
  writeFile(best, edited([](vexo::RunRecording& r) { r.lapHundredths = 99999; }));
  ASSERT_EQ(RunVexo(race).exitCode, 0);
  EXPECT_EQ(readFile(best), recorded);
}

// R mid-course takes the stage back to its start line without a reload: the
// clock starts again from zero (the lap is the one of a clean run, not the
// time since the first start), and the recording, restart included, replays
// to the same lap.
TEST_F(VexoRun, ARestartFromTheStartLineIsRecordedAndReplaysToTheSameLap) {
  const std::string straight = "--headless --scene TestStage --input " + std::string(VEXO_TEST_DATA) +
                               "/TestStageStraightRun.jsonl --report json --save-dir " + (saveDir / "clean").string();
  RunResult clean = RunVexo(straight);
  ASSERT_EQ(clean.exitCode, 0) << clean.output;
  const double cleanLap = LastJson(clean.output)["lapTime"].get<double>();

  // Up from frame 31 for two seconds, R, a pause, then the same straight run.
  const std::filesystem::path input = saveDir / "restart.jsonl";
  {
    std::ofstream out(input);
    out << "{\"format\":\"vexo-input/1\"}\n";
    for (int i = 0; i < 30; ++i) out << "{}\n";
    for (int i = 0; i < 120; ++i) out << "{\"k\":[273]}\n";
    out << "{\"k\":[114]}\n";
    for (int i = 0; i < 29; ++i) out << "{}\n";
    for (int i = 0; i < 420; ++i) out << "{\"k\":[273]}\n";
    for (int i = 0; i < 60; ++i) out << "{}\n";
    out << "{\"q\":1}\n";
  }
  RunResult raced = RunVexo("--headless --scene TestStage --input " + input.string() + " --report json " + SaveFlag());
  ASSERT_EQ(raced.exitCode, 0) << raced.output;
  const nlohmann::json report = LastJson(raced.output);
  ASSERT_TRUE(report.contains("lapTime")) << raced.output;
  const double lap = report["lapTime"].get<double>();
  EXPECT_NEAR(lap, cleanLap, 0.2) << "the clock did not start again at the restart";

  const std::filesystem::path best = saveDir / "runs" / "TestStage.vxrun";
  std::ifstream in(best, std::ios::binary);
  const vexo::RunRecordingRead read = vexo::DecodeRunRecording(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(read.ok) << read.error;
  std::size_t restarts = 0;
  for (const vexo::RunFrame& frame : read.run.frames) restarts += (frame.buttons & vexo::kRunRestart) ? 1 : 0;
  EXPECT_EQ(restarts, 1u);

  RunResult replayed = RunVexo("--headless --replay " + best.string() + " --report json --save-dir " +
                               (saveDir / "elsewhere").string());
  ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
  const nlohmann::json again = LastJson(replayed.output);
  EXPECT_EQ(again["lapTime"].get<double>(), lap);
  EXPECT_EQ(again["replay"]["matches"], true) << replayed.output;
}

// Up, a short turn into a side wall, then Up held: the car slides on along
// the wall instead of sticking to it (30 idle frames, 20 frames Up, 25 frames
// Up+Right or Up+Left, then Up). Along the right wall the road is clear to the
// finish; against the left wall, six metres on, lies the hazard, and the car
// reaches it at speed.
TEST_F(VexoRun, ACarTurnedIntoTheSideWallSlidesOnAlongIt) {
  struct Case {
    const char* input;
    bool finished;
    int explosions;
  };
  const Case cases[] = {{"TestStageUpRightIntoTheWallRun.jsonl", true, 0},
                        {"TestStageUpLeftIntoTheWallRun.jsonl", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    RunResult run = RunVexo("--headless --scene TestStage --input " + std::string(VEXO_TEST_DATA) + "/" + c.input +
                            " --report json " + SaveFlag() + "-" + c.input);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    nlohmann::json report = LastJson(run.output);
    EXPECT_EQ(report.value("finished", false), c.finished) << run.output;
    EXPECT_EQ(report["explosions"], c.explosions);
  }
}

// A turn held into the kerb from a stage's start: the edge holds the car on
// the road (it slides along it), it does not roll over it and fall.
TEST_F(VexoRun, KerbsHoldACarSteeredIntoThemFromTheStart) {
  struct Case {
    const char* scene;
    const char* input;
    float halfWidth;  // of the road's first straight
  };
  const Case cases[] = {{"Stage04", "UpRightHeldRun.jsonl", 7.5f},
                        {"Stage01", "UpRightHeldRun.jsonl", 8},
                        {"Stage01", "UpLeftHeldRun.jsonl", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.input);
    std::filesystem::create_directories(saveDir);
    const std::filesystem::path state = saveDir / (std::string(c.scene) + c.input + ".state.json");
    RunResult run = RunVexo(std::string("--headless --frames 200 --scene ") + c.scene + " --input " + VEXO_TEST_DATA +
                            "/" + c.input + " --report json --state-file " + state.string() + " " + SaveFlag() + "-" +
                            c.scene + c.input);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(LastJson(run.output).contains("explosions")) << run.output;
    std::ifstream stateFile(state);
    const nlohmann::json s = nlohmann::json::parse(stateFile, nullptr, false);
    ASSERT_TRUE(s.contains("car")) << s.dump();
    EXPECT_EQ(s["race"], "Play");
    const std::vector<float> p = s["car"]["position"];
    EXPECT_TRUE(s["car"]["grounded"].get<bool>());
    EXPECT_NEAR(p[1], 2, 0.3f) << "on the road's surface";
    EXPECT_LT(std::fabs(p[0]), c.halfWidth);
    EXPECT_GT(p[2], 40) << "it slid on along the kerb";
  }
}

// Stage05's first turret stands beside the road 120 m on: a car driven there
// and parked in its range is hit within a few shots (the shells fly over the
// course's edge), which blows it up; it is no fall.
TEST_F(VexoRun, ATurretHitsACarParkedInItsRange) {
  RunResult run = RunVexo("--headless --scene Stage05 --input " + std::string(VEXO_TEST_DATA) +
                          "/Stage05ParkedByATurretRun.jsonl --report json " + SaveFlag());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json report = LastJson(run.output);
  EXPECT_EQ(report.value("explosions", 0), 1) << report.dump();
  EXPECT_FALSE(report.contains("falls"));
}

// From the title: once the save is loaded and the login answered, a key
// press opens the tutorial on the game's first start (its pages, course and
// finish lead on to the main menu) and the main menu on every later start,
// where the title's game manager carries on.
TEST_F(VexoRun, TitleOpensTheTutorialOnTheFirstStartAndTheMainMenuAfter) {
  const std::string args =
      "--headless --input " + std::string(VEXO_TEST_DATA) + "/TitleToMenuRun.jsonl --report json " + SaveFlag();
  RunResult first = RunVexo(args + " --autopilot --frames 2400");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const nlohmann::json played = LastJson(first.output);
  EXPECT_EQ(played.value("finished", false), true) << first.output;
  std::vector<std::string> scenes;
  for (const nlohmann::json& s : played["timing"]["scenes"]) scenes.push_back(s["scene"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Title", "Tutorial", "Main"}));

  RunResult later = RunVexo(args + " --frames 300");
  ASSERT_EQ(later.exitCode, 0) << later.output;
  EXPECT_EQ(LastJson(later.output)["scene"], "Main") << later.output;
  vexo::KeyValueStore store(saveDir / vexo::KeyValueStore::kFileName);
  auto levels = vexo::SerializableHelper::Deserialize<vexo::LevelState>(store.GetString("LevelSave"));
  EXPECT_FALSE(levels.hasPlayedStages.empty()) << "the title's game manager made the stage records";
}

// The report's frame-time spread: for the whole run and for each scene's
// stretch of frames, with the scene's load and the menu's first interactive frame.
TEST_F(VexoRun, ReportCarriesTheFrameTimeSpreadOfTheRunAndOfEachScene) {
  // A returning player (a save exists), so the title's key leads to the menu.
  ASSERT_EQ(RunVexo("--headless --frames 2 " + SaveFlag()).exitCode, 0);
  RunResult run = RunVexo("--headless --input " + std::string(VEXO_TEST_DATA) + "/TitleToMenuRun.jsonl --frames 300 --report json " +
                          SaveFlag());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  nlohmann::json timing = LastJson(run.output)["timing"];
  auto expectSpread = [](const nlohmann::json& spread, std::int64_t frames, const std::string& where) {
    ASSERT_TRUE(spread.is_object()) << where;
    for (const char* key : {"p50", "p99", "max", "mean"}) ASSERT_TRUE(spread.contains(key)) << where << " " << key;
    EXPECT_GT(spread["p50"].get<double>(), 0) << where;
    EXPECT_LE(spread["p50"].get<double>(), spread["p99"].get<double>()) << where;
    EXPECT_LE(spread["p99"].get<double>(), spread["max"].get<double>()) << where;
    EXPECT_LE(spread["mean"].get<double>(), spread["max"].get<double>()) << where;
    if (spread.contains("framesOver16_7ms")) {
      EXPECT_GE(spread["framesOver16_7ms"].get<std::int64_t>(), 0) << where;
      EXPECT_LE(spread["framesOver16_7ms"].get<std::int64_t>(), frames) << where;
    }
  };
  expectSpread(timing["frameMs"], 300, "run frameMs");
  EXPECT_TRUE(timing["frameMs"].contains("framesOver16_7ms"));
  expectSpread(timing["frameCpuMs"], 300, "run frameCpuMs");

  const nlohmann::json& scenes = timing["scenes"];
  ASSERT_EQ(scenes.size(), 2u) << timing.dump();
  EXPECT_EQ(scenes[0]["scene"], "Title");
  EXPECT_EQ(scenes[1]["scene"], "Main");
  EXPECT_EQ(scenes[0]["firstFrame"], 0);
  EXPECT_EQ(scenes[1]["firstFrame"], scenes[0]["frames"]);
  EXPECT_EQ(scenes[0]["frames"].get<std::int64_t>() + scenes[1]["frames"].get<std::int64_t>(), 300);
  for (const nlohmann::json& s : scenes) {
    const std::string name = s["scene"];
    EXPECT_GT(s["loadMs"].get<double>(), 0) << name;
    expectSpread(s["frameMs"], s["frames"], name + " frameMs");
    expectSpread(s["frameCpuMs"], s["frames"], name + " frameCpuMs");
  }
  // The menu's file is read after the title's, and it takes input a while after it loaded.
  const nlohmann::json& interactive = timing["marks"]["menuInteractive"];
  ASSERT_TRUE(interactive.is_object()) << timing.dump();
  EXPECT_GT(scenes[1]["loadStartClockMs"].get<double>(), scenes[0]["loadStartClockMs"].get<double>());
  EXPECT_GT(interactive["clockMs"].get<double>(), scenes[1]["loadStartClockMs"].get<double>());
  EXPECT_GT(interactive["frame"].get<std::int64_t>(), scenes[1]["firstFrame"].get<std::int64_t>());
  EXPECT_LT(interactive["frame"].get<std::int64_t>(), 300);
}

}  // namespace

namespace {

// The stage catalogue's entries, in order.
std::vector<nlohmann::json> CatalogueLevels() {
  std::ifstream catalogueFile(std::string(VEXO_SOURCE_DIR) + "/assets/data/level_list.json");
  const nlohmann::json catalogue = nlohmann::json::parse(catalogueFile, nullptr, false);
  if (catalogue.is_discarded()) return {};
  const auto& levels = catalogue["fields"]["levels"];
  return std::vector<nlohmann::json>(levels.begin(), levels.end());
}

TEST_F(VexoRun, ListStagesPrintsTheCatalogueScenesInOrder) {
  RunResult listed = RunVexo("--list-stages");
  ASSERT_EQ(listed.exitCode, 0) << listed.output;
  std::vector<std::string> scenes;
  for (size_t start = 0, end; start < listed.output.size(); start = end + 1) {
    end = listed.output.find('\n', start);
    if (end == std::string::npos) end = listed.output.size();
    if (end > start) scenes.push_back(listed.output.substr(start, end - start));
  }
  const std::vector<nlohmann::json> levels = CatalogueLevels();
  ASSERT_FALSE(levels.empty());
  ASSERT_EQ(levels.size(), scenes.size()) << "--list-stages prints one line per catalogue entry";
  for (size_t i = 0; i < scenes.size(); ++i) EXPECT_EQ(levels[i]["sceneName"], scenes[i]);
}

// Every stage of the catalogue can be finished: the autopilot drives each one
// with a player's inputs, inside the stage's slowest crown time, and two runs
// of the same stage are the same run. One test per stage, so that ctest can
// play the stages side by side.
class CatalogueStage : public VexoRun, public testing::WithParamInterface<nlohmann::json> {};

TEST_P(CatalogueStage, AutopilotFinishesInsideTheLastLimitTheSameWayTwice) {
  const std::string scene = GetParam()["sceneName"];
  nlohmann::json reports[2];
  for (int run = 0; run < 2; ++run) {
    const std::filesystem::path dir = saveDir / (scene + "-" + std::to_string(run));
    RunResult result = RunVexo("--headless --scene " + scene + " --autopilot --report json --save-dir " + dir.string());
    ASSERT_EQ(result.exitCode, 0) << scene << "\n" << result.output;
    reports[run] = WithoutTimings(LastJson(result.output));
  }
  const nlohmann::json& report = reports[0];
  ASSERT_EQ(report.value("finished", false), true) << scene << ": " << report.dump();
  // The tutorial has no clock and no crown times; its finish leads to the main menu.
  const auto& limits = GetParam()["timeLimits"];
  if (!limits.empty()) {
    EXPECT_LE(report["lapTime"].get<double>(), limits.back().get<double>()) << scene;
  }
  if (GetParam().value("tutorial", false)) {
    EXPECT_EQ(report["scene"], "Main");
  }
  EXPECT_EQ(reports[1], report) << scene;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueStage, testing::ValuesIn(CatalogueLevels()),
                         [](const testing::TestParamInfo<nlohmann::json>& stage) {
                           return stage.param["sceneName"].get<std::string>();
                         });

// Every car of the shop finishes every stage under the autopilot, inside the
// stage's slowest crown time (the runs above drive the starting car).
std::vector<std::string> OtherCatalogueCars() {
  std::ifstream file(std::string(VEXO_SOURCE_DIR) + "/assets/data/car_list.json");
  const nlohmann::json catalogue = nlohmann::json::parse(file, nullptr, false);
  std::vector<std::string> ids;
  if (catalogue.is_discarded()) return ids;
  for (const auto& car : catalogue["fields"]["cars"]) {
    if (car["id"] != "001") ids.push_back(car["id"]);
  }
  return ids;
}

class CatalogueCar : public VexoRun,
                     public testing::WithParamInterface<std::tuple<nlohmann::json, std::string>> {};

TEST_P(CatalogueCar, AutopilotFinishesInsideTheLastLimit) {
  const auto& [stage, car] = GetParam();
  const std::string scene = stage["sceneName"];
  RunResult result =
      RunVexo("--headless --scene " + scene + " --autopilot --car " + car + " --report json " + SaveFlag());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const nlohmann::json report = LastJson(result.output);
  ASSERT_EQ(report.value("finished", false), true) << scene << " with car " << car << ": " << report.dump();
  EXPECT_EQ(report["car"], car);
  EXPECT_EQ(report.value("explosions", 0), 0);
  const auto& limits = stage["timeLimits"];
  if (!limits.empty()) {
    EXPECT_LE(report["lapTime"].get<double>(), limits.back().get<double>()) << scene;
  }
}

INSTANTIATE_TEST_SUITE_P(AllCars, CatalogueCar,
                         testing::Combine(testing::ValuesIn(CatalogueLevels()), testing::ValuesIn(OtherCatalogueCars())),
                         [](const testing::TestParamInfo<std::tuple<nlohmann::json, std::string>>& p) {
                           return std::get<0>(p.param)["sceneName"].get<std::string>() + "_" + std::get<1>(p.param);
                         });

// A car the catalogue does not have: no car, no race, and the log says why
// (not a run that drove another car and looks like it drove this one).
TEST_F(VexoRun, AnUnknownCarDrivesNothing) {
  RunResult run = RunVexo("--headless --scene TestStage --autopilot --car 999 --frames 300 --report json " + SaveFlag());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json report = LastJson(run.output);
  EXPECT_FALSE(report.contains("finished")) << report.dump();
  EXPECT_FALSE(report.contains("car"));
  EXPECT_NE(run.output.find("no car '999'"), std::string::npos) << run.output;
}

}  // namespace
