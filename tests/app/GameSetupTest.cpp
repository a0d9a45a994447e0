// The game's set-up provides every service the car and the course use, and
// refuses to start, naming the service, when one is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/GameSetup.h"
#include "game/race/RaceServices.h"

namespace vexo {
namespace {

TEST(GameSetup, TheGameProvidesEveryRaceService) {
  EXPECT_THAT(RaceServices::Missing(GameRaceServices()), testing::IsEmpty());
}

TEST(GameSetup, StartUpWithAServiceRemovedFailsNamingIt) {
  struct Case {
    const char* name;
    void (*remove)(RaceServices::Set&);
  };
  const Case cases[] = {
      {"dialogs", [](RaceServices::Set& s) { s.dialogs = nullptr; }},
      {"texts", [](RaceServices::Set& s) { s.texts = nullptr; }},
      {"pause", [](RaceServices::Set& s) { s.pause = nullptr; }},
      {"effects", [](RaceServices::Set& s) { s.effects = nullptr; }},
  };
  for (const Case& c : cases) {
    for (bool validateAssets : {false, true}) {
      AppConfig config;
      config.headless = true;
      config.validateAssets = validateAssets;
      Runner runner(config);
      RaceServices::Set services = GameRaceServices();
      c.remove(services);
      testing::internal::CaptureStderr();
      const int exitCode = SetUpGame(runner, services);
      const std::string message = testing::internal::GetCapturedStderr();
      EXPECT_EQ(exitCode, 1) << c.name;
      EXPECT_THAT(message, testing::HasSubstr(std::string("no '") + c.name + "' service")) << message;
    }
  }
}

}  // namespace
}  // namespace vexo
