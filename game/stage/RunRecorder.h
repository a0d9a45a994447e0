#pragma once
// Records every race as a run recording (game/recording) and keeps each
// stage's personal best beside the save; or, given a recording, drives a
// stage with it again (--replay).
//
// A recording is the stage session from its first frame to the finish, with
// whatever happened in between (explosions, retries, restarts from the start
// line), so a replay from a fresh load of the stage walks the same way. Frames
// while the game is paused are left out: nothing moves in them. The personal
// best's poses and splits feed the ghost and the split deltas, which need no
// second simulation.
//
// One recorder for the process; the level manager reports to it, the driving
// page hands it each frame's input (RaceDriverTap) and the runner each frame's
// time step (FilterFrameTime).
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "game/race/RaceDriver.h"
#include "game/recording/RunRecording.h"

namespace vexo {

class Transform;

class RunRecorder final : public RaceDriverTap {
 public:
  static RunRecorder& Instance();

  // Where personal bests live (one file per stage) and the build's id. Without
  // a folder nothing is stored (tests, --validate-assets).
  void Configure(std::filesystem::path bestsFolder, std::string buildId);
  // Replay mode: the recording to drive with. False, with the reason, when it
  // cannot be read or was made by another build.
  bool LoadReplay(const std::filesystem::path& file, std::string& error);
  bool Replaying() const override { return replay_.has_value(); }
  const RunRecording* ReplayRun() const { return replay_ ? &*replay_ : nullptr; }

  // The runner's frame-time filter: steps in whole ticks, replays the recorded ones.
  double FilterFrameTime(double seconds);

  // --- from the level manager
  // The stage's first frame; `car` is what the ghost and poses follow, `clock`
  // the race clock in seconds.
  void BeginStage(const std::string& stage, const std::string& carId, const std::string& carPrefab, Transform* car,
                  std::function<float()> clock);
  void EndStage();
  void RaceStarted();
  // After an explosion, back at the last checkpoint (the game-over screen's retry).
  void RetriedAtCheckpoint();
  // The stage restarted from its start line without a reload.
  void RestartedFromStart();
  // Whether the runner steps frames through FilterFrameTime (a game, not a
  // unit test): then a restart asked for during a frame waits for the next.
  bool SteppingFrames() const { return steppingFrames_; }
  // Runs `restart` at the start of the next frame, before its physics: the
  // point a replay restarts at too. A second ask before then is dropped.
  void QueueRestart(std::function<void()> restart);
  // A checkpoint passed at race time `seconds`: the difference to the personal
  // best's split there (negative: ahead), when there is a best to compare with.
  std::optional<float> Split(float seconds);
  // The finish; stores the run as the personal best when it is the first or faster.
  void Finished(float lapSeconds);

  // --- read-outs
  bool Recording() const { return recording_; }
  const RunRecording& Current() const { return run_; }
  // The stored personal best of `stage`, if a readable one exists.
  const RunRecording* Best(const std::string& stage);
  // The finished lap against the personal best before it (negative: faster).
  std::optional<float> LapDelta() const { return lapDelta_; }
  // Replay: whether the run ended as recorded, and why not.
  bool ReplayFinished() const { return replayFinished_; }
  const std::string& ReplayError() const { return replayError_; }
  std::filesystem::path BestFile(const std::string& stage) const;

  // The checksum of the assets the physics of `stage` with `carPrefab` reads.
  static std::uint64_t ContentChecksum(const std::string& stage, const std::string& carPrefab);
  // Whole-file writes that a crash leaves either old or new.
  static bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);

  void Tap(RaceDriverFrame& frame) override;

  // Back to a recorder with no stage, no replay and no stored bests read (tests).
  void ResetForTests();

 private:
  void CommitFrame();
  void SamplePose();

  std::filesystem::path folder_;
  std::string buildId_ = "dev";
  std::optional<RunRecording> replay_;
  bool steppingFrames_ = false;
  std::function<void()> queuedRestart_;
  std::map<std::string, std::optional<RunRecording>> bests_;

  bool recording_ = false;
  RunRecording run_;
  RunFrame pending_;          // the frame being run
  float pendingScale_ = 1;    // the time scale at its start
  bool havePending_ = false;
  std::size_t replayIndex_ = 0;
  std::string carPrefab_;  // for the content checksum of a run that is kept
  Transform* car_ = nullptr;
  std::function<float()> clock_;
  bool racing_ = false;
  std::size_t raceStartFrame_ = 0;
  std::optional<float> lapDelta_;
  bool replayFinished_ = false;
  std::string replayError_;
};

}  // namespace vexo
