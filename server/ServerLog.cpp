/*
 * Turns server events into JSON lines on one FILE that several threads share. Request, Note and
 * Listening each build an object and pass its text to Write, which alone touches the stream. Time
 * stamps are taken before the lock, so neighbouring lines can be slightly out of time order.
 */
#include "server/ServerLog.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "game/services/protocol/BackendProtocol.h"

namespace vexo::backend {

namespace {

std::string Timestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(millis));
  return text;
}

// Only the protocol's own paths are written as they are: anything else a
// client puts in the target could carry a secret.
std::string LoggedPath(const std::string& path) {
  for (const char* known : {kLoginPath, kDisplayNamePath, kStatisticsPath, kLeaderboardPath}) {
    // The match is exact, so a known path followed by a query string is logged as "(other)".
    if (path == known) return path;
  }
  return "(other)";
}

}  // namespace

void ServerLog::Request(const RequestLine& line) {
  if (!requests_) return;
  // Only a status of 500 and up counts as an error; refused requests stay "info". Times keep three
  // decimals: 1.23456 becomes 1.235.
  nlohmann::json j = {{"ts", Timestamp()},  {"level", line.status >= 500 ? "error" : "info"},
                      {"event", "request"}, {"path", LoggedPath(line.path)},
                      {"status", line.status}, {"ms", std::round(line.milliseconds * 1000) / 1000}};
  if (!line.remote.empty()) j["remote"] = line.remote;
  if (!line.playerId.empty()) j["player"] = line.playerId;
  if (line.errorCode) j["error"] = line.errorCode;
  if (!line.detail.empty()) j["detail"] = line.detail;
  // Invalid UTF-8 is replaced, where the default handler would throw.
  Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void ServerLog::Note(const char* level, const std::string& event, const std::string& message) {
  nlohmann::json j = {{"ts", Timestamp()}, {"level", level}, {"event", event}, {"message", message}};
  Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void ServerLog::Listening(const std::string& address, int port, const std::string& store) {
  nlohmann::json j = {{"ts", Timestamp()}, {"level", "info"}, {"event", "listening"},
                      {"address", address}, {"port", port},   {"store", store}};
  Write(j.dump());
}

void ServerLog::Write(const std::string& text) {
  // Held across text, newline and flush, so lines from different threads do not mix.
  std::lock_guard lock(mutex_);
  std::fputs(text.c_str(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace vexo::backend
