#include <gtest/gtest.h>

#include <cmath>

#include "game/recording/RunRecording.h"

namespace vexo {
namespace {

// A minute at 50 steps a second steered the way the autopilot steers: a new
// value almost every step, so the runs of equal inputs hardly help.
RunRecording MinuteOfSteering() {
  RunRecording run;
  run.stage = "Stage01";
  run.car = "003";
  run.build = "test-build";
  run.contentChecksum = 0x1234'5678'9abc'def0ull;
  run.seed = 42;
  run.lapHundredths = 5987;
  run.finishStep = 2990;
  for (int i = 0; i < 3000; ++i) {
    RunInput in;
    in.throttle = QuantizeRunAxis(i < 100 ? 0.0f : 1.0f);
    in.steering = QuantizeRunAxis(std::sin(float(i) * 0.05f) * 0.8f);
    in.buttons = (i % 400 == 0) ? kRunSkill1 : 0;
    run.inputs.push_back(in);
    if (i % run.poseInterval == 0) run.poses.push_back({float(i), 1.5f, -float(i) * 0.5f, float(i % 360)});
  }
  return run;
}

TEST(RunRecording, RoundTripsExactlyAndAMinuteStaysSmall) {
  const RunRecording run = MinuteOfSteering();
  const std::string bytes = EncodeRunRecording(run);
  EXPECT_LT(bytes.size(), 64u * 1024u);
  const RunRecordingRead read = DecodeRunRecording(bytes);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.run, run);

  // A keyboard race holds its keys: long runs of one input cost a few bytes.
  RunRecording held = run;
  held.poses.clear();
  for (RunInput& in : held.inputs) in = RunInput{QuantizeRunAxis(1), 0, 0};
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
