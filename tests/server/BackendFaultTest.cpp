/*
 * Runs the game's backend client against a port nobody serves and against one that takes
 * connections without answering, and checks that the login then ends as completed but not
 * successful. The tests share the static state of BackendManager and BackendConfig, so what one
 * step changes there stays until it is put back. Each run picks the service first, then opens a
 * manager, starts the login and settles it.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "game/services/BackendConfig.h"
#include "game/services/protocol/BackendProtocol.h"
#include "tests/game/services/BackendFixture.h"
#include "tests/server/ServerProcess.h"

namespace vexo {
namespace {

using namespace vexo::testing;
using Clock = std::chrono::steady_clock;

// A port that accepts connections and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port makes bind choose a free one, which getsockname then reads back for url().
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The kernel completes handshakes for queued connections without accept, so a client connects
    // and then waits.
    listen(fd_, 8);
    socklen_t length = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() { HangUp(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Closes the port: the connections it never took are reset.
  void HangUp() {
    // The destructor calls this again after an explicit hang-up; the -1 keeps it from closing a
    // descriptor number reused since.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class BackendFaultTest : public BackendFixture {
 protected:
  void TearDown() override {
    // The timeout is static: without the reset, 300 ms or ten minutes would carry over into later
    // tests in the process.
    BackendFixture::TearDown();
    BackendConfig::requestTimeoutMs = 5000;
  }
};

TEST_F(BackendFaultTest, AServiceThatIsDownFailsTheLogin) {
  BackendManager::UseService("http://127.0.0.1:" + std::to_string(FreePort()), "/nonexistent");
  BackendManager* manager = OpenManager();
  LogIn(manager);
  EXPECT_TRUE(BackendManager::GetLoginCompleted());
  EXPECT_FALSE(BackendManager::GetLoginSuccessed());
  EXPECT_EQ(manager->GetUserName(), "TestPlayer");
  EXPECT_TRUE(manager->GetUserID().empty());

  BackendError error;
  manager->RequestLeaderboard("Stage1Leaderboard", [](const auto&) { ADD_FAILURE(); },
                              [&](const BackendError& e) { error = e; });
  Settle(manager);
  EXPECT_EQ(error.errorCode, backend::kNotAuthenticated) << "nothing is sent without a login";
}

TEST_F(BackendFaultTest, AnAnswerLaterThanTheTimeoutIsAFailureAndNoFrameWaits) {
  {
    // A service that takes the login and says nothing until the test hangs
    // up, under a timeout no run reaches: a frame that waited for the answer
    // would still be waiting, so a frame that returns did not wait.
    SilentListener silent;
    BackendConfig::requestTimeoutMs = 10 * 60 * 1000;
    BackendManager::UseService(silent.url(), "/nonexistent");
    BackendManager* manager = OpenManager();
    manager->DoAutoLogin();
    world.RunFrame(1.0 / 60);
    EXPECT_GT(manager->client()->pending(), 0) << "the frame went on";
    EXPECT_FALSE(BackendManager::GetLoginCompleted());
    // Resetting the connection makes the login fail now; otherwise Settle would face the
    // ten-minute timeout.
    silent.HangUp();
    Settle(manager);
    EXPECT_TRUE(BackendManager::GetLoginCompleted());
    EXPECT_FALSE(BackendManager::GetLoginSuccessed());
    DestroyImmediate(manager->gameObject());
    managers.clear();
    // The flag is static and already true here, so without this the check after the second login
    // would prove nothing.
    BackendManager::loginCompleted = false;
  }

  SilentListener silent;
  BackendConfig::requestTimeoutMs = 300;
  BackendManager::UseService(silent.url(), "/nonexistent");
  BackendManager* manager = OpenManager();

  const auto asked = Clock::now();
  manager->DoAutoLogin();
  Settle(manager);
  EXPECT_TRUE(BackendManager::GetLoginCompleted());
  EXPECT_FALSE(BackendManager::GetLoginSuccessed());
  // Ten times the 300 ms timeout leaves room for a slow machine, yet stays below the usual 5000
  // ms.
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(3));

  int code = 0;
  // Asks the client directly, because the manager's two login flags do not tell a timeout from
  // another failure.
  manager->client()->Login({std::string(32, 'c'), "VEXO", true, true}, {},
                           [&](const BackendError& e) { code = e.errorCode; });
  Settle(manager);
  EXPECT_EQ(code, backend::kTimeout);
}

}  // namespace
}  // namespace vexo
