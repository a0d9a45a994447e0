// vexo-backend: the leaderboard service. See README, "The leaderboard service".
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "game/services/protocol/LeaderboardService.h"
#include "game/services/protocol/SqliteLeaderboardStore.h"
#include "game/services/protocol/StageBoards.h"
#include "server/AsyncRedisStore.h"
#include "server/AsyncSqliteStore.h"
#include "server/HttpServer.h"
#include "server/ServerLog.h"
#include "server/WebBoard.h"

namespace {
// The game's own stage catalogue: $VEXO_ASSETS, else ./assets, else the source tree's.
std::string DefaultCatalogue() {
  namespace fs = std::filesystem;
  // The first hit wins. A set VEXO_ASSETS is taken without looking whether the catalogue exists
  // there, so a wrong value shows up later, when the file is read, rather than falling through to
  // the other two places. With VEXO_ASSETS=/opt/vexo the result is /opt/vexo/data/level_list.json.
  const fs::path inData = fs::path("data") / "level_list.json";
  if (const char* assets = std::getenv("VEXO_ASSETS")) return (fs::path(assets) / inData).string();
  // With an error code passed in, a failed lookup makes is_regular_file return false instead of
  // throwing, and the source tree's path is used.
  std::error_code ec;
  if (fs::is_regular_file(fs::path("assets") / inData, ec)) return (fs::path("assets") / inData).string();
  return (fs::path(VEXO_DEFAULT_ASSETS) / inData).string();
}
}  // namespace

// Runs in three steps: options are bound to variables and parsed, the values are converted into
// the option structs, then store, service, pages and server are built in that order and run. Exits
// with 0 after a normal stop, 1 when the try block catches an exception, 2 when the log file
// cannot be opened, and with CLI11's own code when the command line is refused.
int main(int argc, char** argv) {
  using namespace vexo::backend;
  HttpServerOptions http;
  ServiceOptions service;
  std::string redis;
  std::string db = "vexo-backend.db";
  std::string logFile;
  std::string catalogue = DefaultCatalogue();
  double ticketSeconds = 24 * 3600;
  bool quiet = false;
  // Never reaches the server: --port is required and its range check starts at 0.
  int port = -1;

  CLI::App app{"vexo-backend - the Vexo leaderboard service"};
  app.add_option("--port", port, "TCP port to listen on (0: any free port, logged at start)")
      ->required()
      ->check(CLI::Range(0, 65535));
  app.add_option("--address", http.address, "address to listen on")->capture_default_str();
  app.add_option("--redis", redis, "HOST:PORT of a Redis server to keep the boards in (else SQLite)");
  app.add_option("--db", db, "SQLite file of the boards (without --redis)")->capture_default_str();
  app.add_option("--threads", http.threads, "event loops, one thread each (0: one per core)")
      ->check(CLI::Range(0, 256))
      ->capture_default_str();
  int stallMs = 50;
  app.add_option("--redis-stall-ms", stallMs, "a Redis command unanswered this long counts Redis as away (503)")
      ->check(CLI::Range(1, 60000))
      ->capture_default_str();
  app.add_option("--max-connections", http.maxConnections, "open connections at most")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  // The timeouts are parsed as plain integers and turned back into durations after parsing.
  // Starting from the structs' own values keeps those defaults when an option is not given, and
  // shows them in the help.
  int headerMs = int(http.headerTimeout.count()), bodyMs = int(http.bodyTimeout.count()),
      idleMs = int(http.idleTimeout.count());
  app.add_option("--header-timeout-ms", headerMs, "time for a new connection's first header")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--body-timeout-ms", bodyMs, "time from a header to the end of its body")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--idle-timeout-ms", idleMs, "time a kept-alive connection may wait for its next request")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--ticket-seconds", ticketSeconds, "lifetime of a session ticket")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  // Defaults have to be assigned before add_option, because capture_default_str copies the
  // variable's value into the help text at that moment.
  service.ratePerSecond = 20;
  service.rateBurst = 40;
  app.add_option("--rate-limit", service.ratePerSecond, "requests per second per ticket (0: no limit)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--rate-burst", service.rateBurst, "requests per ticket allowed at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  service.loginsPerAddress = {10, 60};
  service.loginsPerCredential = {0.2, 10};
  service.accountsPerAddress = {1.0 / 60, 20};
  // Adds a pair of options per limit: "address-login" gives --address-login-rate and
  // --address-login-burst. The limit is taken by reference because CLI11 keeps a reference to the
  // bound variable and writes to it during parsing, so it must be a field of `service` that
  // outlives this call, not a copy. A rate may be 0, a burst may not.
  const auto limitOptions = [&](const std::string& name, RateLimit& limit, const std::string& what) {
    app.add_option("--" + name + "-rate", limit.perSecond, what + " per second (0: no limit)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--" + name + "-burst", limit.burst, what + " allowed at once")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
  };
  limitOptions("address-login", service.loginsPerAddress, "logins from one address");
  limitOptions("credential-login", service.loginsPerCredential, "logins with one device credential");
  limitOptions("address-account", service.accountsPerAddress, "new accounts from one address");
  app.add_option("--max-connections-per-address", http.maxConnectionsPerAddress, "open connections of one address at most")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  double refusalLogSeconds = double(http.refusalLogInterval.count()) / 1000;
  app.add_option("--refusal-log-seconds", refusalLogSeconds, "refused connections are logged as one count this often")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  double sweepSeconds = double(http.sweepInterval.count()) / 1000;
  app.add_option("--sweep-seconds", sweepSeconds, "how often expired tickets are dropped")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--title-id", service.titleId, "the title id logins must name")->capture_default_str();
  app.add_option("--catalogue", catalogue, "the game's stage catalogue: its stages are the boards")
      ->capture_default_str();
  app.add_option("--log", logFile, "append the log here instead of standard error");
  app.add_flag("--quiet", quiet, "no line per request");
  // Returns from main on a bad command line and also on --help. The bound variables hold the
  // user's values only from here on, so every conversion comes after it, and so does opening the
  // log file.
  CLI11_PARSE(app, argc, argv);
  // Seconds may be fractional; the cast drops what is left below a millisecond. The default of 24
  // * 3600 seconds becomes 86400000 ms.
  service.ticketLifetimeMs = std::int64_t(ticketSeconds * 1000);
  // The range check on --port makes this narrowing lossless.
  http.port = std::uint16_t(port);
  http.sweepInterval = std::chrono::milliseconds(std::int64_t(sweepSeconds * 1000));
  http.refusalLogInterval = std::chrono::milliseconds(std::int64_t(refusalLogSeconds * 1000));
  http.headerTimeout = std::chrono::milliseconds(headerMs);
  http.bodyTimeout = std::chrono::milliseconds(bodyMs);
  http.idleTimeout = std::chrono::milliseconds(idleMs);

  std::FILE* out = stderr;
  if (!logFile.empty()) {
    out = std::fopen(logFile.c_str(), "a");
    if (!out) {
      std::cerr << "vexo-backend: cannot open the log file " << logFile << "\n";
      return 2;
    }
  }
  // Declared outside the try block so that the catch handler can still write to it.
  ServerLog log(out, !quiet);
  try {
    // Must be filled in before either LeaderboardService below is constructed from `service`. An
    // exception thrown while reading the catalogue ends in the handler below, with exit code 1.
    service.boards = std::make_shared<const StageBoards>(StageBoards::FromCatalogue(catalogue));
    // Redis on the event loops (each loop its own connection); SQLite read in
    // place and written by one thread in group commits.
    std::unique_ptr<AsyncRedisStore> redisStore;
    // Either redisStore is set or both SQLite pointers are, never a mix. The order of declaration
    // matters: locals are destroyed in reverse, so the service goes before the store it was given,
    // and the AsyncSqliteStore before the SqliteLeaderboardStore it was built on.
    std::unique_ptr<SqliteLeaderboardStore> sqliteStore;
    std::unique_ptr<AsyncSqliteStore> sqliteOnLoops;
    std::unique_ptr<LeaderboardService> leaderboards;
    if (!redis.empty()) {
      AsyncRedisOptions redisOptions;
      redisOptions.stall = std::chrono::milliseconds(stallMs);
      redisStore = std::make_unique<AsyncRedisStore>(redis, redisOptions);
      leaderboards = std::make_unique<LeaderboardService>(static_cast<AsyncLeaderboardStore&>(*redisStore), service);
    } else {
      sqliteStore = std::make_unique<SqliteLeaderboardStore>(db);
      sqliteOnLoops = std::make_unique<AsyncSqliteStore>(*sqliteStore);
      leaderboards = std::make_unique<LeaderboardService>(static_cast<AsyncLeaderboardStore&>(*sqliteOnLoops), service);
    }
    // The web pages read the same store; the catalogue sits in <assets>/data/.
    AsyncLeaderboardStore& store = redisStore ? static_cast<AsyncLeaderboardStore&>(*redisStore)
                                              : static_cast<AsyncLeaderboardStore&>(*sqliteOnLoops);
    // Going up twice strips the file name and the data folder: assets/data/level_list.json gives
    // assets. A --catalogue outside such a layout therefore also moves where the minimaps are
    // looked for. WebBoard keeps a reference to the store, which is declared earlier and so
    // outlives it.
    const WebBoard web(catalogue, std::filesystem::path(catalogue).parent_path().parent_path(), store);
    HttpServer server(*leaderboards, log, http);
    server.ServeBoards(web);
    // Only the store in use is attached; the other pointer is null. Pages and store are both
    // handed over before Listen opens the port.
    if (redisStore) server.Attach(*redisStore);
    if (sqliteOnLoops) server.Attach(*sqliteOnLoops);
    // The port really bound, which differs from http.port when --port 0 asked for any free one;
    // the log line is where the user learns it.
    const int bound = server.Listen();
    log.Listening(http.address, bound, redis.empty() ? "sqlite" : "redis");
    server.Run(true);
    // Reached only when Run returns without throwing, so this note tells a normal stop from a
    // fatal one in the log.
    log.Note("info", "stopped", "clean shutdown");
  } catch (const std::exception& e) {
    log.Note("error", "fatal", e.what());
    return 1;
  }
  // Closes only a file opened above; stderr belongs to the process. The server and the stores are
  // already destroyed here, as they lived inside the try block.
  if (out != stderr) std::fclose(out);
  return 0;
}
