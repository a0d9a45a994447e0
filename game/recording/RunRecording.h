#pragma once
// A race as the car controller saw it, one entry per frame (the frame's time
// step and the throttle, steering and skill presses the controller read in
// it), plus what is needed to simulate it again and to know it is the same
// race: the stage, the car, the build, a checksum of the assets the physics
// reads, the world seed and the claimed lap. Frames rather than physics
// steps, because the car's timers and the race clock advance with the frame:
// with each frame's step kept, a window run at any frame rate replays
// exactly, and a headless or --fixed-step run costs a few bytes of time.
//
// The binary form (little-endian; version 1) is a contract with stored
// personal bests and the leaderboard service; see the README's "Run
// recordings" section. Change it only with a new version number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// One frame of a race. The frame's time and the throttle are quantised
// before the game uses them (the throttle the driving page gives is -1, 0 or
// 1, which the quantisation keeps exactly), and the steering is kept as the
// very float the car read, so the live run and its replay see the same numbers.
struct RunFrame {
  std::uint16_t ticks = 0;    // the frame's real time step in 1/7680 s (1/60 s = 128)
  std::int16_t throttle = 0;  // -32767..32767 = -1..1
  float steering = 0;         // as the car read it (the wheel may give more than 1)
  std::uint8_t buttons = 0;   // RunButton bits pressed in this frame

  bool operator==(const RunFrame&) const = default;
};

// Held: the skills and the pedal; kRunDriving: the driving page took input in
// the frame; kRunRetry and kRunRestart: the race went back to its last
// checkpoint (after an explosion) or to its start line in the frame.
enum RunButton : std::uint8_t {
  kRunSkill1 = 1,
  kRunSkill2 = 2,
  kRunPedal = 4,
  kRunDriving = 8,
  kRunRetry = 16,
  kRunRestart = 32,
};

inline constexpr double kRunTicksPerSecond = 7680;
std::int16_t QuantizeRunAxis(float value);  // clamps to -1..1
float RunAxisValue(std::int16_t q);
// A frame time as whole ticks (at least one) and back: the game steps by
// RunTicksSeconds(RunTicks(dt)), which a replay reproduces bit for bit.
std::uint16_t RunTicks(double seconds);
double RunTicksSeconds(std::uint16_t ticks);

// Where the car was, every RunRecording::poseInterval frames, with the game
// time: what a ghost follows without simulating a second car.
struct RunPose {
  float x = 0, y = 0, z = 0;
  float yaw = 0;  // degrees
  float time = 0;  // race clock seconds

  bool operator==(const RunPose&) const = default;
};

struct RunRecording {
  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::size_t kMaxBytes = 1 << 20;      // refused above this
  static constexpr std::uint32_t kMaxFrames = 240 * 60 * 30;  // 30 minutes at 240 frames a second

  std::string stage;   // the stage's scene name, e.g. "Stage01"
  std::string car;     // the car's catalogue id, e.g. "001"
  std::string build;   // the build that made it (VEXO_BUILD_ID)
  std::string player;  // the account it was raced by; empty until it is submitted
  std::uint64_t contentChecksum = 0;  // stage and car assets the physics reads
  std::uint64_t seed = 0;
  std::int32_t lapHundredths = -1;    // -1: not finished
  std::uint32_t finishFrame = 0;      // the frame in which the finish line was crossed
  std::uint16_t poseInterval = 6;
  std::vector<RunFrame> frames;       // from the stage's first frame
  std::vector<RunPose> poses;         // poses[i] is after frame i * poseInterval
  std::vector<float> splits;          // race clock seconds at each checkpoint passed

  bool finished() const { return lapHundredths >= 0; }
  bool operator==(const RunRecording&) const = default;
};

std::string EncodeRunRecording(const RunRecording& run);

struct RunRecordingRead {
  bool ok = false;
  std::string error;  // why it was refused, for a log line or the player
  RunRecording run;
};
// Refuses, naming the reason: a wrong magic or version, a length that does
// not match, a bad checksum, truncation, trailing bytes, oversized parts.
RunRecordingRead DecodeRunRecording(std::string_view bytes);

// 64-bit FNV-1a, for content checksums.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull);

}  // namespace vexo
