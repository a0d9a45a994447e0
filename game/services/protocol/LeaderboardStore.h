#pragma once
// Where the leaderboard service keeps accounts, tickets and scores. The
// service core speaks only to this interface; SQLite (the embedded service and
// vexo-backend's default) and Redis (vexo-backend shared by several processes)
// implement it. Implementations are safe to call from several threads.
//
// Credentials and tickets reach the store only as digests (Digest below), so
// a copy of the store opens no account.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/services/protocol/BackendProtocol.h"

namespace vexo::backend {

// The store could not be reached or refused the operation; the service answers 503.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StoredPlayer {
  std::string playerId;
  std::optional<std::string> displayName;
  bool newlyCreated = false;
};

class LeaderboardStore {
 public:
  virtual ~LeaderboardStore() = default;

  // The account of this credential digest. When there is none and `create` is
  // set, one is made with `newPlayerId`; two racing logins get the same account.
  virtual std::optional<StoredPlayer> FindOrCreatePlayer(const std::string& credentialDigest,
                                                         const std::string& newPlayerId, bool create) = 0;
  virtual std::optional<std::string> DisplayNameOf(const std::string& playerId) = 0;
  // False (and nothing changed) when another player holds `name` or a name of
  // the same key (DisplayNameKey). `name` is in its stored form (NormalizeDisplayName).
  virtual bool SetDisplayName(const std::string& playerId, const std::string& name) = 0;

  // A ticket valid from `nowMs` for `lifetimeMs` (wall-clock milliseconds:
  // shared by every process). It replaces the player's earlier ticket: an
  // account has one live ticket, so the table holds at most one per account.
  virtual void PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                         std::int64_t lifetimeMs) = 0;
  // The player of a ticket that has not expired at `nowMs`.
  virtual std::optional<std::string> PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs) = 0;
  // Removes tickets expired at `nowMs`; returns how many (0 where tickets expire by themselves).
  virtual std::size_t SweepExpiredTickets(std::int64_t nowMs) = 0;

  // Keeps the higher of the stored value and `value`.
  virtual void SubmitBest(const std::string& board, const std::string& playerId, int value) = 0;
  // Rows from rank `start`, best first (ties: higher player id first), at most `count`.
  virtual std::vector<LeaderboardRow> Top(const std::string& board, int start, int count) = 0;
};

// SHA-256 of a secret, as lowercase hex.
std::string Digest(const std::string& secret);

}  // namespace vexo::backend
