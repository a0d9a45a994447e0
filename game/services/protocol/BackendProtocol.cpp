/*
 * Turns the protocol's messages into JSON text and back. Encode builds a JSON value through the
 * message's ToJson overload and prints it; Decode parses the body and fills the message through
 * the matching FromJson. The field readers report a wrong shape by throwing, and Decode turns that
 * into an empty result with a reason, so callers need no exception handling for bad input.
 * DecodeError builds on Decode and makes up an error from the HTTP status when the body holds
 * none.
 */
#include "game/services/protocol/BackendProtocol.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace vexo::backend {

using nlohmann::json;

namespace {

// Thrown by the readers below and caught in Decode; it does not derive from std::exception, so a
// handler for that type would miss it.
struct ShapeError {
  std::string what;
};

// The result points into `object` and is valid only as long as that is.
const json& Field(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) throw ShapeError{std::string("missing field '") + name + "'"};
  return *it;
}

std::string String(const json& object, const char* name) {
  const json& v = Field(object, name);
  if (!v.is_string()) throw ShapeError{std::string("field '") + name + "' is not a string"};
  return v.get<std::string>();
}

// Absent and null both mean no value; any other type is still an error.
std::optional<std::string> OptionalString(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ShapeError{std::string("field '") + name + "' is not a string"};
  return it->get<std::string>();
}

// Accepts only numbers written as integers that fit an int: 3.0 is refused as a floating-point
// value, and 2147483648 as out of range.
int Int(const json& object, const char* name) {
  const json& v = Field(object, name);
  if (!v.is_number_integer()) throw ShapeError{std::string("field '") + name + "' is not a whole number"};
  // Read unsigned as unsigned: 2^64 - 1 must not come back as -1.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())) {
    throw ShapeError{std::string("field '") + name + "' is out of range"};
  }
  // A large unsigned value is already refused, so this conversion loses nothing. The check below
  // still matters for negatives such as -3000000000.
  const auto wide = v.get<std::int64_t>();
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    throw ShapeError{std::string("field '") + name + "' is out of range"};
  }
  return int(wide);
}

// The fallback covers an absent field only; unlike in OptionalString, an explicit null is an
// error.
bool Bool(const json& object, const char* name, bool fallback) {
  auto it = object.find(name);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) throw ShapeError{std::string("field '") + name + "' is not true or false"};
  return it->get<bool>();
}

// Writes an absent value as null, which OptionalString reads back as absent.
json Optional(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

// --- one pair of converters per message
json ToJson(const LoginRequest& m) {
  // The library makes an object of a braced list when each inner pair starts with a string.
  return {{"credential", m.credential}, {"titleId", m.titleId}, {"createAccount", m.createAccount},
          {"getPlayerProfile", m.getPlayerProfile}};
}
void FromJson(const json& j, LoginRequest& m) {
  m.credential = String(j, "credential");
  m.titleId = String(j, "titleId");
  // Both flags count as true when the sender leaves them out.
  m.createAccount = Bool(j, "createAccount", true);
  m.getPlayerProfile = Bool(j, "getPlayerProfile", true);
}

json ToJson(const LoginAnswer& m) {
  json j = {{"playerId", m.playerId}, {"ticket", m.ticket}, {"newlyCreated", m.newlyCreated}};
  // Keeps two cases apart: no "profile" means none was supplied, while a profile with a null name
  // means the account has no name.
  if (m.hasProfile) j["profile"] = {{"displayName", Optional(m.displayName)}};
  return j;
}
void FromJson(const json& j, LoginAnswer& m) {
  m.playerId = String(j, "playerId");
  m.ticket = String(j, "ticket");
  m.newlyCreated = Bool(j, "newlyCreated", false);
  auto profile = j.find("profile");
  // A profile that is not an object counts as none instead of failing the login answer.
  m.hasProfile = profile != j.end() && profile->is_object();
  if (m.hasProfile) m.displayName = OptionalString(*profile, "displayName");
}

json ToJson(const DisplayNameRequest& m) { return {{"displayName", m.displayName}}; }
void FromJson(const json& j, DisplayNameRequest& m) { m.displayName = String(j, "displayName"); }
json ToJson(const DisplayNameAnswer& m) { return {{"displayName", m.displayName}}; }
void FromJson(const json& j, DisplayNameAnswer& m) { m.displayName = String(j, "displayName"); }

json ToJson(const StatisticsRequest& m) {
  // Starts as an array so that no statistics prints as [], not null, which the reader would refuse
  // as not a list.
  json list = json::array();
  for (const auto& s : m.statistics) list.push_back({{"name", s.name}, {"value", s.value}});
  return {{"statistics", list}};
}
void FromJson(const json& j, StatisticsRequest& m) {
  const json& list = Field(j, "statistics");
  if (!list.is_array()) throw ShapeError{"field 'statistics' is not a list"};
  // Checked before any item is read, so the work per request is bounded.
  if (list.size() > size_t(kMaxStatisticsPerRequest)) throw ShapeError{"too many statistics in one request"};
  for (const json& item : list) {
    if (!item.is_object()) throw ShapeError{"a statistic is not an object"};
    // One bad item throws and Decode then drops the whole message, so a request is never applied
    // in part.
    m.statistics.push_back({String(item, "name"), Int(item, "value")});
  }
}
json ToJson(const StatisticsAnswer&) { return json::object(); }
// Ignores the content, though Decode still demands that the body be a JSON object.
void FromJson(const json&, StatisticsAnswer&) {}

json ToJson(const LeaderboardRequest& m) {
  return {{"statisticName", m.statisticName}, {"startPosition", m.startPosition}, {"maxResultsCount", m.maxResultsCount}};
}
void FromJson(const json& j, LeaderboardRequest& m) {
  m.statisticName = String(j, "statisticName");
  // A missing start means the top of the board and a missing count the largest page. An explicit
  // null is present, so Int refuses it. Values are checked here only for fitting an int.
  m.startPosition = j.contains("startPosition") ? Int(j, "startPosition") : 0;
  m.maxResultsCount = j.contains("maxResultsCount") ? Int(j, "maxResultsCount") : kMaxLeaderboardRows;
}

json ToJson(const LeaderboardAnswer& m) {
  json rows = json::array();
  for (const auto& r : m.leaderboard) {
    json row = {{"position", r.position}, {"playerId", r.playerId}, {"statValue", r.statValue}};
    // A nameless row leaves the field out where LoginAnswer writes null; OptionalString reads both
    // the same way.
    if (r.displayName) row["displayName"] = *r.displayName;
    rows.push_back(std::move(row));
  }
  return {{"leaderboard", rows}};
}
void FromJson(const json& j, LeaderboardAnswer& m) {
  const json& rows = Field(j, "leaderboard");
  if (!rows.is_array()) throw ShapeError{"field 'leaderboard' is not a list"};
  for (const json& r : rows) {
    if (!r.is_object()) throw ShapeError{"a leaderboard row is not an object"};
    // Position comes from the row itself, not from its place in the list.
    m.leaderboard.push_back({Int(r, "position"), String(r, "playerId"), OptionalString(r, "displayName"), Int(r, "statValue")});
  }
}

// Nests the pair, as in {"error":{"code":1058,"message":"..."}}, so an error body is told from
// other answers by its one outer field.
json ToJson(const ErrorAnswer& m) { return {{"error", {{"code", m.code}, {"message", m.message}}}}; }
void FromJson(const json& j, ErrorAnswer& m) {
  const json& e = Field(j, "error");
  if (!e.is_object()) throw ShapeError{"field 'error' is not an object"};
  m.code = Int(e, "code");
  m.message = String(e, "message");
}

}  // namespace

// Prints on a single line (indent -1) and leaves non-ASCII characters as UTF-8 instead of escaping
// them.
template <typename T>
std::string Encode(const T& message) {
  // Invalid UTF-8 is replaced rather than thrown: a text is never lost to the encoder.
  return ToJson(message).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Gives a complete message or nothing, never a partly filled one. `error` may be null and is
// written only on failure.
template <typename T>
std::optional<T> Decode(std::string_view body, std::string* error) {
  // The JSON reader takes a NUL for the end of the text: whatever followed it would go unread.
  if (body.find('\0') != std::string_view::npos) {
    if (error) *error = "body is not a JSON object";
    return std::nullopt;
  }
  // The last argument turns parse exceptions off: malformed text gives a discarded value instead.
  // A body such as [1] parses but is refused as no object.
  json j = json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "body is not a JSON object";
    return std::nullopt;
  }
  try {
    T message;
    FromJson(j, message);
    return message;
  } catch (const ShapeError& e) {
    if (error) *error = e.what;
  } catch (const json::exception& e) {
    // Covers errors raised by the JSON library itself rather than by the readers above.
    if (error) *error = e.what();
  }
  return std::nullopt;
}

// The template bodies are in this source file, so other files can link only against the types
// instantiated here. A new message needs its ToJson, its FromJson and a line below.
#define VEXO_BACKEND_MESSAGE(T)                       \
  template std::string Encode<T>(const T&);           \
  template std::optional<T> Decode<T>(std::string_view, std::string*);
VEXO_BACKEND_MESSAGE(LoginRequest)
VEXO_BACKEND_MESSAGE(LoginAnswer)
VEXO_BACKEND_MESSAGE(DisplayNameRequest)
VEXO_BACKEND_MESSAGE(DisplayNameAnswer)
VEXO_BACKEND_MESSAGE(StatisticsRequest)
VEXO_BACKEND_MESSAGE(StatisticsAnswer)
VEXO_BACKEND_MESSAGE(LeaderboardRequest)
VEXO_BACKEND_MESSAGE(LeaderboardAnswer)
VEXO_BACKEND_MESSAGE(ErrorAnswer)
#undef VEXO_BACKEND_MESSAGE

ErrorAnswer DecodeError(const WireResponse& response) {
  // An error in the body wins over the status, since it carries the service's own code and
  // message.
  if (auto error = Decode<ErrorAnswer>(response.body)) return *error;
  ErrorAnswer made;
  // Used when the body is no error message, such as a proxy's HTML page: status 502 becomes
  // kStoreUnavailable with "HTTP status 502", and an unlisted one below 500, such as 400, becomes
  // kInvalidRequest.
  made.code = response.status == 401   ? kNotAuthenticated
              : response.status == 413 ? kBodyTooLarge
              : response.status == 429 ? kRateLimited
              : response.status == 404 ? kNotFound
              : response.status >= 500 ? kStoreUnavailable
                                       : kInvalidRequest;
  made.message = "HTTP status " + std::to_string(response.status);
  return made;
}

}  // namespace vexo::backend
