#pragma once
// The leaderboard service's request handling, shared by vexo-backend (behind
// HTTP, on its event loops) and the game's embedded local service (called
// directly): checks every request, resolves the player from the ticket, and
// talks to the store. Thread-safe when the store is.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/services/protocol/AsyncLeaderboardStore.h"
#include "game/services/protocol/BackendProtocol.h"
#include "game/services/protocol/LeaderboardStore.h"
#include "game/services/protocol/RateLimits.h"
#include "game/services/protocol/StageBoards.h"

namespace vexo::backend {

struct ServiceOptions {
  std::string titleId = "VEXO";                 // logins naming another title are refused
  std::int64_t ticketLifetimeMs = 24 * 3600 * 1000;
  double ratePerSecond = 0;                     // per ticket; 0 turns the limit off
  double rateBurst = 0;                         // requests allowed at once (at least 1)
  // Logins by client address and by credential, and new accounts by address
  // (addresses only over HTTP: the embedded service has none). Off by default.
  RateLimit loginsPerAddress;
  RateLimit loginsPerCredential;
  RateLimit accountsPerAddress;
  std::function<std::int64_t()> nowMs;          // wall-clock ms; default: the system clock
  // The catalogue's boards and their floors; null takes any "Stage{n}Leaderboard"
  // (the game's embedded service, which only the game itself talks to).
  std::shared_ptr<const StageBoards> boards;
};

// What one request did, for the caller's log line. Never holds a secret.
struct RequestOutcome {
  std::string playerId;  // empty when no player was resolved
  int errorCode = 0;     // 0 on success
  std::string detail;    // why a request was refused (no secrets)
};

class LeaderboardService {
 public:
  using Reply = std::function<void(WireResponse, const RequestOutcome&)>;

  // Over a store answering on the caller's thread (see AsyncLeaderboardStore).
  LeaderboardService(AsyncLeaderboardStore& store, ServiceOptions options = {});
  // Over a blocking store, called in place.
  explicit LeaderboardService(LeaderboardStore& store, ServiceOptions options = {});

  // Answers `request` through `reply`, exactly once, on the calling thread
  // (at once, or from its event loop once the store has answered).
  void Handle(WireRequest request, Reply reply);
  // The answer of a store that answers in place (the blocking one): for
  // callers without an event loop.
  WireResponse Handle(const WireRequest& request, RequestOutcome* outcome = nullptr);
  // Drops expired tickets from the store (on a timer); returns how many. Throws StoreUnavailable.
  std::size_t SweepExpiredTickets();

  // An error answer in the protocol's shape.
  static WireResponse Error(int status, int code, const std::string& message);

 private:
  struct Call;
  using CallPtr = std::shared_ptr<Call>;
  std::int64_t Now() const;
  void Authenticated(const CallPtr& call, const std::string& playerId);
  void Login(const CallPtr& call);
  void UpdateDisplayName(const CallPtr& call);
  void UpdateStatistics(const CallPtr& call);
  void GetLeaderboard(const CallPtr& call);

  std::unique_ptr<InlineStore> inline_;  // when made over a blocking store
  AsyncLeaderboardStore& store_;
  ServiceOptions options_;
  RateLimiter perTicket_;
  RateLimiter loginsPerAddress_;
  RateLimiter loginsPerCredential_;
  RateLimiter accountsPerAddress_;
};

}  // namespace vexo::backend
