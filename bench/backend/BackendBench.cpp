// bench_backend [--json FILE] [--seconds S] [--connections N] [--cores A,B]:
// vexo-backend on 127.0.0.1, on SQLite and then on Redis, against nginx
// serving a small static file, all three pinned in turn to the same two
// cores (taskset); wrk drives each from the other cores with N kept-alive
// connections (default 256) for S seconds (default 10). The service's mix:
// 70 % score submissions, 30 % top-50 reads, spread over 256 accounts and
// every catalogue board. Last, Redis is stopped (SIGSTOP) under the same
// load: every answer is then a 503, and how fast they come is the figure.
//
//   backend_rps_ratio_vs_nginx_sqlite, _redis   requests/s over nginx's
//   backend_rps_sqlite, _redis, backend_rps_nginx
//   backend_p99_ms (the higher store), backend_p99_ms_sqlite, _redis, backend_p99_ms_nginx
//   backend_errors                              non-200 answers and socket errors, both stores
//   backend_stalled_store_p99_ms, backend_stalled_store_rps, backend_stalled_store_non503
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/services/protocol/BackendProtocol.h"
#include "tests/server/ServerProcess.h"

namespace {

using namespace vexo;
using namespace vexo::backend;
namespace fs = std::filesystem;

struct Figures {
  double rps = 0, p99 = 0;
  long requests = 0, non2xx = 0, socketErrors = 0;
};

std::string Join(const std::vector<int>& cores) {
  std::string out;
  for (int c : cores) out += (out.empty() ? "" : ",") + std::to_string(c);
  return out;
}

std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// wrk's own summary plus the lines the script's done() prints.
Figures Wrk(const std::string& cores, const std::string& url, const fs::path& script, int connections, double seconds) {
  const int threads = 4;
  const std::string command = "taskset -c " + cores + " wrk -t" + std::to_string(threads) + " -c" +
                              std::to_string(connections) + " -d" + std::to_string(int(seconds)) + "s -s " +
                              script.string() + " " + url + " 2>&1";
  const std::string output = Capture(command);
  Figures f;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "WRK_P99_US") {
      double us = 0;
      words >> us;
      f.p99 = us / 1000;
    } else if (key == "WRK_REQUESTS") {
      words >> f.requests;
    } else if (key == "WRK_NON2XX") {
      words >> f.non2xx;
    } else if (key == "WRK_SOCKET_ERRORS") {
      words >> f.socketErrors;
    } else if (key == "WRK_RPS") {
      words >> f.rps;
    }
  }
  if (f.requests == 0) std::fprintf(stderr, "bench_backend: wrk gave no figures:\n%s\n", output.c_str());
  return f;
}

// The done() hook every script shares: the figures as KEY value lines.
const char* kDone = R"(
function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("WRK_P99_US %f\n", latency:percentile(99)))
  io.write(string.format("WRK_REQUESTS %d\n", summary.requests))
  io.write(string.format("WRK_RPS %f\n", summary.requests / (summary.duration / 1e6)))
  io.write(string.format("WRK_NON2XX %d\n", e.status))
  io.write(string.format("WRK_SOCKET_ERRORS %d\n", e.connect + e.read + e.write + e.timeout))
end
)";

// The service mix over these tickets and boards, as a wrk script.
void WriteServiceScript(const fs::path& file, const std::vector<std::string>& tickets, const std::vector<std::string>& boards) {
  std::ofstream out(file);
  out << "local tickets = {";
  for (const auto& t : tickets) out << "\"" << t << "\",";
  out << "}\nlocal boards = {";
  for (const auto& b : boards) out << "\"" << b << "\",";
  out << R"(}
local counter = 0
function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
end
function init(args)
  math.randomseed(1000 + id)
end
function request()
  local ticket = tickets[math.random(#tickets)]
  local board = boards[math.random(#boards)]
  local headers = {["Content-Type"] = "application/json", ["Authorization"] = "Bearer " .. ticket}
  if math.random(10) <= 7 then
    -- 20.00 to 59.99 s: above every stage's floor.
    local value = -(math.random(20, 59) * 100 + math.random(0, 99))
    return wrk.format("POST", "/v1/statistics", headers,
      '{"statistics":[{"name":"' .. board .. '","value":' .. value .. '}]}')
  end
  return wrk.format("POST", "/v1/leaderboard", headers,
    '{"statisticName":"' .. board .. '","startPosition":0,"maxResultsCount":50}')
end
)" << kDone;
}

std::vector<std::string> Tickets(int port, int count, const std::string& tag) {
  std::vector<std::string> tickets;
  for (int i = 0; i < count; ++i) {
    const std::string body = Encode(LoginRequest{"bench-" + tag + "-device-credential-" + std::to_string(i), "VEXO", true, true});
    const testing::RawAnswer answer = testing::RawExchange(port, testing::HttpPost(kLoginPath, body));
    const auto at = answer.text.find("\r\n\r\n");
    auto login = Decode<LoginAnswer>(at == std::string::npos ? "" : answer.text.substr(at + 4));
    if (!login) {
      std::fprintf(stderr, "bench_backend: %s: login %d failed: %s\n", tag.c_str(), i, answer.text.c_str());
      continue;
    }
    tickets.push_back(login->ticket);
  }
  return tickets;
}

std::vector<std::string> CatalogueBoards() {
  std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/assets/data/level_list.json");
  const nlohmann::json catalogue = nlohmann::json::parse(in);
  std::vector<std::string> boards;
  for (const auto& level : catalogue["fields"]["levels"]) {
    if (!level.value("tutorial", false)) boards.push_back("Stage" + std::to_string(level["levelNumbering"].get<int>()) + "Leaderboard");
  }
  return boards;
}

// The two cores the servers share, and the rest for wrk.
void ChooseCores(const std::string& wanted, std::vector<int>& servers, std::vector<int>& load) {
  cpu_set_t set;
  sched_getaffinity(0, sizeof set, &set);
  std::vector<int> mine;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &set)) mine.push_back(c);
  }
  if (!wanted.empty()) {
    std::istringstream list(wanted);
    for (std::string c; std::getline(list, c, ',');) servers.push_back(std::stoi(c));
  } else {
    servers = {mine[0], mine.size() > 1 ? mine[1] : mine[0]};
  }
  for (int c : mine) {
    if (std::find(servers.begin(), servers.end(), c) == servers.end()) load.push_back(c);
  }
  if (load.empty()) load = servers;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath, cores;
  double seconds = 10;
  int connections = 256;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") jsonPath = argv[i + 1];
    if (arg == "--seconds") seconds = std::stod(argv[i + 1]);
    if (arg == "--connections") connections = std::stoi(argv[i + 1]);
    if (arg == "--cores") cores = argv[i + 1];
  }
  std::vector<int> serverCores, loadCores;
  ChooseCores(cores, serverCores, loadCores);
  const std::string pinServers = Join(serverCores), pinLoad = Join(loadCores);
  std::fprintf(stderr, "bench_backend: servers on cores %s, wrk on %s\n", pinServers.c_str(), pinLoad.c_str());
  const std::vector<std::string> launcher{"taskset", "-c", pinServers};

  testing::TempDir dir("bench-backend");
  chmod(dir.path().c_str(), 0755);

  // nginx: a small static file, two workers on the same cores.
  Figures nginx;
  {
    const int port = testing::FreePort();
    std::ofstream(dir.path() / "board.json") << R"({"leaderboard":[{"position":0,"playerId":"0123456789abcdef","statValue":-3000}]})";
    std::ofstream(dir.path() / "nginx.conf")
        << "worker_processes 2;\nuser root;\npid " << (dir.path() / "nginx.pid").string() << ";\nerror_log "
        << (dir.path() / "nginx-error.log").string() << ";\ndaemon off;\nevents { worker_connections 4096; }\n"
        << "http {\n access_log off;\n keepalive_requests 1000000;\n client_body_temp_path " << dir.path().string()
        << ";\n proxy_temp_path " << dir.path().string() << ";\n fastcgi_temp_path " << dir.path().string()
        << ";\n uwsgi_temp_path " << dir.path().string() << ";\n scgi_temp_path " << dir.path().string()
        << ";\n server {\n  listen 127.0.0.1:" << port << ";\n  root " << dir.path().string()
        << ";\n  location / { default_type application/json; }\n }\n}\n";
    std::ofstream(dir.path() / "static.lua") << "wrk.path = \"/board.json\"\n" << kDone;
    testing::ChildProcess server({"taskset", "-c", pinServers, "nginx", "-c", (dir.path() / "nginx.conf").string()},
                                 dir.path() / "nginx-output.log");
    for (int i = 0; i < 200 && testing::RawExchange(port, "GET /board.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                                                    std::chrono::milliseconds(100)).status != 200; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    nginx = Wrk(pinLoad, "http://127.0.0.1:" + std::to_string(port), dir.path() / "static.lua", connections, seconds);
    server.Stop(SIGQUIT);
  }

  const std::vector<std::string> boards = CatalogueBoards();
  // No limit may measure itself: every client of the bench is one address.
  const std::vector<std::string> flags{"--quiet", "--rate-limit", "0", "--max-connections", "8192",
                                       "--max-connections-per-address", "8192", "--address-login-rate", "0",
                                       "--credential-login-rate", "0", "--address-account-rate", "0"};
  Figures sqlite, redis, stalled;
  {
    testing::BackendServer server(dir.path(), flags, launcher);
    WriteServiceScript(dir.path() / "sqlite.lua", Tickets(server.port(), 256, "sqlite"), boards);
    sqlite = Wrk(pinLoad, server.url(), dir.path() / "sqlite.lua", connections, seconds);
  }
  {
    testing::RedisServer store(dir.path());
    auto withRedis = flags;
    withRedis.insert(withRedis.end(), {"--redis", store.address()});
    testing::BackendServer server(dir.path(), withRedis, launcher);
    WriteServiceScript(dir.path() / "redis.lua", Tickets(server.port(), 256, "redis"), boards);
    redis = Wrk(pinLoad, server.url(), dir.path() / "redis.lua", connections, seconds);
    // Redis hangs under the same load: from the first request on, every answer is a 503.
    kill(store.pid(), SIGSTOP);
    stalled = Wrk(pinLoad, server.url(), dir.path() / "redis.lua", connections, std::max(3.0, seconds / 2));
    kill(store.pid(), SIGCONT);
  }

  nlohmann::json figures = {
      {"backend_rps_nginx", nginx.rps},
      {"backend_p99_ms_nginx", nginx.p99},
      {"backend_rps_sqlite", sqlite.rps},
      {"backend_rps_redis", redis.rps},
      {"backend_rps_ratio_vs_nginx_sqlite", nginx.rps > 0 ? sqlite.rps / nginx.rps : 0},
      {"backend_rps_ratio_vs_nginx_redis", nginx.rps > 0 ? redis.rps / nginx.rps : 0},
      {"backend_p99_ms_sqlite", sqlite.p99},
      {"backend_p99_ms_redis", redis.p99},
      {"backend_p99_ms", std::max(sqlite.p99, redis.p99)},
      {"backend_errors", sqlite.non2xx + sqlite.socketErrors + redis.non2xx + redis.socketErrors},
      {"backend_stalled_store_p99_ms", stalled.p99},
      {"backend_stalled_store_rps", stalled.rps},
      // Every answer of the stalled run should be a 503 (counted by wrk as non-2xx).
      {"backend_stalled_store_non503", stalled.requests - stalled.non2xx},
  };
  std::printf("%s\n", figures.dump().c_str());
  if (!jsonPath.empty()) std::ofstream(jsonPath) << figures.dump() << "\n";
  return 0;
}
