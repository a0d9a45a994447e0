/*
 * Defines the game's own command-line options and refuses values or combinations that cannot work.
 * Parsed values land directly in the caller's GameOptions through a captured reference, and both
 * checks read them back from there. An empty string means accepted; other text says what is wrong.
 * The backend check hands its URL to BackendUrlProblem and wraps the reason in a message naming
 * the option.
 */
#include "app/GameOptions.h"

#include <CLI/CLI.hpp>

namespace vexo {

std::string BackendUrlProblem(const std::string& url) {
  std::string rest;
  for (const char* scheme : {"http://", "https://"}) {
    if (url.rfind(scheme, 0) == 0) rest = url.substr(std::string(scheme).size());
  }
  if (rest.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return "not http or https";
  for (unsigned char c : rest) {
    if (c <= 0x20 || c == 0x7F) return "a space or a control character in it";
  }
  std::string host = rest.substr(0, rest.find_first_of("/?#"));
  std::string port;
  bool hasPort = false;
  if (!host.empty() && host.front() == '[') {  // an IPv6 address
    const size_t close = host.find(']');
    if (close == std::string::npos) return "an unclosed '[' in the host";
    const std::string after = host.substr(close + 1);
    if (!after.empty() && after.front() != ':') return "something after the address that is not a port";
    hasPort = !after.empty();
    port = hasPort ? after.substr(1) : "";
    host = host.substr(1, close - 1);
    if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return "not an IPv6 address";
  } else {
    // Splitting at the last colon leaves "a:b" as the host of "a:b:80", which the character test
    // below then refuses.
    if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
      hasPort = true;
      port = host.substr(colon + 1);
      host.resize(colon);
    }
    if (host.empty()) return "no host";
    // A name or an IPv4 address; user names and passwords have no place here.
    if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") != std::string::npos) {
      return "'" + host + "' is not a host name";
    }
  }
  if (hasPort) {
    // Five digits at most keep std::stoi from overflowing, and testing `digits` first keeps it
    // from throwing on an empty or non-numeric port. "70000" passes here but fails the range.
    const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) return "the port '" + port + "' is not 1 to 65535";
  }
  return "";
}

CommandLine GameCommandLine(GameOptions& options) {
  CommandLine commandLine("Vexo", "a time-attack driving game");
  commandLine.AddOptions([&options](CLI::App& app) {
    app.add_flag("--autopilot", options.autopilot, "drive the car along the stage's racing line");
    app.add_option("--backend", options.backend, "leaderboard service: local or a URL");
    app.add_flag("--list-stages", options.listStages, "print the stage catalogue's scene names, one per line");
    app.add_option("--car", options.car, "drive catalogue car ID on this run (the saved choice is kept)");
    app.add_option("--replay", options.replay, "drive a run recording's stage with it and report its lap");
  });
  // Without --replay none of these conflicts applies.
  commandLine.AddCheck([&options](const AppConfig& config) -> std::string {
    if (options.replay.empty()) return "";
    if (options.autopilot) return "--replay drives the car itself: it cannot be used with --autopilot";
    if (!config.inputFile.empty()) return "--replay drives the car itself: it cannot be used with --input";
    if (!options.car.empty()) return "--replay drives the car its recording names: it cannot be used with --car";
    return "";
  });
  commandLine.AddCheck([&options](const AppConfig&) -> std::string {
    const std::string& backend = options.backend;
    // Only this exact spelling skips the URL check; an empty value or "Local" is refused as "not
    // http or https".
    if (backend == "local") return "";
    const std::string problem = BackendUrlProblem(backend);
    if (problem.empty()) return "";
    return "--backend: expected 'local' or an http(s) URL, got '" + backend + "' (" + problem + ")";
  });
  return commandLine;
}

}  // namespace vexo
