#include <gtest/gtest.h>

#include <cmath>

#include "game/recording/RunRecording.h"

namespace vexo {
namespace {

// A minute in a window at 60 frames a second with an uneven frame time,
// steered the way the autopilot steers: a new value almost every frame, so
// the runs of equal frames hardly help.
RunRecording MinuteOfSteering() {
  RunRecording run;
  run.stage = "Stage01";
  run.car = "003";
  run.build = "test-build";
  run.contentChecksum = 0x1234'5678'9abc'def0ull;
  run.seed = 42;
  run.lapHundredths = 5987;
  run.finishFrame = 3590;
  for (int i = 0; i < 3600; ++i) {
    RunFrame f;
    f.ticks = RunTicks(1.0 / 60 + (i % 7) * 0.0004);
    f.throttle = QuantizeRunAxis(i < 100 ? 0.0f : 1.0f);
    f.steering = std::sin(float(i) * 0.05f) * 0.8f;
    f.buttons = (i % 400 == 0) ? kRunSkill1 : 0;
    run.frames.push_back(f);
    if (i % run.poseInterval == 0) run.poses.push_back({float(i), 1.5f, -float(i) * 0.5f, float(i % 360), float(i) / 60});
  }
  run.splits = {12.5f, 31.25f};
  return run;
}

TEST(RunRecording, RoundTripsExactlyAndAMinuteStaysSmall) {
  const RunRecording run = MinuteOfSteering();
  const std::string bytes = EncodeRunRecording(run);
  EXPECT_LT(bytes.size(), 64u * 1024u);
  const RunRecordingRead read = DecodeRunRecording(bytes);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.run, run);

  // A fixed-step keyboard race holds its keys: long runs of one frame cost a few bytes.
  RunRecording held = run;
  held.poses.clear();
  for (RunFrame& f : held.frames) f = RunFrame{RunTicks(1.0 / 60), QuantizeRunAxis(1), 0, 0};
  EXPECT_LT(EncodeRunRecording(held).size(), 100u);
}

TEST(RunRecording, DamagedRecordingsAreRefusedWithTheirReason) {
  const std::string good = EncodeRunRecording(MinuteOfSteering());
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;  // inputs edited without fixing the checksum
  std::string version = good;
  version[4] = 9;
  std::string oversized(RunRecording::kMaxBytes + 1, 'x');
  const Case cases[] = {
      {"empty", "", "not a run recording"},
      {"another file", "PNG\x89 not a recording at all", "not a run recording"},
      {"truncated", good.substr(0, good.size() - 100), "the recording is truncated"},
      {"trailing bytes", good + "junk", "the recording has trailing bytes"},
      {"an edited byte", flipped, "the recording's checksum does not match"},
      {"a newer version", version, "the recording's format version is not supported"},
      {"oversized", oversized, "the recording is too large"},
  };
  for (const Case& c : cases) {
    const RunRecordingRead read = DecodeRunRecording(c.bytes);
    EXPECT_FALSE(read.ok) << c.what;
    EXPECT_EQ(read.error, c.error) << c.what;
  }
}

TEST(RunRecording, FrameTimesAreWholeTicksThatReplayBitForBit) {
  EXPECT_EQ(RunTicks(1.0 / 60), 128);
  EXPECT_EQ(RunTicksSeconds(RunTicks(1.0 / 60)), 1.0 / 60);  // a headless run keeps its exact step
  for (double dt : {0.0, -1.0, 1e-9, 0.0069, 0.25, 100.0}) {
    const std::uint16_t t = RunTicks(dt);
    EXPECT_GE(t, 1) << dt;
    EXPECT_EQ(RunTicks(RunTicksSeconds(t)), t) << dt;
  }
}

TEST(RunRecording, AxesAreQuantisedOnceAndStayPut) {
  for (float v : {-2.0f, -1.0f, -0.33f, 0.0f, 0.5f, 1.0f, 7.0f, NAN}) {
    const std::int16_t q = QuantizeRunAxis(v);
    EXPECT_EQ(QuantizeRunAxis(RunAxisValue(q)), q) << v;  // what the controller read is what a replay reads
    EXPECT_LE(std::fabs(RunAxisValue(q)), 1.0f);
  }
  EXPECT_EQ(QuantizeRunAxis(NAN), 0);
}

}  // namespace
}  // namespace vexo
