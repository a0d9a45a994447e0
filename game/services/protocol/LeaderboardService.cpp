/*
 * Takes a request from its size and path checks to a single reply, held in a shared Call that the
 * store callbacks capture and so keep alive. Login needs no ticket; the other paths first resolve
 * the ticket's digest to a player and pass the ticket's rate limit. Handlers check the body before
 * asking the store and answer from its callback. Some callbacks capture the service itself, so it
 * must outlive its pending requests. A store answer without a value is a failure and becomes 503,
 * while an empty optional or false inside one is an ordinary "no".
 */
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
}  // namespace

// One request on its way through the store: answered once.
struct LeaderboardService::Call {
  WireRequest request;
  RequestOutcome outcome;
  Reply reply;
  // The reply is moved out and cleared before it is called, so a second Finish does nothing. The
  // explicit null matters because a moved-from std::function is left in an unspecified state.
  void Finish(WireResponse response) {
    Reply done = std::move(reply);
    reply = nullptr;
    if (done) done(std::move(response), outcome);
  }
  // The outcome must be filled in before Finish, which passes it to the reply; callers with a
  // detail to log set it before coming here.
  void Refuse(int status, int code, const std::string& message) {
    outcome.errorCode = code;
    Finish(Error(status, code, message));
  }
  // The store failed: 503, the reason in the log only.
  void Unavailable(const std::string& why) {
    outcome.errorCode = kStoreUnavailable;
    outcome.detail = why;
    Finish(Error(503, kStoreUnavailable, "the leaderboard store is unavailable"));
  }
  // When this returns nothing the 400 has already been sent, so the caller must just return.
  template <typename T>
  std::optional<T> Parse() {
    std::string why;
    auto message = Decode<T>(request.body, &why);
    if (!message) {
      outcome.detail = why;
      Refuse(400, kInvalidRequest, why);
    }
    return message;
  }
};

// The limiters read the member options_, because the parameter has been moved from by the time
// they are built.
LeaderboardService::LeaderboardService(AsyncLeaderboardStore& store, ServiceOptions options)
    : store_(store),
      options_(std::move(options)),
      perTicket_({options_.ratePerSecond, options_.rateBurst}),
      loginsPerAddress_(options_.loginsPerAddress),
      loginsPerCredential_(options_.loginsPerCredential),
      accountsPerAddress_(options_.accountsPerAddress) {}

// inline_ is declared before store_ and so is built first; store_ can then be bound to it.
LeaderboardService::LeaderboardService(LeaderboardStore& store, ServiceOptions options)
    : inline_(std::make_unique<InlineStore>(store)),
      store_(*inline_),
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
  struct Result {
    bool done = false;
    WireResponse response;
    RequestOutcome outcome;
  };
  // Shared with the callback, so a store that answers after this function has returned writes to
  // live memory and its late answer is dropped.
  auto result = std::make_shared<Result>();
  Handle(request, [result](WireResponse response, const RequestOutcome& outcome) {
    *result = {true, std::move(response), outcome};
  });
  if (!result->done) {
    // Only a store with an event loop answers later, and this caller has none.
    result->outcome.errorCode = kStoreUnavailable;
    result->response = Error(503, kStoreUnavailable, "the leaderboard store did not answer in place");
  }
  if (outcomeOut) *outcomeOut = result->outcome;
  return std::move(result->response);
}

void LeaderboardService::Handle(WireRequest request, Reply reply) {
  auto call = std::make_shared<Call>();
  call->request = std::move(request);
  call->reply = std::move(reply);
  // Refers into the call, since the request parameter has been moved from.
  const WireRequest& r = call->request;
  // Size is checked before anything is parsed or looked up; a body of exactly 16384 bytes passes.
  if (r.body.size() > kMaxBodyBytes) return call->Refuse(413, kBodyTooLarge, "request body over 16 KB");
  if (r.path == kLoginPath) return Login(call);
  const bool known = r.path == kDisplayNamePath || r.path == kStatisticsPath || r.path == kLeaderboardPath;
  if (!known) return call->Refuse(404, kNotFound, "no such request");
  if (r.ticket.empty()) return call->Refuse(401, kNotAuthenticated, "a session ticket is required");
  // The store and the limiter are given the digest, not the ticket itself.
  const std::string ticketDigest = Digest(r.ticket);
  store_.PlayerOfTicket(ticketDigest, Now(), [this, call, ticketDigest](StoreAnswer<std::optional<std::string>> a) {
    if (!a.value) return call->Unavailable(a.failure);
    if (!*a.value) return call->Refuse(401, kNotAuthenticated, "unknown or expired session ticket");
    call->outcome.playerId = **a.value;
    // Taken only after the store has recognised the ticket, so unknown tickets never reach this
    // limiter. The player is already in the outcome, so a 429 can be logged with its player.
    if (!perTicket_.Take(ticketDigest, Now())) return call->Refuse(429, kRateLimited, "too many requests");
    Authenticated(call, **a.value);
  });
}

// The leaderboard is the fall-through, because Handle lets only three paths get this far. A new
// path needs a branch here as well as a place in Handle's list.
void LeaderboardService::Authenticated(const CallPtr& call, const std::string&) {
  const std::string& path = call->request.path;
  if (path == kDisplayNamePath) return UpdateDisplayName(call);
  if (path == kStatisticsPath) return UpdateStatistics(call);
  GetLeaderboard(call);
}

void LeaderboardService::Login(const CallPtr& call) {
  auto login = call->Parse<LoginRequest>();
  if (!login) return;
  if (login->credential.size() < 16 || login->credential.size() > kMaxCredentialLength) {
    return call->Refuse(400, kInvalidRequest, "the device credential must be 16 to 256 characters");
  }
  // An empty title id in the options turns this check off.
  if (!options_.titleId.empty() && login->titleId != options_.titleId) {
    return call->Refuse(400, kInvalidRequest, "unknown title id");
  }
  const std::string credentialDigest = Digest(login->credential);
  const std::int64_t now = Now();
  const std::string& remote = call->request.remote;
  const bool fromAddress = !remote.empty();
  // The address is tested first, and a refusal there skips the credential's limiter. Without an
  // address only the credential limit applies.
  if ((fromAddress && !loginsPerAddress_.Take(remote, now)) || !loginsPerCredential_.Take(credentialDigest, now)) {
    return call->Refuse(429, kRateLimited, "too many logins; try again later");
  }
  // A new account only while the address may make one: else the login finds an existing one or is refused.
  const bool mayCreate = !fromAddress || accountsPerAddress_.Has(remote, now);
  // Copied out because the callback may run after the parsed login is gone.
  const bool create = login->createAccount;
  const bool withProfile = login->getPlayerProfile;
  store_.FindOrCreatePlayer(
      credentialDigest, RandomHex(kPlayerIdBytes), create && mayCreate,
      [this, call, create, mayCreate, withProfile](StoreAnswer<std::optional<StoredPlayer>> a) {
        if (!a.value) return call->Unavailable(a.failure);
        const std::optional<StoredPlayer>& player = *a.value;
        // 429 is kept for an account that was asked for but withheld by the address limit. Other
        // missing players get 401, such as a login with createAccount false.
        if (!player && create && !mayCreate) {
          return call->Refuse(429, kRateLimited, "too many new accounts from this address; try again later");
        }
        if (!player) return call->Refuse(401, kNotAuthenticated, "no account for this device");
        // Has only asked beforehand; the allowance is taken here, once an account was really made,
        // so logins to existing accounts do not use it up.
        if (player->newlyCreated && !call->request.remote.empty()) accountsPerAddress_.Take(call->request.remote, Now());
        call->outcome.playerId = player->playerId;
        // The answer waits here until the store has taken the ticket's digest, so the client never
        // receives a ticket whose storing failed.
        auto answer = std::make_shared<LoginAnswer>();
        answer->playerId = player->playerId;
        answer->ticket = RandomHex(kTicketBytes);
        answer->newlyCreated = player->newlyCreated;
        answer->hasProfile = withProfile;
        answer->displayName = player->displayName;
        // The account's earlier ticket, if any, stops working here.
        store_.PutTicket(Digest(answer->ticket), player->playerId, Now(), options_.ticketLifetimeMs,
                         [call, answer](StoreAnswer<bool> put) {
                           if (!put.value) return call->Unavailable(put.failure);
                           call->Finish(Ok(Encode(*answer)));
                         });
      });
}

void LeaderboardService::UpdateDisplayName(const CallPtr& call) {
  auto update = call->Parse<DisplayNameRequest>();
  if (!update) return;
  std::string why;
  auto name = NormalizeDisplayName(update->displayName, &why);
  if (!name) {
    call->outcome.detail = why;
    return call->Refuse(400, kInvalidDisplayName, why);
  }
  // The client gets this normalised text back, which may differ from what it sent: " Ann " is
  // answered as "Ann".
  std::string text = name->text;
  store_.SetDisplayName(call->outcome.playerId, text, [call, text](StoreAnswer<bool> a) {
    if (!a.value) return call->Unavailable(a.failure);
    if (!*a.value) return call->Refuse(409, kNameNotAvailable, "that display name is taken");
    call->Finish(Ok(Encode(DisplayNameAnswer{text})));
  });
}

void LeaderboardService::UpdateStatistics(const CallPtr& call) {
  auto update = call->Parse<StatisticsRequest>();
  if (!update) return;
  // Checked as a whole first: a refused request changes nothing.
  for (const auto& statistic : update->statistics) {
    // The catalogue's refusal comes first and supplies the message; the name and lap time rules
    // below still apply to whatever it lets through.
    if (options_.boards) {
      if (auto refusal = options_.boards->Refusal(statistic.name, statistic.value)) {
        call->outcome.detail = *refusal;
        return call->Refuse(400, kInvalidStatistic, *refusal);
      }
    }
    if (!IsStageStatisticName(statistic.name)) return call->Refuse(400, kInvalidStatistic, "unknown statistic");
    if (!IsLapTimeScore(statistic.value)) {
      return call->Refuse(400, kInvalidStatistic, "the value is not a lap time score");
    }
  }
  // Must be answered here: with nothing to submit no callback would run, and the reply would never
  // come.
  if (update->statistics.empty()) return call->Finish(Ok(Encode(StatisticsAnswer{})));
  // All at once; answered when the last is stored (503 if any failed).
  struct Batch {
    std::size_t left = 0;
    std::string failure;
  };
  auto batch = std::make_shared<Batch>();
  // The full count is set before the first submit. A store that answers in place runs the callback
  // inside the loop, and counting up as it goes would reach zero after the first score and answer
  // too early.
  batch->left = update->statistics.size();
  for (const auto& statistic : update->statistics) {
    store_.SubmitBest(statistic.name, call->outcome.playerId, statistic.value, [call, batch](StoreAnswer<bool> a) {
      // Only the first failure is kept. An empty reason is replaced, since an empty string means
      // success below.
      if (!a.value && batch->failure.empty()) batch->failure = a.failure.empty() ? "store failed" : a.failure;
      // With three scores, left goes 2, 1, 0 and the callback that reaches 0 answers. A failure
      // does not stop the others, so some scores may be stored even when the answer is 503.
      if (--batch->left > 0) return;
      if (!batch->failure.empty()) return call->Unavailable(batch->failure);
      call->Finish(Ok(Encode(StatisticsAnswer{})));
    });
  }
}

void LeaderboardService::GetLeaderboard(const CallPtr& call) {
  auto query = call->Parse<LeaderboardRequest>();
  if (!query) return;
  if (!IsStageStatisticName(query->statisticName) ||
      (options_.boards && options_.boards->UnknownBoard(query->statisticName))) {
    return call->Refuse(400, kInvalidStatistic, "unknown statistic");
  }
  // Zero rows is refused rather than answered with an empty list. A start position of exactly
  // 1000000 still passes.
  if (query->startPosition < 0 || query->startPosition > 1000000 || query->maxResultsCount < 1 ||
      query->maxResultsCount > kMaxLeaderboardRows) {
    return call->Refuse(400, kInvalidRequest, "start position >= 0 and 1 to 50 rows");
  }
  store_.Top(query->statisticName, query->startPosition, query->maxResultsCount,
             [call](StoreAnswer<std::vector<LeaderboardRow>> a) {
               if (!a.value) return call->Unavailable(a.failure);
               LeaderboardAnswer answer;
               answer.leaderboard = std::move(*a.value);
               call->Finish(Ok(Encode(answer)));
             });
}

}  // namespace vexo::backend
