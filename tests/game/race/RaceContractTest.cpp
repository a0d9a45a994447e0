/*
 * Checks how the race services behave with nothing installed and with fakes installed, and which
 * fields a race summary writes. The first test clears the services by hand, while the second
 * relies on a fake object that installs itself for its own scope. The summary test passes one
 * report through three writes, so each expectation builds on the step before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/race/RaceServices.h"
#include "game/race/RaceSummary.h"
#include "tests/game/race/FakeRaceServices.h"

namespace vexo {
namespace {

TEST(RaceServices, AServiceNobodyInstalledIsAnErrorNamingIt) {
  RaceServices::Install({});
  EXPECT_EQ(RaceServices::Missing({}), (std::vector<std::string>{"dialogs", "texts", "pause", "effects"}));
  struct Case {
    const char* name;
    void (*use)();
  };
  const Case cases[] = {
      {"dialogs", [] { RaceServices::Dialogs().HidePopup(); }},
      {"texts", [] { RaceServices::Texts().GetDynamicText("key"); }},
      {"pause", [] { RaceServices::Pause().RaisePause(); }},
      {"effects", [] { RaceServices::Effects().PlayEffect(nullptr, 1); }},
  };
  for (const Case& c : cases) {
    try {
      c.use();
      ADD_FAILURE() << c.name << " did nothing instead of failing";
    } catch (const std::logic_error& e) {
      // The name is looked for inside its quotes, so an error that merely contains the word
      // elsewhere does not count.
      EXPECT_THAT(e.what(), testing::HasSubstr(std::string("'") + c.name + "'"));
    }
  }
}

TEST(RaceServices, InstalledServicesAreTheOnesUsed) {
  test::FakeRaceServices fakes;
  int pauses = 0;
  fakes.raisePause = [&] { ++pauses; };
  fakes.dynamicText = [](const std::string& key) { return "<" + key + ">"; };
  EXPECT_THAT(RaceServices::Missing(RaceServices::Installed()), testing::IsEmpty());
  RaceServices::Pause().RaisePause();
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(RaceServices::Texts().GetDynamicText("a"), "<a>");
}

TEST(RaceSummary, WritesOnlyWhatTheRaceRecorded) {
  RaceSummary summary;
  nlohmann::json report = nlohmann::json::object();
  summary.WriteSummary(report);
  EXPECT_EQ(report, nlohmann::json::object()) << "no race, no race fields";

  summary.RecordExplosions(2);
  summary.WriteSummary(report);
  EXPECT_EQ(report, (nlohmann::json{{"explosions", 2}}));

  // The explosion count of 0 replaces the earlier 2 and is still written: a recorded zero differs
  // from nothing recorded, which leaves the field out.
  summary.RecordFinish({4.5f, 1, 560}, 0);
  summary.WriteSummary(report);
  EXPECT_EQ(report, (nlohmann::json{{"finished", true}, {"lapTime", 4.5f}, {"crown", 1}, {"gemsEarned", 560},
                                    {"explosions", 0}}));
}

}  // namespace
}  // namespace vexo
