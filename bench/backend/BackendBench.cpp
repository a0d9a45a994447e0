// bench_backend [--json FILE] [--seconds S] [--clients N]: one vexo-backend on
// 127.0.0.1, first on SQLite and then on Redis, under N concurrent clients
// (default 64, each with its own account and kept-alive connection) for S
// seconds (default 10): 70 % score submissions, 30 % top-50 queries.
// Reports requests per second, p50 and p99 latency per store, and the errors.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/services/BackendTransport.h"
#include "game/services/protocol/BackendProtocol.h"
#include "tests/server/ServerProcess.h"

namespace {

using namespace vexo;
using namespace vexo::backend;
using Clock = std::chrono::steady_clock;

struct Figures {
  double rps = 0, p50 = 0, p99 = 0;
  long errors = 0;
};

// Starts one thread per client, holds them until all have tried to log in, lets them send for the
// given time and merges their samples after the join. A thread writes only to its own slot of
// latencies and errors, so these need no lock, and they are read only once the threads have ended.
Figures Load(const std::string& url, const std::string& tag, int clients, double seconds) {
  std::atomic<bool> go{false}, stop{false};
  std::atomic<int> ready{0};
  std::vector<std::vector<double>> latencies{static_cast<size_t>(clients)};
  std::vector<long> errors(static_cast<size_t>(clients), 0L);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      auto transport = MakeHttpTransport(url);
      const std::string credential = "bench-" + tag + "-device-credential-" + std::to_string(c);
      TransportResult login = transport->Send({kLoginPath, Encode(LoginRequest{credential, "VEXO", true, true}), {}}, 5000);
      // An answer that cannot be decoded becomes an empty LoginAnswer, so it ends in the same
      // empty-ticket test as a refused login.
      const std::string ticket = Decode<LoginAnswer>(login.response.body).value_or(LoginAnswer{}).ticket;
      if (ticket.empty()) {
        ++errors[size_t(c)];
        std::fprintf(stderr, "bench_backend: %s: login failed: %d %s\n", tag.c_str(), login.response.status,
                     login.error.c_str());
      }
      // The seed depends only on the client's number, so client c draws the same sequence of
      // requests against both stores and in every run of the program.
      std::mt19937 random(std::uint32_t(c + 1));
      // Counted after a failed login too: the main thread waits for ready to reach clients and
      // would otherwise wait forever. Logins happen before this point and so stay out of the
      // measured time.
      ++ready;
      while (!go.load()) std::this_thread::yield();
      auto& mine = latencies[size_t(c)];
      // Room for 100000 samples up front, so that the vector does not have to grow and copy itself
      // between requests until then.
      mine.reserve(100000);
      while (!stop.load()) {
        const int stage = int(random() % 10);
        const std::string board = "Stage" + std::to_string(stage) + "Leaderboard";
        WireRequest request;
        request.ticket = ticket;
        // Draws 0 to 6 submit a score and 7 to 9 query, which gives the 70 to 30 split. The value
        // packs minutes, seconds and hundredths into decimal digits and is negated: draws of 1, 23
        // and 44 give -(10000 + 2300 + 45) = -12345. It is never 0, as the hundredths run from 1
        // to 99.
        if (random() % 10 < 7) {
          // mm:ss:cc with ss < 60: a lap time the service accepts.
          const int value = -int((random() % 3) * 10000 + (random() % 60) * 100 + random() % 99 + 1);
          request.path = kStatisticsPath;
          request.body = Encode(StatisticsRequest{{{board, value}}});
        } else {
          request.path = kLeaderboardPath;
          request.body = Encode(LeaderboardRequest{board, 0, kMaxLeaderboardRows});
        }
        // The request is already built and encoded here, so the sample covers only the Send call.
        const auto start = Clock::now();
        TransportResult result = transport->Send(request, 5000);
        // Failed requests leave a sample too, so the rate and the percentiles have to be read
        // together with the error count.
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A request fails either in the transport, with a nonzero errorCode, or by an answer with
        // a status other than 200.
        if (result.errorCode != 0 || result.response.status != 200) {
          // The count goes up on every failure, but the message is printed only while the old
          // count is below 3, so a client that keeps failing does not flood the output. A failed
          // login has already used up one of the three.
          if (errors[size_t(c)]++ < 3) {
            std::fprintf(stderr, "bench_backend: %s: %d %s %s\n", tag.c_str(), result.response.status,
                         result.error.c_str(), result.response.body.c_str());
          }
        }
      }
    });
  }
  while (ready.load() < clients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto start = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  // Taken after the join because requests under way when stop was set still finish and are
  // counted. Dividing by the bare seconds value would make the rate too high.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  Figures f;
  for (int c = 0; c < clients; ++c) {
    all.insert(all.end(), latencies[size_t(c)].begin(), latencies[size_t(c)].end());
    f.errors += errors[size_t(c)];
  }
  std::sort(all.begin(), all.end());
  f.rps = double(all.size()) / elapsed;
  if (!all.empty()) {
    f.p50 = all[all.size() / 2];
    // With 250 samples p50 is element 125 and p99 is element 247, from 247.5 cut down. The min
    // keeps the index inside the list.
    f.p99 = all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  double seconds = 10;
  int clients = 64;
  // Stops one short of the end because a flag's value is read from i + 1; a flag in last place has
  // no value and is ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") jsonPath = argv[i + 1];
    if (arg == "--seconds") seconds = std::stod(argv[i + 1]);
    if (arg == "--clients") clients = std::stoi(argv[i + 1]);
  }
  vexo::testing::TempDir dir("bench-backend");
  // Every client has its own ticket; the per-ticket limit would only measure itself.
  const std::vector<std::string> flags{"--quiet", "--rate-limit", "0", "--max-connections", "4096"};
  Figures sqlite, redis;
  {
    // The block ends this server's life before the Redis run begins, so the two stores are not
    // measured side by side.
    vexo::testing::BackendServer server(dir.path(), flags);
    sqlite = Load(server.url(), "sqlite", clients, seconds);
  }
  {
    // Declared before the server that uses it: locals are destroyed in reverse order, so the
    // server goes first and does not lose its store while it is still there.
    vexo::testing::RedisServer store(dir.path());
    auto withRedis = flags;
    withRedis.insert(withRedis.end(), {"--redis", store.address()});
    vexo::testing::BackendServer server(dir.path(), withRedis);
    redis = Load(server.url(), "redis", clients, seconds);
  }
  char json[512];
  std::snprintf(json, sizeof json,
                "{\"backend_rps_sqlite\": %.1f, \"backend_p50_ms_sqlite\": %.3f, \"backend_p99_ms_sqlite\": %.3f, "
                "\"backend_rps_redis\": %.1f, \"backend_p50_ms_redis\": %.3f, \"backend_p99_ms_redis\": %.3f, "
                "\"backend_errors\": %ld}",
                sqlite.rps, sqlite.p50, sqlite.p99, redis.rps, redis.p50, redis.p99, sqlite.errors + redis.errors);
  std::printf("%s\n", json);
  if (!jsonPath.empty()) std::ofstream(jsonPath) << json << "\n";
  return 0;
}
