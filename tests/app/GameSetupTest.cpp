// The game's set-up provides every service that a module uses from a module
// above it, and refuses to start, naming the service, when one is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/GameSetup.h"

namespace vexo {
namespace {

// MissingServices must return an empty list for the full set, so in the next test the one pointer
// set to null is the only gap.
TEST(GameSetup, TheGameProvidesEveryService) {
  EXPECT_THAT(MissingServices(RealGameServices()), testing::IsEmpty());
}

TEST(GameSetup, StartUpWithAServiceRemovedFailsNamingIt) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*remove)(GameServices&);
  };
  const Case cases[] = {
      {"dialogs", [](GameServices& s) { s.race.dialogs = nullptr; }},
      {"texts", [](GameServices& s) { s.race.texts = nullptr; }},
      {"pause", [](GameServices& s) { s.race.pause = nullptr; }},
      {"effects", [](GameServices& s) { s.race.effects = nullptr; }},
      {"notices", [](GameServices& s) { s.notices = nullptr; }},
      {"adverts", [](GameServices& s) { s.stageScreens.adverts = nullptr; }},
      {"volume", [](GameServices& s) { s.stageScreens.volume = nullptr; }},
      {"scenes", [](GameServices& s) { s.menus.scenes = nullptr; }},
      {"sound", [](GameServices& s) { s.menus.sound = nullptr; }},
      {"backend", [](GameServices& s) { s.menus.backend = nullptr; }},
  };
  for (const Case& c : cases) {
    // Both values must give the same refusal, so asking for asset validation cannot skip the
    // service check.
    for (bool validateAssets : {false, true}) {
      AppConfig config;
      config.headless = true;
      config.validateAssets = validateAssets;
      Runner runner(config);
      // Built afresh on each pass, so a service removed by an earlier case is not still missing
      // here.
      GameServices services = RealGameServices();
      c.remove(services);
      // Capture starts after the Runner is built, so the message holds only what SetUpGame writes
      // to stderr.
      testing::internal::CaptureStderr();
      const int exitCode = SetUpGame(runner, services);
      const std::string message = testing::internal::GetCapturedStderr();
      EXPECT_EQ(exitCode, 1) << c.name;
      // The quotes pin the whole name: for "sound" the text must contain "no 'sound' service".
      EXPECT_THAT(message, testing::HasSubstr(std::string("no '") + c.name + "' service")) << message;
    }
  }
}

}  // namespace
}  // namespace vexo
