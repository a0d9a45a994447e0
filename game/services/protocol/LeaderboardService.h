#pragma once
// The leaderboard service's request handling, shared by vexo-backend (behind
// HTTP) and the game's embedded local service (called directly): checks every
// request, resolves the player from the ticket, and talks to the store.
// Thread-safe when the store is.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
  explicit LeaderboardService(LeaderboardStore& store, ServiceOptions options = {});

  WireResponse Handle(const WireRequest& request, RequestOutcome* outcome = nullptr);
  // Drops expired tickets from the store (on a timer); returns how many. Throws StoreUnavailable.
  std::size_t SweepExpiredTickets();

  // An error answer in the protocol's shape.
  static WireResponse Error(int status, int code, const std::string& message);

 private:
  std::int64_t Now() const;
  WireResponse Login(const WireRequest& request, RequestOutcome& outcome);
  WireResponse UpdateDisplayName(const std::string& playerId, const WireRequest& request, RequestOutcome& outcome);
  WireResponse UpdateStatistics(const std::string& playerId, const WireRequest& request, RequestOutcome& outcome);
  WireResponse GetLeaderboard(const WireRequest& request, RequestOutcome& outcome);

  LeaderboardStore& store_;
  ServiceOptions options_;
  RateLimiter perTicket_;
  RateLimiter loginsPerAddress_;
  RateLimiter loginsPerCredential_;
  RateLimiter accountsPerAddress_;
};

}  // namespace vexo::backend
