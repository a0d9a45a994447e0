/*
 * Checks the pure text and number rules around leaderboards: building board names, turning packed
 * scores into times, and deciding which names and scores are acceptable. No service or world is
 * needed, since each case is a direct call with a fixed answer.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/services/BackendConfig.h"
#include "game/services/protocol/BackendRules.h"

namespace vexo {
namespace {

TEST(BackendConfigTest, LeaderboardNamesFollowTheStageNumber) {
  EXPECT_EQ(BackendConfig::GetLeaderBoardName(3), "Stage3Leaderboard");
  EXPECT_EQ(BackendConfig::GetLeaderBoardName(-1), "Stage-1Leaderboard");
  EXPECT_EQ(BackendConfig::GetLeaderBoardName(0), "Stage0Leaderboard");
}

TEST(BackendConfigTest, ScoreToRecordTime) {
  struct Case {
    int score;
    const char* text;
  };
  // The digits of a score read in pairs from the right as hundredths, seconds and minutes, with
  // the sign ignored: -12345 is 1 minute, 23 seconds and 45 hundredths. INT_MIN is included
  // because its magnitude, 2147483648, does not fit in an int.
  const Case cases[] = {
      {-12345, "01:23:45"}, {12345, "01:23:45"}, {0, "00:00:00"},
      {-5999, "00:59:99"},  {-1000000, "100:00:00"}, {INT_MIN, "214748:36:48"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackendConfig::ScoreToRecordTime(c.score), c.text) << c.score;
}

TEST(BackendRulesTest, StageBoardNames) {
  for (const char* good : {"Stage0Leaderboard", "Stage3Leaderboard", "Stage120Leaderboard"}) {
    EXPECT_TRUE(backend::IsStageStatisticName(good)) << good;
  }
  // Refused in turn: a sign, no number, a leading zero, wrong case, a trailing space, no suffix,
  // seven digits, and a plus sign.
  for (const char* bad : {"Stage-1Leaderboard", "StageLeaderboard", "Stage03Leaderboard", "stage3Leaderboard",
                          "Stage3Leaderboard ", "Stage3", "Stage1234567Leaderboard", "Stage+3Leaderboard"}) {
    EXPECT_FALSE(backend::IsStageStatisticName(bad)) << bad;
  }
  EXPECT_EQ(backend::StageOfStatisticName("Stage12Leaderboard"), 12);
}

// The pair of digits for seconds must stay below 60, so -5999 passes and -6000 does not.
TEST(BackendRulesTest, OnlyPackedLapTimesAreScores) {
  EXPECT_TRUE(backend::IsLapTimeScore(-12345));
  EXPECT_TRUE(backend::IsLapTimeScore(-1));
  EXPECT_TRUE(backend::IsLapTimeScore(-5999));
  EXPECT_FALSE(backend::IsLapTimeScore(0));
  EXPECT_FALSE(backend::IsLapTimeScore(12345)) << "positive";
  EXPECT_FALSE(backend::IsLapTimeScore(-6000)) << "60 seconds";
  EXPECT_FALSE(backend::IsLapTimeScore(-19999)) << "99 seconds";
  EXPECT_TRUE(backend::IsLapTimeScore(-2147480000)) << "214748 minutes";
}

TEST(BackendRulesTest, DisplayNamesArePlainTextOfBoundedLength) {
  // Quotes, markup and Korean letters are ordinary text here; control characters, malformed UTF-8
  // and more than 32 characters are not.
  for (const char* good : {"abc", "가나다", "'; DROP TABLE players;--", "\"}{<color=red>x</color>", "a b"}) {
    EXPECT_TRUE(backend::IsAcceptableDisplayName(good)) << good;
  }
  EXPECT_FALSE(backend::IsAcceptableDisplayName(""));
  EXPECT_FALSE(backend::IsAcceptableDisplayName("tab\there"));
  EXPECT_FALSE(backend::IsAcceptableDisplayName("\xC3\x28")) << "broken UTF-8";
  EXPECT_FALSE(backend::IsAcceptableDisplayName("\xC0\xAF")) << "overlong";
  EXPECT_TRUE(backend::IsAcceptableDisplayName(std::string(32, 'x')));
  EXPECT_FALSE(backend::IsAcceptableDisplayName(std::string(33, 'x')));
}

}  // namespace
}  // namespace vexo
