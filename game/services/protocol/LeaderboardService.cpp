#include "game/services/protocol/LeaderboardService.h"

#include <algorithm>

#include "game/services/protocol/BackendRules.h"
#include "game/services/protocol/DisplayNames.h"

namespace vexo::backend {

namespace {
constexpr std::size_t kPlayerIdBytes = 8;   // 16 hex digits
constexpr std::size_t kTicketBytes = 32;    // 256 random bits
constexpr std::size_t kMaxCredentialLength = 256;

WireResponse Ok(std::string body) { return {200, std::move(body)}; }

template <typename T>
std::optional<T> Parse(const WireRequest& request, RequestOutcome& outcome) {
  std::string why;
  auto message = Decode<T>(request.body, &why);
  if (!message) {
    outcome.errorCode = kInvalidRequest;
    outcome.detail = why;
  }
  return message;
}
}  // namespace

LeaderboardService::LeaderboardService(LeaderboardStore& store, ServiceOptions options)
    : store_(store),
      options_(std::move(options)),
      perTicket_({options_.ratePerSecond, options_.rateBurst}),
      loginsPerAddress_(options_.loginsPerAddress),
      loginsPerCredential_(options_.loginsPerCredential),
      accountsPerAddress_(options_.accountsPerAddress) {}

std::int64_t LeaderboardService::Now() const {
  if (options_.nowMs) return options_.nowMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

WireResponse LeaderboardService::Error(int status, int code, const std::string& message) {
  return {status, Encode(ErrorAnswer{code, message})};
}

std::size_t LeaderboardService::SweepExpiredTickets() { return store_.SweepExpiredTickets(Now()); }

WireResponse LeaderboardService::Handle(const WireRequest& request, RequestOutcome* outcomeOut) {
  RequestOutcome scratch;
  RequestOutcome& outcome = outcomeOut ? *outcomeOut : scratch;
  outcome = {};
  if (request.body.size() > kMaxBodyBytes) {
    outcome.errorCode = kBodyTooLarge;
    return Error(413, kBodyTooLarge, "request body over 16 KB");
  }
  try {
    if (request.path == kLoginPath) return Login(request, outcome);
    const bool known = request.path == kDisplayNamePath || request.path == kStatisticsPath ||
                       request.path == kLeaderboardPath;
    if (!known) {
      outcome.errorCode = kNotFound;
      return Error(404, kNotFound, "no such request");
    }
    if (request.ticket.empty()) {
      outcome.errorCode = kNotAuthenticated;
      return Error(401, kNotAuthenticated, "a session ticket is required");
    }
    const std::string ticketDigest = Digest(request.ticket);
    auto playerId = store_.PlayerOfTicket(ticketDigest, Now());
    if (!playerId) {
      outcome.errorCode = kNotAuthenticated;
      return Error(401, kNotAuthenticated, "unknown or expired session ticket");
    }
    outcome.playerId = *playerId;
    if (!perTicket_.Take(ticketDigest, Now())) {
      outcome.errorCode = kRateLimited;
      return Error(429, kRateLimited, "too many requests");
    }
    if (request.path == kDisplayNamePath) return UpdateDisplayName(*playerId, request, outcome);
    if (request.path == kStatisticsPath) return UpdateStatistics(*playerId, request, outcome);
    return GetLeaderboard(request, outcome);
  } catch (const StoreUnavailable& e) {
    outcome.errorCode = kStoreUnavailable;
    outcome.detail = e.what();
    return Error(503, kStoreUnavailable, "the leaderboard store is unavailable");
  }
}

WireResponse LeaderboardService::Login(const WireRequest& request, RequestOutcome& outcome) {
  auto login = Parse<LoginRequest>(request, outcome);
  if (!login) return Error(400, kInvalidRequest, outcome.detail);
  if (login->credential.size() < 16 || login->credential.size() > kMaxCredentialLength) {
    outcome.errorCode = kInvalidRequest;
    return Error(400, kInvalidRequest, "the device credential must be 16 to 256 characters");
  }
  if (!options_.titleId.empty() && login->titleId != options_.titleId) {
    outcome.errorCode = kInvalidRequest;
    return Error(400, kInvalidRequest, "unknown title id");
  }
  const std::string credentialDigest = Digest(login->credential);
  const std::int64_t now = Now();
  const bool fromAddress = !request.remote.empty();
  if ((fromAddress && !loginsPerAddress_.Take(request.remote, now)) ||
      !loginsPerCredential_.Take(credentialDigest, now)) {
    outcome.errorCode = kRateLimited;
    return Error(429, kRateLimited, "too many logins; try again later");
  }
  // A new account only while the address may make one: else the login finds an existing one or is refused.
  const bool mayCreate = !fromAddress || accountsPerAddress_.Has(request.remote, now);
  auto player =
      store_.FindOrCreatePlayer(credentialDigest, RandomHex(kPlayerIdBytes), login->createAccount && mayCreate);
  if (!player && login->createAccount && !mayCreate) {
    outcome.errorCode = kRateLimited;
    return Error(429, kRateLimited, "too many new accounts from this address; try again later");
  }
  if (player && player->newlyCreated && fromAddress) accountsPerAddress_.Take(request.remote, now);
  if (!player) {
    outcome.errorCode = kNotAuthenticated;
    return Error(401, kNotAuthenticated, "no account for this device");
  }
  outcome.playerId = player->playerId;
  LoginAnswer answer;
  answer.playerId = player->playerId;
  answer.ticket = RandomHex(kTicketBytes);
  answer.newlyCreated = player->newlyCreated;
  answer.hasProfile = login->getPlayerProfile;
  answer.displayName = player->displayName;
  // The account's earlier ticket, if any, stops working here.
  store_.PutTicket(Digest(answer.ticket), player->playerId, Now(), options_.ticketLifetimeMs);
  return Ok(Encode(answer));
}

WireResponse LeaderboardService::UpdateDisplayName(const std::string& playerId, const WireRequest& request,
                                                   RequestOutcome& outcome) {
  auto update = Parse<DisplayNameRequest>(request, outcome);
  if (!update) return Error(400, kInvalidRequest, outcome.detail);
  std::string why;
  const auto name = NormalizeDisplayName(update->displayName, &why);
  if (!name) {
    outcome.errorCode = kInvalidDisplayName;
    outcome.detail = why;
    return Error(400, kInvalidDisplayName, why);
  }
  if (!store_.SetDisplayName(playerId, name->text)) {
    outcome.errorCode = kNameNotAvailable;
    return Error(409, kNameNotAvailable, "that display name is taken");
  }
  return Ok(Encode(DisplayNameAnswer{name->text}));
}

WireResponse LeaderboardService::UpdateStatistics(const std::string& playerId, const WireRequest& request,
                                                  RequestOutcome& outcome) {
  auto update = Parse<StatisticsRequest>(request, outcome);
  if (!update) return Error(400, kInvalidRequest, outcome.detail);
  // Checked as a whole first: a refused request changes nothing.
  for (const auto& statistic : update->statistics) {
    if (options_.boards) {
      if (auto refusal = options_.boards->Refusal(statistic.name, statistic.value)) {
        outcome.errorCode = kInvalidStatistic;
        outcome.detail = *refusal;
        return Error(400, kInvalidStatistic, *refusal);
      }
    }
    if (!IsStageStatisticName(statistic.name)) {
      outcome.errorCode = kInvalidStatistic;
      return Error(400, kInvalidStatistic, "unknown statistic");
    }
    if (!IsLapTimeScore(statistic.value)) {
      outcome.errorCode = kInvalidStatistic;
      return Error(400, kInvalidStatistic, "the value is not a lap time score");
    }
  }
  for (const auto& statistic : update->statistics) store_.SubmitBest(statistic.name, playerId, statistic.value);
  return Ok(Encode(StatisticsAnswer{}));
}

WireResponse LeaderboardService::GetLeaderboard(const WireRequest& request, RequestOutcome& outcome) {
  auto query = Parse<LeaderboardRequest>(request, outcome);
  if (!query) return Error(400, kInvalidRequest, outcome.detail);
  if (!IsStageStatisticName(query->statisticName) ||
      (options_.boards && options_.boards->UnknownBoard(query->statisticName))) {
    outcome.errorCode = kInvalidStatistic;
    return Error(400, kInvalidStatistic, "unknown statistic");
  }
  if (query->startPosition < 0 || query->startPosition > 1000000 || query->maxResultsCount < 1 ||
      query->maxResultsCount > kMaxLeaderboardRows) {
    outcome.errorCode = kInvalidRequest;
    return Error(400, kInvalidRequest, "start position >= 0 and 1 to 50 rows");
  }
  LeaderboardAnswer answer;
  answer.leaderboard = store_.Top(query->statisticName, query->startPosition, query->maxResultsCount);
  return Ok(Encode(answer));
}

}  // namespace vexo::backend
