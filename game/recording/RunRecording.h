#pragma once
// A race as the car controller saw it, one entry per physics step, plus what
// is needed to simulate it again and to know it is the same race: the stage,
// the car, the build, a checksum of the assets the physics reads, the world
// seed and the claimed lap. The simulation is repeatable, so replaying the
// inputs on the same build and content reproduces the lap exactly.
//
// The binary form (little-endian; version 1) is a contract with stored
// personal bests and the leaderboard service; see the README's "Run
// recordings" section. Change it only with a new version number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// The driver's inputs of one step. Axes are quantised before the controller
// reads them, so the live run and its replay see the very same numbers.
struct RunInput {
  std::int16_t throttle = 0;  // -32767..32767 = -1..1
  std::int16_t steering = 0;
  std::uint8_t buttons = 0;   // RunButton bits held in this step

  bool operator==(const RunInput&) const = default;
};

enum RunButton : std::uint8_t { kRunSkill1 = 1, kRunSkill2 = 2 };

std::int16_t QuantizeRunAxis(float value);  // clamps to -1..1
float RunAxisValue(std::int16_t q);

// Where the car was drawn, every RunRecording::poseInterval steps: what a
// ghost follows without simulating a second car.
struct RunPose {
  float x = 0, y = 0, z = 0;
  float yaw = 0;  // degrees

  bool operator==(const RunPose&) const = default;
};

struct RunRecording {
  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::size_t kMaxBytes = 1 << 20;      // refused above this
  static constexpr std::uint32_t kMaxSteps = 50 * 60 * 30;  // 30 minutes at 50 steps a second

  std::string stage;   // the stage's scene name, e.g. "Stage01"
  std::string car;     // the car's catalogue id, e.g. "001"
  std::string build;   // the build that made it (VEXO_BUILD_ID)
  std::string player;  // the account it was raced by; empty until it is submitted
  std::uint64_t contentChecksum = 0;  // stage and car assets the physics reads
  std::uint64_t seed = 0;
  std::int32_t lapHundredths = -1;    // -1: not finished
  std::uint32_t finishStep = 0;       // the step in which the finish line was crossed
  std::uint16_t poseInterval = 5;
  std::vector<RunInput> inputs;       // one per physics step from the race start
  std::vector<RunPose> poses;         // poses[i] is after step i * poseInterval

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
