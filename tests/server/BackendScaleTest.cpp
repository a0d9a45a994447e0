#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "game/services/BackendTransport.h"
#include "game/services/protocol/BackendProtocol.h"
#include "tests/server/ServerProcess.h"

namespace vexo {
namespace {

using namespace vexo::testing;
using namespace vexo::backend;
using Clock = std::chrono::steady_clock;

// One device talking straight to a service.
struct Device {
  // Logs in at once and keeps the answer. If the reply can't be decoded, login stays
  // default-constructed, so a caller that depends on the ticket has to check it.
  Device(const std::string& url, const std::string& credential) : transport(MakeHttpTransport(url)) {
    TransportResult r = transport->Send({kLoginPath, Encode(LoginRequest{credential, "VEXO", true, true}), {}}, 5000);
    if (auto answer = Decode<LoginAnswer>(r.response.body)) login = *answer;
  }
  TransportResult Call(const std::string& path, const std::string& body) {
    return transport->Send({path, body, login.ticket}, 5000);
  }
  int Submit(const std::string& board, int value) {
    return Call(kStatisticsPath, Encode(StatisticsRequest{{{board, value}}})).response.status;
  }
  // A reply that can't be decoded gives an empty list, so check the size before indexing.
  std::vector<LeaderboardRow> Board(const std::string& board) {
    TransportResult r = Call(kLeaderboardPath, Encode(LeaderboardRequest{board, 0, 50}));
    return Decode<LeaderboardAnswer>(r.response.body).value_or(LeaderboardAnswer{}).leaderboard;
  }
  std::unique_ptr<BackendTransport> transport;
  LoginAnswer login;
};

TEST(BackendScaleTest, TwoProcessesOnOneRedisShowTheSameBoardAsOne) {
  TempDir dir("scale");
  RedisServer redis(dir.path());
  BackendServer a(dir.path(), {"--redis", redis.address()});
  BackendServer b(dir.path(), {"--redis", redis.address()});
  BackendServer alone(dir.path());  // one process, its own SQLite store

  // Each player logs in at one process and submits through both, interleaved.
  std::vector<Device> viaA, viaB, single;
  for (int i = 0; i < 6; ++i) {
    const std::string credential = "scale-device-credential-" + std::to_string(i);
    viaA.emplace_back(i % 2 ? a.url() : b.url(), credential);
    ASSERT_FALSE(viaA.back().login.ticket.empty());
    single.emplace_back(alone.url(), credential);
  }
  for (int i = 0; i < 6; ++i) {
    // The ticket from one process works at the other: both read the same store.
    viaB.emplace_back(i % 2 ? b.url() : a.url(), "");
    viaB.back().login = viaA[size_t(i)].login;
  }
  const int values[6][3] = {{-5000, -4000, -4500}, {-3000, -3500, -2500}, {-15000, -14000, -14500},
                            {-4100, -4100, -4200}, {-2600, -2700, -2650}, {-15900, -1100, -15800}};
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 6; ++i) {
      Device& device = (round + i) % 2 ? viaA[size_t(i)] : viaB[size_t(i)];
      TransportResult r = device.Call(kStatisticsPath, Encode(StatisticsRequest{{{"Stage5Leaderboard", values[i][round]}}}));
      ASSERT_EQ(r.response.status, 200) << r.response.body;
      ASSERT_EQ(single[size_t(i)].Submit("Stage5Leaderboard", values[i][round]), 200);
    }
  }
  auto fromA = viaA[0].Board("Stage5Leaderboard");
  auto fromB = viaB[1].Board("Stage5Leaderboard");
  auto fromOne = single[0].Board("Stage5Leaderboard");
  ASSERT_EQ(fromA.size(), 6u);
  std::vector<int> bestA, bestOne;
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(fromA[k].playerId, fromB[k].playerId);
    EXPECT_EQ(fromA[k].statValue, fromB[k].statValue);
    bestA.push_back(fromA[k].statValue);
    bestOne.push_back(fromOne[k].statValue);
  }
  EXPECT_EQ(bestA, (std::vector<int>{-1100, -2500, -2600, -4000, -4100, -14000}));
  EXPECT_EQ(bestA, bestOne);
}

TEST(BackendScaleTest, WithRedisStoppedUnderLoadErrorsComeFastAndServiceReturnsWithIt) {
  TempDir dir("redis-outage");
  RedisServer redis(dir.path(), /*persistent=*/true);
  BackendServer server(dir.path(), {"--redis", redis.address(), "--rate-limit", "0", "--quiet"});

  enum Phase { kUp, kDown, kBack, kDone };
  std::atomic<int> phase{kUp};
  struct Tally {
    int ok = 0, unavailable = 0, other = 0;
    double slowestMs = 0;
  };
  std::vector<Tally> tallies(8);
  std::vector<std::thread> clients;
  std::atomic<int> ready{0};
  // Each phase lasts until every client has had its answers in it, however
  // slow the machine: answers so far by phase over all clients, and the
  // clients that have had a success in each phase.
  std::atomic<int> answered[kDone]{}, clientsServed[kDone]{};
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&, t] {
      Device device(server.url(), "outage-device-credential-" + std::to_string(t));
      ++ready;
      std::map<int, Tally> byPhase;
      for (int i = 0; phase.load() != kDone; ++i) {
        const int now = phase.load();
        const auto start = Clock::now();
        const int status = i % 2 ? device.Submit("Stage1Leaderboard", -1000 - i % 5000)
                                 : int(device.Call(kLeaderboardPath, Encode(LeaderboardRequest{"Stage1Leaderboard", 0, 50}))
                                           .response.status);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (phase.load() != now) continue;  // straddled a change: counts nowhere
        Tally& tally = byPhase[now];
        (status == 200 ? tally.ok : status == 503 ? tally.unavailable : tally.other)++;
        tally.slowestMs = std::max(tally.slowestMs, ms);
        if (now < kDone) {
          ++answered[now];
          if (status == 200 && tally.ok == 1) ++clientsServed[now];
        }
      }
      tallies[size_t(t)] = byPhase[kDown];
      const Tally up = byPhase[kUp], back = byPhase[kBack];
      EXPECT_GT(up.ok, 0);
      EXPECT_EQ(up.unavailable + up.other, 0);
      EXPECT_GT(back.ok, 0) << "requests succeed again once Redis is back";
      EXPECT_EQ(back.other, 0);
    });
  }
  // Waits until `enough` (a minute at most, which only a hung service needs).
  auto until = [](const std::function<bool()>& enough) {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (!enough() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  while (ready.load() < 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  until([&] { return clientsServed[kUp].load() == 8; });
  phase = kDone + 1;  // stopping: not counted
  redis.Stop();       // by its PID
  phase = kDown;
  until([&] { return answered[kDown].load() >= 8 * 8; });
  phase = kDone + 2;  // restarting: not counted
  redis.Restart();
  phase = kBack;
  until([&] { return clientsServed[kBack].load() == 8; });
  phase = kDone;
  for (auto& c : clients) c.join();

  int unavailable = 0, other = 0, ok = 0;
  double slowest = 0;
  for (const Tally& t : tallies) {
    unavailable += t.unavailable;
    other += t.other;
    ok += t.ok;
    slowest = std::max(slowest, t.slowestMs);
  }
  EXPECT_GT(unavailable, 8) << "the outage is answered, not hung";
  EXPECT_EQ(ok + other, 0) << "nothing but 503 while the store is gone";
  EXPECT_LT(slowest, 1000) << "errors come fast";
  EXPECT_TRUE(server.process().running());
}

// A Redis that hangs (SIGSTOP: connections stay open, nothing answers) costs
// no thread: requests are answered 503 at once, many a second, and the
// service takes requests again by itself when Redis goes on.
TEST(BackendScaleTest, AStalledRedisIsAnswered503AtOnceUnderLoadAndTheServiceRecovers) {
  TempDir dir("redis-stall");
  RedisServer redis(dir.path());
  BackendServer server(dir.path(), {"--redis", redis.address(), "--rate-limit", "0", "--quiet"});

  enum Phase { kUp, kStalled, kBack, kDone, kChanging };
  std::atomic<int> phase{kUp};
  struct Tally {
    int ok = 0, unavailable = 0, other = 0;
    std::vector<double> ms;
  };
  constexpr int kClients = 8;
  std::vector<std::map<int, Tally>> tallies(kClients);
  std::vector<std::thread> clients;
  std::atomic<int> ready{0};
  for (int t = 0; t < kClients; ++t) {
    clients.emplace_back([&, t] {
      Device device(server.url(), "stall-device-credential-" + std::to_string(t));
      ++ready;
      for (int i = 0; phase.load() != kDone; ++i) {
        const int now = phase.load();
        const auto start = Clock::now();
        const int status = i % 2 ? device.Submit("Stage1Leaderboard", -1000 - i % 5000)
                                 : int(device.Call(kLeaderboardPath, Encode(LeaderboardRequest{"Stage1Leaderboard", 0, 50}))
                                           .response.status);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (phase.load() != now || now == kChanging) continue;  // straddled a change: counts nowhere
        Tally& tally = tallies[size_t(t)][now];
        (status == 200 ? tally.ok : status == 503 ? tally.unavailable : tally.other)++;
        tally.ms.push_back(ms);
      }
    });
  }
  while (ready.load() < kClients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  phase = kChanging;
  ASSERT_EQ(kill(redis.pid(), SIGSTOP), 0);
  phase = kStalled;
  const auto stalledAt = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  phase = kChanging;
  const double stalledSeconds = std::chrono::duration<double>(Clock::now() - stalledAt).count();
  kill(redis.pid(), SIGCONT);
  phase = kBack;
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  phase = kDone;
  for (auto& c : clients) c.join();

  std::map<int, Tally> all;
  for (auto& mine : tallies) {
    for (auto& [p, t] : mine) {
      all[p].ok += t.ok;
      all[p].unavailable += t.unavailable;
      all[p].other += t.other;
      all[p].ms.insert(all[p].ms.end(), t.ms.begin(), t.ms.end());
    }
  }
  EXPECT_GT(all[kUp].ok, 0);
  EXPECT_EQ(all[kUp].unavailable + all[kUp].other, 0);
  const Tally& stalled = all[kStalled];
  EXPECT_EQ(stalled.ok + stalled.other, 0) << "nothing but 503 while Redis hangs";
  EXPECT_GT(stalled.unavailable / stalledSeconds, 200.0) << "the service keeps answering";
  const double slowest = stalled.ms.empty() ? 0 : *std::max_element(stalled.ms.begin(), stalled.ms.end());
  EXPECT_LT(slowest, 500) << "each 503 comes at once (the bench measures the exact figure)";
  EXPECT_GT(all[kBack].ok, 0) << "requests succeed again once Redis goes on";
  EXPECT_EQ(all[kBack].other, 0);
  EXPECT_TRUE(server.process().running());
}

// SIGTERM while requests and writes are under way ends the service cleanly
// on either store: what was asked is answered or the connection closes.
TEST(BackendScaleTest, StoppedUnderLoadTheServiceEndsCleanly) {
  for (const bool withRedis : {false, true}) {
    TempDir dir("stop-under-load");
    std::optional<RedisServer> redis;
    std::vector<std::string> flags{"--rate-limit", "0", "--quiet"};
    if (withRedis) {
      redis.emplace(dir.path());
      flags.insert(flags.end(), {"--redis", redis->address()});
    }
    BackendServer server(dir.path(), flags);
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 6; ++t) {
      clients.emplace_back([&, t] {
        Device device(server.url(), "stopping-device-credential-" + std::to_string(t));
        for (int i = 0; !stop.load(); ++i) answered += device.Submit("Stage2Leaderboard", -2000 - i % 3000) == 200;
      });
    }
    while (answered.load() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.process().Stop(SIGTERM), 0) << (withRedis ? "redis" : "sqlite") << ": " << ReadFile(server.logFile());
    stop = true;
    for (auto& c : clients) c.join();
  }
}

TEST(BackendScaleTest, ConnectionsPastTheCapAndSlowHeadersAreClosed) {
  TempDir dir("limits");
  // The header time limit is long beside what must happen before it ends
  // (two connections, then a third one refused), however slow the machine.
  const int headerMs = 3000;
  BackendServer server(dir.path(), {"--max-connections", "2", "--header-timeout-ms", std::to_string(headerMs),
                                    "--refusal-log-seconds", "0.2"});
  const std::string ping = HttpPost(kLoginPath, "{}");
  const auto opened = Clock::now();
  int idle1 = ConnectLocal(server.port());
  int idle2 = ConnectLocal(server.port());
  ASSERT_GE(idle1, 0);
  ASSERT_GE(idle2, 0);
  (void)!write(idle1, "POST /v1/login HTTP/1.1\r\nHost:", 30);  // a header that never ends
  // The server takes connections in the order they came: the third is over the cap.
  EXPECT_EQ(RawExchange(server.port(), ping, std::chrono::milliseconds(1000)).status, 0) << "over the cap";
  EXPECT_LT(Clock::now() - opened, std::chrono::milliseconds(headerMs)) << "tried before the slow ones ended";

  // The slow ones time out, and room is made.
  timeval patience{60, 0};  // far past the header time limit
  char byte;
  for (int idle : {idle1, idle2}) {
    setsockopt(idle, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    EXPECT_EQ(read(idle, &byte, 1), 0) << "closed by the server";
  }
  // A session counts until it is torn down, a moment after its socket closed.
  int status = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(10); status == 0 && Clock::now() < until;) {
    status = RawExchange(server.port(), ping).status;
  }
  EXPECT_EQ(status, 400) << "served again";
  close(idle1);
  close(idle2);
  EXPECT_FALSE(WaitForLine(server.logFile(), "\"connection-cap\"").empty());
}

// A connected socket to 127.0.0.1:port from another loopback address (-1 on failure).
int ConnectFrom(const char* source, int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(std::uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One client holding hundreds of half-open connections, reopening each one
// the server times out, takes its own share only: another client is served
// throughout, and the refusals are counted in a few log lines, not one each.
TEST(BackendScaleTest, AHalfOpenFloodFromOneAddressLeavesOthersServed) {
  TempDir dir("flood");
  BackendServer server(dir.path(), {"--max-connections", "256", "--header-timeout-ms", "300", "--rate-limit", "0",
                                    "--refusal-log-seconds", "1", "--quiet"});
  std::atomic<bool> stop{false};
  std::atomic<long> attempts{0};
  std::thread flood([&] {
    std::vector<int> open;
    while (!stop.load()) {
      // Reopen what the server closed, up to 400.
      std::erase_if(open, [](int fd) {
        char byte;
        const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          close(fd);
          return true;
        }
        return false;
      });
      while (open.size() < 400 && !stop.load()) {
        const int fd = ConnectFrom("127.0.0.2", server.port());
        if (fd < 0) break;
        ++attempts;
        (void)!write(fd, "POST /v1/login HTTP/1.1\r\nHost:", 30);  // a header that never ends
        open.push_back(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int fd : open) close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Device device(server.url(), "flood-bystander-credential");
  ASSERT_FALSE(device.login.ticket.empty()) << ReadFile(server.logFile());
  int served = 0;
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  while (Clock::now() < end) {
    const TransportResult r = device.Call(kLeaderboardPath, Encode(LeaderboardRequest{"Stage1Leaderboard", 0, 50}));
    EXPECT_EQ(r.response.status, 200) << r.error;
    served += r.response.status == 200;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  flood.join();
  EXPECT_GT(served, 20);
  EXPECT_GT(attempts.load(), 400) << "the flood reopened what timed out";

  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the last count is written
  std::istringstream lines(ReadFile(server.logFile()));
  int refusalLines = 0;
  long refused = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"address-connection-cap\"") == std::string::npos) continue;
    ++refusalLines;
    const auto at = line.find("\"message\":\"");
    refused += std::stol(line.substr(at + 11));
  }
  EXPECT_GT(refused, 0);
  EXPECT_LE(refusalLines, 5) << "about one line a second";
  EXPECT_TRUE(server.process().running());
}

}  // namespace
}  // namespace vexo
