/*
 * Checks the stage clock: how a time turns into text and a score, how the crown grade drops as
 * limits pass, and how the split banner moves. The fixture holds one World with one Timer in it.
 * Some tests let the clock run by stepping frames; others write currentTime by hand and then grade
 * or stop it, which reaches exact times at once. The static calls such as Timer::OnPlayTimer name
 * no clock, so they reach the fixture's Timer only while its object is active.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/data/VexoData.h"
#include "game/stage/StageTypes.h"
#include "game/stage/Timer.h"

using namespace vexo;

namespace {

// The score is the digits of the text read as one number and negated: 83.456 s gives 01:23:45, so
// -12345. Digits below a hundredth are cut, not rounded, in both.
TEST(TimerClock, TimeStringAndScoreOfATime) {
  struct Case {
    float time;
    const char* text;
    int score;
  };
  const Case cases[] = {
      {0, "00:00:00", 0},
      {59.999f, "00:59:99", -5999},  // hundredths stop at 99, the second does not roll over
      {60, "01:00:00", -10000},
      {83.456f, "01:23:45", -12345},
      {3600, "60:00:00", -600000},  // minutes keep counting past 59
      {3660, "61:00:00", -610000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Timer::GetTimeString(c.time), c.text) << c.time;
    EXPECT_EQ(Timer::GetTimeScore(c.time), c.score) << c.time;
  }
  EXPECT_GT(Timer::GetTimeScore(83.45f), Timer::GetTimeScore(83.46f)) << "a faster time scores higher";
}

// Minutes are not split off here, so -75.5 stays -75.50. A tie takes the plus sign and the red of
// a slower lap.
TEST(TimerClock, SplitDeltaIsSignedAndColouredByWhoIsAhead) {
  const std::pair<float, const char*> cases[] = {
      {-0.42f, "<color=#37D67A>-0.42</color>"},   // ahead of the best: green
      {1.07f, "<color=#FF5A4E>+1.07</color>"},    // behind: red
      {-0.004f, "<color=#FF5A4E>+0.00</color>"},  // no hundredth ahead is a tie, not "-0.00"
      {-75.5f, "<color=#37D67A>-75.50</color>"},
  };
  for (const auto& [delta, text] : cases) EXPECT_EQ(DisplayLapTime::DeltaText(delta), text) << delta;
}

class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterStageTypes();
    timer = GameObject::Create("Clock")->AddComponent<Timer>();
    world.RunFrame(1.0 / 60);
  }
  // Steps whole frames until the wanted time is reached, so one second is 60 frames. The 1e-9
  // keeps rounding in the summed t from adding an extra frame.
  void RunSeconds(double seconds, double frame = 1.0 / 60) {
    for (double t = 0; t < seconds - 1e-9; t += frame) world.RunFrame(frame);
  }
  World world;
  Timer* timer = nullptr;
};

TEST_F(TimerTest, CrownGradeLosesOneGradePerEvaluationAndOnlyPastAThreshold) {
  timer->SetTimeLimits({30, 40, 50});
  struct Step {
    float time;
    int grade;
  };
  // Evaluated in this order: equal to a threshold keeps the better grade.
  const Step steps[] = {{29.99f, 0}, {30, 0}, {30.01f, 1}, {40, 1}, {45, 2}, {60, 3}, {100, 3}};
  // The grade carries over between steps, so their order matters: 45 is past 40 and turns grade 1
  // into 2, then 60 is past 50 and gives 3. At 100 no limit is left to lose.
  for (const Step& s : steps) {
    timer->currentTime = s.time;
    timer->EvaluateCrown();
    EXPECT_EQ(timer->GetCrown(), s.grade) << s.time;
  }
  EXPECT_EQ(timer->crownTint, VexoData::CrownColor(3));

  // Without the reset the grade would still be 3. 55 is past all three limits, yet a single
  // evaluation moves it only from 0 to 1.
  timer->ResetTiemer();
  timer->currentTime = 55;
  timer->EvaluateCrown();
  EXPECT_EQ(timer->GetCrown(), 1) << "one grade per evaluation while running";
}

TEST_F(TimerTest, NoThresholdsKeepsTheBestGrade) {
  timer->currentTime = 1000;
  for (int i = 0; i < 5; ++i) timer->EvaluateCrown();
  EXPECT_EQ(timer->GetCrown(), 0);
}

TEST_F(TimerTest, RunsOnScaledTimeAndRefreshesTextAndCrown) {
  timer->SetTimeLimits({30, 40, 50});
  Timer::OnResetTimer();
  Timer::OnPlayTimer();
  RunSeconds(44.5);
  EXPECT_NEAR(timer->currentTime, 44.5, 0.05);
  EXPECT_EQ(timer->GetCrown(), 2);
  // Only minutes and seconds are compared, because the hundredths depend on the last refresh.
  EXPECT_EQ(timer->timerText.substr(0, 5), "00:44");

  Time::SetTimeScale(0);
  RunSeconds(5);
  EXPECT_NEAR(timer->currentTime, 44.5, 0.05) << "a paused game freezes the clock";
  // The scale is set by a static call, so it is put back by hand. EXPECT does not leave the test
  // on failure, so this line is still reached.
  Time::SetTimeScale(1);
}

TEST_F(TimerTest, ResetWhileRunningClearsTimeAndGradeButKeepsRunning) {
  timer->SetTimeLimits({30, 40, 50});
  Timer::OnPlayTimer();
  RunSeconds(35);
  ASSERT_EQ(timer->GetCrown(), 1);

  Timer::OnResetTimer();
  // No frame runs between the reset and these checks, so the reset itself must refresh the text
  // and the tint.
  EXPECT_EQ(timer->currentTime, 0);
  EXPECT_EQ(timer->GetCrown(), 0);
  EXPECT_EQ(timer->timerText, "00:00:00");
  EXPECT_EQ(timer->crownTint, VexoData::CrownColor(0));
  EXPECT_TRUE(timer->IsActive());
  RunSeconds(1);
  EXPECT_NEAR(timer->currentTime, 1, 0.05);
}

TEST_F(TimerTest, StopAtTheFinishGradesTheFinalTime) {
  // The refresh grades at most every 0.01 s and one grade at a time: the lap
  // may end past a threshold (or several) that no refresh has seen yet.
  timer->SetTimeLimits({30, 40, 50});
  Timer::OnPlayTimer();
  timer->currentTime = 29.995f;
  timer->count = timer->updateTime;  // just refreshed
  world.RunFrame(1.0 / 60);
  // The frame takes 29.995 to about 30.012. Both asserts must hold first, or grade 1 after the
  // stop would not show that stopping did the grading.
  ASSERT_GT(timer->currentTime, 30);
  ASSERT_EQ(timer->GetCrown(), 0);
  Timer::OnStopTimer();
  EXPECT_FALSE(timer->IsActive());
  EXPECT_EQ(timer->GetCrown(), 1);

  timer->ResetTiemer();
  timer->currentTime = 55;
  timer->StopTimer();
  // Stopping goes through every limit passed: 55 is beyond 30, 40 and 50, so one call goes from 0
  // to 3.
  EXPECT_EQ(timer->GetCrown(), 3);
  EXPECT_EQ(timer->currentTime, 55) << "stopping keeps the time";
}

TEST_F(TimerTest, EventsReachOnlyActiveClocks) {
  timer->gameObject()->SetActive(false);
  Timer::OnPlayTimer();
  EXPECT_FALSE(timer->IsActive());
  timer->gameObject()->SetActive(true);
  Timer::OnPlayTimer();
  EXPECT_TRUE(timer->IsActive());
}

TEST_F(TimerTest, SplitBannerShowsTheTimeThenFadesAway) {
  GameObject* banner = GameObject::Create("Banner");
  GameObject* left = GameObject::Create("Left");
  GameObject* right = GameObject::Create("Right");
  left->transform()->SetParent(banner->transform());
  right->transform()->SetParent(banner->transform());
  left->transform()->SetLocalPosition({-5, 3, 0});
  auto* lap = banner->AddComponent<DisplayLapTime>();
  lap->leftLine = left->transform();
  lap->rightLine = right->transform();
  // The timer passes its time to this banner, so the link must be set before the display event is
  // sent.
  timer->displayLapTime = lap;

  timer->currentTime = 83.456f;
  Timer::OnDisplayLapTime();
  EXPECT_EQ(lap->timeText, "01:23:45");
  EXPECT_EQ(lap->Alpha(), 0);
  // The lines start at 220 to either side, whatever x they were given, and slide in to 20.
  EXPECT_FLOAT_EQ(left->transform()->localPosition().x, -220);
  EXPECT_FLOAT_EQ(left->transform()->localPosition().y, 3) << "lines keep their height";

  RunSeconds(1.2);
  EXPECT_FLOAT_EQ(lap->Alpha(), 1);
  EXPECT_FLOAT_EQ(left->transform()->localPosition().x, -20);
  EXPECT_FLOAT_EQ(right->transform()->localPosition().x, 20);

  RunSeconds(3.2);
  EXPECT_FLOAT_EQ(lap->Alpha(), 0);
  EXPECT_FLOAT_EQ(right->transform()->localPosition().x, 220);
}

}  // namespace
