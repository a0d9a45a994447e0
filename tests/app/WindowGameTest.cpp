// The window test kit itself: whatever way a test leaves, its game and
// everything the game started are gone, so a failing run leaves nothing
// running on the machine.
#include "WindowGame.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

TEST(WindowGameKit, EveryWayOutOfATestEndsTheGame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-window-kit-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // One way of leaving a test. `leave` is a function of its own because a failed ASSERT only
  // returns from the function it stands in.
  struct Road {
    const char* name;
    std::function<void(WindowGame&)> leave;
    const char* failure;  // what the kit reports, "" when nothing fails
  };
  const Road roads[] = {
      {"a step that times out ends the test at its ASSERT",
       [](WindowGame& game) {
         ASSERT_TRUE(game.WaitFor("a state that never comes", [](const nlohmann::json&) { return false; }, 1));
       },
       "no a state that never comes within 1 s"},
      {"an exception unwinds the test", [](WindowGame&) { throw std::runtime_error("a step threw"); }, ""},
      {"the game is killed from outside", [](WindowGame& game) {
         // SIGKILL is signal 9, and 128 + 9 gives the 137 expected below. The 30 s are not waited
         // out, as WaitFor notices that the process has ended.
         kill(game.pid(), SIGKILL);
         ASSERT_TRUE(game.WaitFor("a state that never comes", [](const nlohmann::json&) { return false; }, 30));
       },
       "the game ended (status 137)"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // Kept outside the block because the game object is gone by the time the group is checked.
    pid_t group = -1;
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // The game is destroyed while the exception unwinds, before the handler is entered, so this
      // road tests the destructor too and the loop can go on.
      try {
        // The index of the road, 0 to 2, gives each game a folder of its own.
        WindowGame game(dir / std::to_string(&road - roads));
        if (game.Start({"--lang", "en"})) {
          group = game.pid();
          road.leave(game);
        }
      } catch (const std::runtime_error&) {
      }
    }
    // Failures caught inside the block do not fail this test by themselves; they are joined here
    // and compared with what the road should report.
    std::string reported;
    for (int i = 0; i < failures.size(); ++i) reported += std::string(failures.GetTestPartResult(i).message()) + "\n";
    ASSERT_GT(group, 0) << "the game started\n" << reported;
    if (*road.failure) {
      EXPECT_NE(reported.find(road.failure), std::string::npos) << reported;
    } else {
      EXPECT_EQ(reported, "");
    }
    // Signal 0 sends nothing and only asks whether the group has a process. errno is cleared first
    // so that ESRCH, no such process, can only come from this call.
    errno = 0;
    EXPECT_EQ(kill(-group, 0), -1) << "a process of the game's group is still running";
    EXPECT_EQ(errno, ESRCH);
  }
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
