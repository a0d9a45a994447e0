#pragma once
// The leaderboard service's wire protocol, version 1: JSON bodies over HTTP
// POST, spoken by the game's client and by vexo-backend alike.
//
//   POST /v1/login         {credential, titleId, createAccount, getPlayerProfile}
//                          -> {playerId, ticket, newlyCreated, profile: {displayName}}
//   POST /v1/display-name  {displayName}                 -> {displayName}
//   POST /v1/statistics    {statistics: [{name, value}]} -> {}
//   POST /v1/leaderboard   {statisticName, startPosition, maxResultsCount}
//                          -> {leaderboard: [{position, playerId, displayName?, statValue}]}
//
// Every request after login carries "Authorization: Bearer <ticket>"; the
// player it acts for comes from the ticket, never from the body. Failures
// answer a 4xx/5xx status with {error: {code, message}}.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::backend {

inline constexpr const char* kLoginPath = "/v1/login";
inline constexpr const char* kDisplayNamePath = "/v1/display-name";
inline constexpr const char* kStatisticsPath = "/v1/statistics";
inline constexpr const char* kLeaderboardPath = "/v1/leaderboard";

inline constexpr std::size_t kMaxBodyBytes = 16 * 1024;
inline constexpr int kMaxLeaderboardRows = 50;
inline constexpr int kMaxStatisticsPerRequest = 32;

// Error codes in {error: {code}}. 1058 is the one the game tells apart (name taken).
enum ErrorCode : int {
  kInvalidRequest = 1000,     // 400: body is not the request's JSON shape
  kNotAuthenticated = 1001,   // 401: no ticket, or an unknown or expired one
  kInvalidStatistic = 1002,   // 400: unknown statistic name or a value that is no lap time
  kInvalidDisplayName = 1003, // 400: empty, too long, control characters, bad UTF-8
  kRateLimited = 1004,        // 429
  kBodyTooLarge = 1005,       // 413
  kStoreUnavailable = 1006,   // 503: the store did not answer
  kNotFound = 1007,           // 404: no such path
  kMethodNotAllowed = 1008,   // 405
  kNameNotAvailable = 1058,   // 409: another account has that display name
  // Raised by the client itself, never sent by the service.
  kTransportFailure = 2000,   // could not reach the service
  kTimeout = 2001,            // no answer within the request's time
  kBadAnswer = 2002,          // the answer was not the expected JSON
};

// One HTTP exchange as the service core sees it.
struct WireRequest {
  std::string path;
  std::string body;
  std::string ticket;  // from the Authorization header; empty when absent
  std::string remote;  // the client's address; empty inside the game
};
struct WireResponse {
  int status = 0;
  std::string body;
};

struct LoginRequest {
  std::string credential;  // the install's random secret; never logged
  std::string titleId;
  bool createAccount = true;
  bool getPlayerProfile = true;
};
struct LoginAnswer {
  std::string playerId;
  std::string ticket;
  bool newlyCreated = false;
  bool hasProfile = false;                 // a profile was asked for and is in the answer
  std::optional<std::string> displayName;  // absent while the account has none
};

struct DisplayNameRequest {
  std::string displayName;
};
struct DisplayNameAnswer {
  std::string displayName;
};

struct StatisticUpdate {
  std::string name;
  int value = 0;
};
struct StatisticsRequest {
  std::vector<StatisticUpdate> statistics;
};
struct StatisticsAnswer {};

struct LeaderboardRequest {
  std::string statisticName;
  int startPosition = 0;
  int maxResultsCount = kMaxLeaderboardRows;
};
struct LeaderboardRow {
  int position = 0;  // 0 for the best
  std::string playerId;
  std::optional<std::string> displayName;
  int statValue = 0;
};
struct LeaderboardAnswer {
  std::vector<LeaderboardRow> leaderboard;
};

struct ErrorAnswer {
  int code = kInvalidRequest;
  std::string message;
};

// JSON text of a message.
template <typename T>
std::string Encode(const T& message);
// Parses a message; on a body of the wrong shape returns nothing and says why in `error`.
template <typename T>
std::optional<T> Decode(std::string_view body, std::string* error = nullptr);

// The error of a failed answer: its {error} body, or one made from the status.
ErrorAnswer DecodeError(const WireResponse& response);

}  // namespace vexo::backend
