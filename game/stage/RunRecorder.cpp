#include "game/stage/RunRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/race/RaceHost.h"

namespace vexo {

namespace {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::size_t limit) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Hundredths of a lap as the race clock shows them (and the time score counts).
std::int32_t LapHundredths(float seconds) { return std::int32_t(std::floor(double(seconds) * 100.0 + 1e-6)); }

}  // namespace

RunRecorder& RunRecorder::Instance() {
  static RunRecorder recorder;
  return recorder;
}

void RunRecorder::Configure(std::filesystem::path bestsFolder, std::string buildId) {
  folder_ = std::move(bestsFolder);
  buildId_ = std::move(buildId);
  bests_.clear();
}

void RunRecorder::ResetForTests() {
  *this = RunRecorder();
}

bool RunRecorder::LoadReplay(const std::filesystem::path& file, std::string& error) {
  const std::optional<std::string> bytes = ReadWholeFile(file, RunRecording::kMaxBytes);
  if (!bytes) {
    error = "cannot read the recording " + file.string() + " (missing, unreadable or larger than 1 MB)";
    return false;
  }
  RunRecordingRead read = DecodeRunRecording(*bytes);
  if (!read.ok) {
    error = file.string() + ": " + read.error;
    return false;
  }
  if (read.run.build != buildId_) {
    error = file.string() + ": the recording was made by build '" + read.run.build + "', this is build '" + buildId_ +
            "'; only the build that made a run can replay it exactly";
    return false;
  }
  if (!read.run.finished()) {
    error = file.string() + ": the recording ends before the finish";
    return false;
  }
  replay_ = std::move(read.run);
  replayIndex_ = 0;
  return true;
}

double RunRecorder::FilterFrameTime(double seconds) {
  steppingFrames_ = true;
  const RunFrame finished = pending_;
  if (havePending_) CommitFrame();
  // A restart asked for in the last frame (a key, a button, maybe on the
  // paused stage) happens now; RestartedFromStart flags the last recorded
  // frame, after which a replay restarts.
  if (queuedRestart_) {
    std::function<void()> restart = std::move(queuedRestart_);
    queuedRestart_ = nullptr;
    restart();
  }
  pending_ = RunFrame{};
  pendingScale_ = Time::timeScale();
  havePending_ = true;
  if (!replay_) {
    pending_.ticks = RunTicks(seconds);
    return RunTicksSeconds(pending_.ticks);
  }
  // A retry or a restart happened during the previous frame's update; doing it
  // now, before this frame's physics, is where its effects first showed.
  if (RaceHost* host = RaceHost::Current(); host && recording_) {
    if (finished.buttons & kRunRetry) host->RestartGame();
    if (finished.buttons & kRunRestart) host->RestartFromStart();
  }
  if (replayIndex_ >= replay_->frames.size()) {
    if (!replayFinished_ && replayError_.empty()) {
      replayError_ = "the replay ran out of frames before the finish (the run went another way)";
      Log::Error(replayError_);
      Application::Quit();
    }
    pending_.ticks = RunTicks(seconds);
    return RunTicksSeconds(pending_.ticks);
  }
  pending_ = replay_->frames[replayIndex_++];
  return RunTicksSeconds(pending_.ticks);
}

void RunRecorder::CommitFrame() {
  havePending_ = false;
  if (!recording_ || pendingScale_ <= 0) return;
  if (run_.frames.size() >= RunRecording::kMaxFrames) {
    Log::Warning("the race is longer than a recording holds; it is not recorded");
    recording_ = false;
    return;
  }
  run_.frames.push_back(pending_);  // in a replay: its own copy, to compare and count
  SamplePose();
}

void RunRecorder::SamplePose() {
  if (!racing_ || !car_) return;
  const std::size_t since = run_.frames.size() - raceStartFrame_;
  if ((since - 1) % run_.poseInterval != 0) return;
  const Vector3 p = car_->position();
  run_.poses.push_back({p.x, p.y, p.z, car_->eulerAngles().y, clock_ ? clock_() : 0.0f});
}

void RunRecorder::BeginStage(const std::string& stage, const std::string& carId, const std::string& carPrefab,
                             Transform* car, std::function<float()> clock) {
  run_ = RunRecording{};
  run_.stage = stage;
  run_.car = carId;
  run_.build = buildId_;
  carPrefab_ = carPrefab;
  // The race draws from a stream of its own, so what ran before the stage
  // (the menus, an earlier race) does not change it; a replay takes the
  // recorded seed.
  if (World* world = World::Current()) {
    RandomSource& random = world->random();
    run_.seed = replay_ ? replay_->seed : (std::uint64_t(random.NextUInt()) << 32) | random.NextUInt();
    random.InitState(run_.seed);
  }
  car_ = car;
  clock_ = std::move(clock);
  racing_ = false;
  lapDelta_.reset();
  recording_ = true;
  if (replay_) {
    // The recording starts with the stage's first frame, which a replay's
    // first frame is.
    std::string why;
    if (replay_->stage != stage) why = "it is a run of " + replay_->stage + ", not of " + stage;
    else if (replay_->car != carId) why = "it was driven with car " + replay_->car + ", not " + carId;
    else if (replay_->contentChecksum != (run_.contentChecksum = ContentChecksum(stage, carPrefab)))
      why = "the stage or car data differ from the ones it was driven on";
    else if (replayIndex_ != 1) why = "the stage did not start on the replay's first frame";
    if (!why.empty()) {
      replayError_ = "the recording cannot be replayed here: " + why;
      Log::Error(replayError_);
      recording_ = false;
      Application::Quit();
    }
  }
}

void RunRecorder::EndStage() {
  recording_ = false;
  racing_ = false;
  car_ = nullptr;
  clock_ = nullptr;
}

void RunRecorder::RaceStarted() {
  if (!recording_) return;
  if (!racing_ && run_.poses.empty()) raceStartFrame_ = run_.frames.size();
  racing_ = true;
}

void RunRecorder::RetriedAtCheckpoint() {
  if (recording_ && !replay_) pending_.buttons |= kRunRetry;
}

void RunRecorder::QueueRestart(std::function<void()> restart) {
  if (!queuedRestart_) queuedRestart_ = std::move(restart);
}

void RunRecorder::RestartedFromStart() {
  if (!recording_) return;
  // Called at a frame's start (see FilterFrameTime): the frame before is the
  // one the restart follows. Without one (a unit test) the running frame.
  if (!replay_) {
    if (!steppingFrames_) pending_.buttons |= kRunRestart;
    else if (!run_.frames.empty()) run_.frames.back().buttons |= kRunRestart;
  }
  run_.poses.clear();
  run_.splits.clear();
  racing_ = false;
}

std::optional<float> RunRecorder::Split(float seconds) {
  if (!recording_) return std::nullopt;
  const std::size_t index = run_.splits.size();
  run_.splits.push_back(seconds);
  if (replay_) return std::nullopt;
  const RunRecording* best = Best(run_.stage);
  if (!best || index >= best->splits.size()) return std::nullopt;
  return seconds - best->splits[index];
}

void RunRecorder::Finished(float lapSeconds) {
  if (!recording_) return;
  run_.lapHundredths = LapHundredths(lapSeconds);
  // The finish frame itself belongs to the run.
  if (havePending_ && pendingScale_ > 0) {
    run_.frames.push_back(pending_);
    havePending_ = false;
  }
  run_.finishFrame = std::uint32_t(run_.frames.size());
  recording_ = false;
  racing_ = false;
  if (replay_) {
    replayFinished_ = true;
    if (run_.lapHundredths != replay_->lapHundredths) {
      char text[160];
      std::snprintf(text, sizeof text, "the replay finished in %.2f s, the recording claims %.2f s",
                    run_.lapHundredths / 100.0, replay_->lapHundredths / 100.0);
      replayError_ = text;
      Log::Error(replayError_);
    }
    Application::Quit();
    return;
  }
  const RunRecording* best = Best(run_.stage);
  if (best) lapDelta_ = float(run_.lapHundredths - best->lapHundredths) / 100.0f;
  if (folder_.empty() || (best && best->lapHundredths <= run_.lapHundredths)) return;
  // Read only for a run that is kept: the assets do not change while the game runs.
  run_.contentChecksum = ContentChecksum(run_.stage, carPrefab_);
  const std::string bytes = EncodeRunRecording(run_);
  if (WriteFileAtomically(BestFile(run_.stage), bytes)) {
    bests_[run_.stage] = run_;
  } else {
    Log::Error("cannot store the personal best's recording " + BestFile(run_.stage).string());
  }
}

std::filesystem::path RunRecorder::BestFile(const std::string& stage) const {
  // Stage names are catalogue scene names; keep anything else out of the path.
  std::string name;
  for (char c : stage) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return folder_ / (name + ".vxrun");
}

const RunRecording* RunRecorder::Best(const std::string& stage) {
  if (folder_.empty()) return nullptr;
  auto it = bests_.find(stage);
  if (it == bests_.end()) {
    std::optional<RunRecording> best;
    const std::filesystem::path file = BestFile(stage);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      const std::optional<std::string> bytes = ReadWholeFile(file, RunRecording::kMaxBytes);
      RunRecordingRead read = bytes ? DecodeRunRecording(*bytes) : RunRecordingRead{false, "unreadable", {}};
      if (read.ok && read.run.finished() && read.run.stage == stage) {
        best = std::move(read.run);
      } else {
        Log::Warning("the personal best's recording " + file.string() + " is not used: " +
                     (read.ok ? std::string("it is not a finished run of this stage") : read.error));
      }
    }
    it = bests_.emplace(stage, std::move(best)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::uint64_t RunRecorder::ContentChecksum(const std::string& stage, const std::string& carPrefab) {
  // What the physics of a race reads: the stage, the car, the course and
  // effect templates, the catalogues, the surfaces and the physics settings.
  // The menus and the screens are left out, so a new button keeps old runs.
  const std::filesystem::path root = AssetDatabase::Root();
  std::vector<std::filesystem::path> files = {root / "scenes" / (stage + ".json"), root / (carPrefab + ".json")};
  for (const char* folder : {"prefabs/course", "prefabs/effects", "data", "surfaces", "settings"}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root / folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file()) files.push_back(it->path());
    }
  }
  std::sort(files.begin() + 2, files.end());
  std::uint64_t h = Fnv1a64("vexo-content/1");
  for (const std::filesystem::path& file : files) {
    const std::string name = std::filesystem::relative(file, root).generic_string();
    h = Fnv1a64(name, h);
    // The minimap pictures a catalogue names are no physics; everything else is
    // read whole. A missing file still counts, by its name.
    if (std::optional<std::string> bytes = ReadWholeFile(file, 64u << 20)) h = Fnv1a64(*bytes, h);
  }
  return h;
}

bool RunRecorder::WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path partial = file.string() + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      std::filesystem::remove(partial, ec);
      return false;
    }
    done += std::size_t(n);
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) return false;
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void RunRecorder::Tap(RaceDriverFrame& frame) {
  if (replay_) {
    if (!recording_) return;
    frame.throttle = RunAxisValue(pending_.throttle);
    frame.steering = pending_.steering;
    frame.pedal = pending_.buttons & kRunPedal;
    frame.skill1 = pending_.buttons & kRunSkill1;
    frame.skill2 = pending_.buttons & kRunSkill2;
    return;
  }
  pending_.throttle = QuantizeRunAxis(frame.throttle);
  frame.throttle = RunAxisValue(pending_.throttle);
  // The steering is kept as it is: rounding it would change how the car
  // drives, and the float itself replays exactly.
  if (!std::isfinite(frame.steering)) frame.steering = 0;
  pending_.steering = frame.steering;
  pending_.buttons = std::uint8_t((pending_.buttons & (kRunRetry | kRunRestart)) | kRunDriving |
                                  (frame.pedal ? kRunPedal : 0) | (frame.skill1 ? kRunSkill1 : 0) |
                                  (frame.skill2 ? kRunSkill2 : 0));
}

}  // namespace vexo
