#include "game/services/protocol/SqliteLeaderboardStore.h"

#include <sqlite3.h>

#include "game/services/protocol/DisplayNames.h"

namespace vexo::backend {

// A prepared statement with bound parameters, finalised when it goes out of scope.
class SqliteLeaderboardStore::Statement {
 public:
  Statement(SqliteLeaderboardStore& store, const char* sql) : store_(store) {
    if (sqlite3_prepare_v2(store.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) store.Fail("prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) store_.Fail("bind");
    return *this;
  }
  Statement& Bind(int index, std::int64_t number) {
    if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) store_.Fail("bind");
    return *this;
  }
  // True while there is a row; false when done. Throws on errors.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (rc == SQLITE_CONSTRAINT) {
      constraint_ = true;
      return false;
    }
    store_.Fail("step");
  }
  bool violatedConstraint() const { return constraint_; }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  SqliteLeaderboardStore& store_;
  sqlite3_stmt* stmt_ = nullptr;
  bool constraint_ = false;
};

SqliteLeaderboardStore::SqliteLeaderboardStore(const std::filesystem::path& file) : path_(file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreUnavailable("leaderboard store " + path_.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 2000);
  try {
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("CREATE TABLE IF NOT EXISTS players(player_id TEXT PRIMARY KEY, credential TEXT NOT NULL UNIQUE,"
         " display_name TEXT UNIQUE)");
    Exec("CREATE TABLE IF NOT EXISTS tickets(ticket TEXT PRIMARY KEY, player_id TEXT NOT NULL,"
         " expires_ms INTEGER NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, player_id TEXT NOT NULL, value INTEGER NOT NULL,"
         " PRIMARY KEY(board, player_id))");
    Exec("CREATE INDEX IF NOT EXISTS tickets_player ON tickets(player_id)");
    Exec("CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, value DESC, player_id DESC)");
    AddNameKeys();
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteLeaderboardStore::~SqliteLeaderboardStore() { sqlite3_close(db_); }

// Names are unique by their key (DisplayNames.h). A file from before keys gets
// the column, and each named player the key of its name; of two old names
// with one key the first keeps the key, the other keeps its name unguarded.
void SqliteLeaderboardStore::AddNameKeys() {
  sqlite3_stmt* probe = nullptr;
  const bool hasColumn = sqlite3_prepare_v2(db_, "SELECT name_key FROM players LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (hasColumn) {
    Exec("CREATE UNIQUE INDEX IF NOT EXISTS players_name_key ON players(name_key)");
    return;
  }
  Exec("BEGIN IMMEDIATE");
  try {
    Exec("ALTER TABLE players ADD COLUMN name_key TEXT");
    Exec("CREATE UNIQUE INDEX IF NOT EXISTS players_name_key ON players(name_key)");
    std::vector<std::pair<std::string, std::string>> named;
    {
      Statement select(*this, "SELECT player_id, display_name FROM players WHERE display_name IS NOT NULL");
      while (select.Step()) named.emplace_back(select.Text(0), select.Text(1));
    }
    for (const auto& [player, name] : named) {
      Statement update(*this, "UPDATE players SET name_key = ?1 WHERE player_id = ?2");
      update.Bind(1, DisplayNameKey(name)).Bind(2, player).Step();
    }
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteLeaderboardStore::Exec(const char* sql) {
  Statement statement(*this, sql);
  while (statement.Step()) {
  }
}

void SqliteLeaderboardStore::Fail(const std::string& what) const {
  throw StoreUnavailable("leaderboard store " + path_.string() + ": " + what + ": " + sqlite3_errmsg(db_));
}

std::optional<StoredPlayer> SqliteLeaderboardStore::FindOrCreatePlayer(const std::string& credentialDigest,
                                                                       const std::string& newPlayerId, bool create) {
  std::lock_guard lock(mutex_);
  auto find = [&]() -> std::optional<StoredPlayer> {
    Statement select(*this, "SELECT player_id, display_name FROM players WHERE credential = ?1");
    select.Bind(1, credentialDigest);
    if (!select.Step()) return std::nullopt;
    StoredPlayer player{select.Text(0), std::nullopt, false};
    if (!select.IsNull(1)) player.displayName = select.Text(1);
    return player;
  };
  if (auto found = find()) return found;
  if (!create) return std::nullopt;
  Statement insert(*this, "INSERT INTO players(player_id, credential) VALUES(?1, ?2) ON CONFLICT(credential) DO NOTHING");
  insert.Bind(1, newPlayerId).Bind(2, credentialDigest).Step();
  if (insert.violatedConstraint()) Fail("player id already taken");
  auto made = find();
  if (made && made->playerId == newPlayerId) made->newlyCreated = true;
  return made;
}

std::optional<std::string> SqliteLeaderboardStore::DisplayNameOf(const std::string& playerId) {
  std::lock_guard lock(mutex_);
  Statement select(*this, "SELECT display_name FROM players WHERE player_id = ?1");
  select.Bind(1, playerId);
  if (!select.Step() || select.IsNull(0)) return std::nullopt;
  return select.Text(0);
}

bool SqliteLeaderboardStore::SetDisplayName(const std::string& playerId, const std::string& name) {
  std::lock_guard lock(mutex_);
  Statement update(*this, "UPDATE players SET display_name = ?1, name_key = ?3 WHERE player_id = ?2");
  update.Bind(1, name).Bind(2, playerId).Bind(3, DisplayNameKey(name)).Step();
  return !update.violatedConstraint();
}

void SqliteLeaderboardStore::PutTicket(const std::string& ticketDigest, const std::string& playerId,
                                       std::int64_t nowMs, std::int64_t lifetimeMs) {
  std::lock_guard lock(mutex_);
  Exec("BEGIN IMMEDIATE");
  try {
    Statement revoke(*this, "DELETE FROM tickets WHERE player_id = ?1");
    revoke.Bind(1, playerId).Step();
    Statement insert(*this, "INSERT OR REPLACE INTO tickets(ticket, player_id, expires_ms) VALUES(?1, ?2, ?3)");
    insert.Bind(1, ticketDigest).Bind(2, playerId).Bind(3, nowMs + lifetimeMs).Step();
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::size_t SqliteLeaderboardStore::SweepExpiredTickets(std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  Statement erase(*this, "DELETE FROM tickets WHERE expires_ms <= ?1");
  erase.Bind(1, nowMs).Step();
  return std::size_t(sqlite3_changes(db_));
}

std::optional<std::string> SqliteLeaderboardStore::PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  Statement select(*this, "SELECT player_id, expires_ms FROM tickets WHERE ticket = ?1");
  select.Bind(1, ticketDigest);
  if (!select.Step()) return std::nullopt;
  if (select.Int(1) <= nowMs) {
    Statement erase(*this, "DELETE FROM tickets WHERE expires_ms <= ?1");
    erase.Bind(1, nowMs).Step();
    return std::nullopt;
  }
  return select.Text(0);
}

void SqliteLeaderboardStore::SubmitBest(const std::string& board, const std::string& playerId, int value) {
  std::lock_guard lock(mutex_);
  Statement upsert(*this,
                   "INSERT INTO scores(board, player_id, value) VALUES(?1, ?2, ?3)"
                   " ON CONFLICT(board, player_id) DO UPDATE SET value = excluded.value WHERE excluded.value > scores.value");
  upsert.Bind(1, board).Bind(2, playerId).Bind(3, std::int64_t(value)).Step();
}

std::vector<LeaderboardRow> SqliteLeaderboardStore::Top(const std::string& board, int start, int count) {
  std::lock_guard lock(mutex_);
  Statement select(*this,
                   "SELECT s.player_id, p.display_name, s.value FROM scores s LEFT JOIN players p USING(player_id)"
                   " WHERE s.board = ?1 ORDER BY s.value DESC, s.player_id DESC LIMIT ?2 OFFSET ?3");
  select.Bind(1, board).Bind(2, std::int64_t(count)).Bind(3, std::int64_t(start));
  std::vector<LeaderboardRow> rows;
  while (select.Step()) {
    LeaderboardRow row;
    row.position = start + int(rows.size());
    row.playerId = select.Text(0);
    if (!select.IsNull(1)) row.displayName = select.Text(1);
    row.statValue = int(select.Int(2));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vexo::backend
