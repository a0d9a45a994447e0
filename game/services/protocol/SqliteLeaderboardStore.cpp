/*
 * Turns each store call into cached SQL: a method locks the writer or borrows a Reader, builds a
 * Statement on that connection, binds, steps and reads columns. The Statement is declared after
 * the lock or the Reader, so it is reset before the connection is given up. Errors from prepare,
 * bind and step leave as StoreUnavailable, while a constraint violation becomes a flag for the
 * caller to read. The constructor builds the schema before it starts the checkpoint thread, and
 * the destructor joins that thread before the connections close.
 */
#include "game/services/protocol/SqliteLeaderboardStore.h"

#include <sqlite3.h>

#include "game/services/protocol/DisplayNames.h"

namespace vexo::backend {

// Statements go first: sqlite3_close refuses a connection that still has unfinalized ones and
// leaves it open.
SqliteLeaderboardStore::Connection::~Connection() {
  for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
  sqlite3_close(db);
}

// A connection's prepared statement with bound parameters, reset for the next
// use when it goes out of scope.
class SqliteLeaderboardStore::Statement {
 public:
  // The cache compares the pointer, not the characters, so `sql` must stay valid as long as the
  // connection, as string literals do.
  Statement(const SqliteLeaderboardStore& store, Connection& connection, const char* sql)
      : store_(store), db_(connection.db) {
    sqlite3_stmt*& cached = connection.statements[sql];
    if (!cached && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr) != SQLITE_OK) {
      connection.statements.erase(sql);
      store.Fail(db_, "prepare");
    }
    stmt_ = cached;
  }
  ~Statement() {
    // A SELECT left unreset would keep its read transaction open and hold back the checkpoints.
    // Clearing the bindings keeps this call's values out of the next use.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameter indexes start at 1; the column indexes of Text, IsNull and Int start at 0.
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as DisplayNameKey(name) may
    // be bound.
    if (sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail("bind");
    return *this;
  }
  Statement& Bind(int index, std::int64_t number) {
    if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) Fail("bind");
    return *this;
  }
  // True while there is a row; false when done. Throws on errors.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Open leaves extended result codes off, so a unique, primary key or not-null violation
    // arrives as this one code.
    if (rc == SQLITE_CONSTRAINT) {
      constraint_ = true;
      return false;
    }
    Fail("step");
  }
  bool violatedConstraint() const { return constraint_; }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    // The text is fetched before its length, since fetching may convert the value. NULL reads as
    // an empty string; callers that must tell them apart ask IsNull.
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  [[noreturn]] void Fail(const char* what) const { store_.Fail(db_, what); }
  const SqliteLeaderboardStore& store_;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool constraint_ = false;
};

// A reader connection borrowed from the pool (the writer where there is no pool).
class SqliteLeaderboardStore::Reader {
 public:
  explicit Reader(SqliteLeaderboardStore& store) : store_(store) {
    // Another connection to ":memory:" would open its own empty database, so the reader shares the
    // writer and holds its mutex until it is destroyed.
    if (!store.shared_) {
      lock_ = std::unique_lock(store.writerMutex_);
      connection_ = store.writer_.get();
      return;
    }
    {
      std::lock_guard lock(store.readersMutex_);
      if (!store.idleReaders_.empty()) {
        owned_ = std::move(store.idleReaders_.back());
        store.idleReaders_.pop_back();
      }
    }
    // Opened outside the pool's lock, so a slow open does not hold up other readers. The pool
    // grows to the largest number of readers alive at once.
    if (!owned_) owned_ = store.Open(true);
    connection_ = owned_.get();
  }
  ~Reader() {
    if (!owned_) return;
    std::lock_guard lock(store_.readersMutex_);
    store_.idleReaders_.push_back(std::move(owned_));
  }
  Connection& operator*() const { return *connection_; }

 private:
  SqliteLeaderboardStore& store_;
  std::unique_lock<std::recursive_mutex> lock_;
  std::unique_ptr<Connection> owned_;
  Connection* connection_ = nullptr;
};

std::unique_ptr<SqliteLeaderboardStore::Connection> SqliteLeaderboardStore::Open(bool readOnly) {
  auto connection = std::make_unique<Connection>();
  // NOMUTEX turns off SQLite's own locking of the connection, so one thread at a time may use it:
  // the writer mutex, the pool and the checkpointer's private connection see to that.
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  // SQLite can hand back a handle even when opening fails; the Connection already owns it, so the
  // throw still closes it after the message has been copied.
  if (sqlite3_open_v2(path_.c_str(), &connection->db, flags, nullptr) != SQLITE_OK) {
    const std::string message = connection->db ? sqlite3_errmsg(connection->db) : "out of memory";
    throw StoreUnavailable("leaderboard store " + path_.string() + ": " + message);
  }
  // A statement that meets another connection's lock waits up to 2 seconds before it fails as
  // busy.
  sqlite3_busy_timeout(connection->db, 2000);
  return connection;
}

SqliteLeaderboardStore::SqliteLeaderboardStore(const std::filesystem::path& file)
    : path_(file), shared_(file != ":memory:") {
  writer_ = Open(false);
  Exec(*writer_, "PRAGMA journal_mode=WAL");
  Exec(*writer_, "PRAGMA synchronous=NORMAL");
  // UNIQUE lets many rows hold NULL, so players without a name do not clash.
  Exec(*writer_, "CREATE TABLE IF NOT EXISTS players(player_id TEXT PRIMARY KEY, credential TEXT NOT NULL UNIQUE,"
                 " display_name TEXT UNIQUE)");
  Exec(*writer_, "CREATE TABLE IF NOT EXISTS tickets(ticket TEXT PRIMARY KEY, player_id TEXT NOT NULL,"
                 " expires_ms INTEGER NOT NULL)");
  Exec(*writer_, "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, player_id TEXT NOT NULL,"
                 " value INTEGER NOT NULL, PRIMARY KEY(board, player_id))");
  Exec(*writer_, "CREATE INDEX IF NOT EXISTS tickets_player ON tickets(player_id)");
  // Same columns and directions as the ORDER BY in Top, so a page can be read in index order
  // without sorting the board.
  Exec(*writer_, "CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, value DESC, player_id DESC)");
  AddNameKeys();
  if (shared_) {
    // Commits never checkpoint (that is where the disk is synced); the helper does.
    Exec(*writer_, "PRAGMA wal_autocheckpoint=0");
    Exec(*writer_, "PRAGMA journal_size_limit=67108864");
    checkpointer_ = std::thread([this] { Checkpoints(); });
  }
}

SqliteLeaderboardStore::~SqliteLeaderboardStore() {
  {
    // Set under the mutex, so the helper cannot test the flag, miss the wake-up and then sleep out
    // its full second.
    std::lock_guard lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointWake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

void SqliteLeaderboardStore::Checkpoints() {
  std::unique_ptr<Connection> own;
  try {
    own = Open(false);
    // A connection learns of the write-ahead log only when it first reads the file.
    Exec(*own, "PRAGMA journal_mode=WAL");
  } catch (const StoreUnavailable&) {
    return;  // the writer's connection will report the file's trouble
  }
  std::unique_lock lock(checkpointMutex_);
  while (!stopping_) {
    // An early wake only brings a checkpoint forward. When the destructor wakes the helper, one
    // last checkpoint runs before the loop ends.
    checkpointWake_.wait_for(lock, std::chrono::seconds(1));
    // Passive: copies what no reader needs back into the file, blocking nobody.
    sqlite3_wal_checkpoint_v2(own->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

void SqliteLeaderboardStore::Exec(Connection& connection, const char* sql) {
  if (sqlite3_exec(connection.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(connection.db, sql);
}

// Names are unique by their key (DisplayNames.h). A file from before keys gets
// the column, and each named player the key of its name; of two old names
// with one key the first keeps the key, the other keeps its name unguarded.
void SqliteLeaderboardStore::AddNameKeys() {
  // Preparing fails when the column is missing, so the probe is never run. A new database takes
  // the long way below too, because CREATE TABLE does not include name_key.
  sqlite3_stmt* probe = nullptr;
  const bool hasColumn =
      sqlite3_prepare_v2(writer_->db, "SELECT name_key FROM players LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (hasColumn) {
    Exec(*writer_, "CREATE UNIQUE INDEX IF NOT EXISTS players_name_key ON players(name_key)");
    return;
  }
  Exec(*writer_, "BEGIN IMMEDIATE");
  try {
    Exec(*writer_, "ALTER TABLE players ADD COLUMN name_key TEXT");
    Exec(*writer_, "CREATE UNIQUE INDEX IF NOT EXISTS players_name_key ON players(name_key)");
    std::vector<std::pair<std::string, std::string>> named;
    {
      // The rows are collected and the SELECT is reset before any update, so the table does not
      // change under an open cursor.
      Statement select(*this, *writer_, "SELECT player_id, display_name FROM players WHERE display_name IS NOT NULL");
      while (select.Step()) named.emplace_back(select.Text(0), select.Text(1));
    }
    for (const auto& [player, name] : named) {
      Statement update(*this, *writer_, "UPDATE players SET name_key = ?1 WHERE player_id = ?2");
      // The constraint flag is left unread: a clash leaves that name_key NULL and the loop goes
      // on.
      update.Bind(1, DisplayNameKey(name)).Bind(2, player).Step();
    }
    Exec(*writer_, "COMMIT");
  } catch (...) {
    // Calls SQLite directly rather than through Exec, so a failing rollback cannot replace the
    // exception being rethrown.
    sqlite3_exec(writer_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteLeaderboardStore::Fail(sqlite3* db, const std::string& what) const {
  throw StoreUnavailable("leaderboard store " + path_.string() + ": " + what + ": " + sqlite3_errmsg(db));
}

std::optional<StoredPlayer> SqliteLeaderboardStore::FindPlayer(Connection& connection,
                                                               const std::string& credentialDigest) {
  Statement select(*this, connection, "SELECT player_id, display_name FROM players WHERE credential = ?1");
  select.Bind(1, credentialDigest);
  if (!select.Step()) return std::nullopt;
  StoredPlayer player{select.Text(0), std::nullopt, false};
  if (!select.IsNull(1)) player.displayName = select.Text(1);
  return player;
}

// A known credential is answered by a reader without waiting for the writer. The inner scope gives
// the reader back before the writer is locked.
std::optional<StoredPlayer> SqliteLeaderboardStore::FindOrCreatePlayer(const std::string& credentialDigest,
                                                                       const std::string& newPlayerId, bool create) {
  {
    Reader reader(*this);
    if (auto found = FindPlayer(*reader, credentialDigest)) return found;
  }
  if (!create) return std::nullopt;
  std::lock_guard lock(writerMutex_);
  Statement insert(*this, *writer_,
                   "INSERT INTO players(player_id, credential) VALUES(?1, ?2) ON CONFLICT(credential) DO NOTHING");
  insert.Bind(1, newPlayerId).Bind(2, credentialDigest).Step();
  if (insert.violatedConstraint()) Fail(writer_->db, "player id already taken");
  // Looks again because another login may have inserted first. If two logins bring ids A and B and
  // A wins, B's insert does nothing, this finds A, and newlyCreated stays false for B.
  auto made = FindPlayer(*writer_, credentialDigest);
  if (made && made->playerId == newPlayerId) made->newlyCreated = true;
  return made;
}

std::optional<std::string> SqliteLeaderboardStore::DisplayNameOf(const std::string& playerId) {
  Reader reader(*this);
  Statement select(*this, *reader, "SELECT display_name FROM players WHERE player_id = ?1");
  select.Bind(1, playerId);
  if (!select.Step() || select.IsNull(0)) return std::nullopt;
  return select.Text(0);
}

bool SqliteLeaderboardStore::SetDisplayName(const std::string& playerId, const std::string& name) {
  std::lock_guard lock(writerMutex_);
  Statement update(*this, *writer_, "UPDATE players SET display_name = ?1, name_key = ?3 WHERE player_id = ?2");
  update.Bind(1, name).Bind(2, playerId).Bind(3, DisplayNameKey(name)).Step();
  return !update.violatedConstraint();
}

void SqliteLeaderboardStore::PutTicket(const std::string& ticketDigest, const std::string& playerId,
                                       std::int64_t nowMs, std::int64_t lifetimeMs) {
  std::lock_guard lock(writerMutex_);
  // A savepoint: inside a batch's transaction it nests.
  Exec(*writer_, "SAVEPOINT put_ticket");
  try {
    {
      // Revoking and inserting stand or fall together; otherwise a failed insert would leave the
      // player without the old ticket as well.
      Statement revoke(*this, *writer_, "DELETE FROM tickets WHERE player_id = ?1");
      revoke.Bind(1, playerId).Step();
    }
    {
      Statement insert(*this, *writer_,
                       "INSERT OR REPLACE INTO tickets(ticket, player_id, expires_ms) VALUES(?1, ?2, ?3)");
      // Stored as an absolute time: now 1000 with lifetime 500 gives 1500, valid at 1499 and
      // expired at 1500.
      insert.Bind(1, ticketDigest).Bind(2, playerId).Bind(3, nowMs + lifetimeMs).Step();
    }
    Exec(*writer_, "RELEASE put_ticket");
  } catch (...) {
    // ROLLBACK TO undoes the changes but keeps the savepoint open, so it must be released as well.
    sqlite3_exec(writer_->db, "ROLLBACK TO put_ticket; RELEASE put_ticket", nullptr, nullptr, nullptr);
    throw;
  }
}

// The recursive mutex lets `work` call the write methods on this thread while writers on other
// threads wait. With a file store, reads inside `work` use another connection and do not see its
// uncommitted writes. Calls cannot nest, as SQLite refuses a second BEGIN.
void SqliteLeaderboardStore::InTransaction(const std::function<void()>& work) {
  std::lock_guard lock(writerMutex_);
  Exec(*writer_, "BEGIN IMMEDIATE");
  try {
    work();
    Exec(*writer_, "COMMIT");
  } catch (...) {
    sqlite3_exec(writer_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::optional<std::string> SqliteLeaderboardStore::PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs) {
  Reader reader(*this);
  Statement select(*this, *reader, "SELECT player_id, expires_ms FROM tickets WHERE ticket = ?1");
  select.Bind(1, ticketDigest);
  if (!select.Step() || select.Int(1) <= nowMs) return std::nullopt;  // expired ones go in the sweep
  return select.Text(0);
}

std::size_t SqliteLeaderboardStore::SweepExpiredTickets(std::int64_t nowMs) {
  std::lock_guard lock(writerMutex_);
  Statement erase(*this, *writer_, "DELETE FROM tickets WHERE expires_ms <= ?1");
  erase.Bind(1, nowMs).Step();
  // Counts the rows of the last change on this connection; the mutex keeps another write from
  // coming between.
  return std::size_t(sqlite3_changes(writer_->db));
}

void SqliteLeaderboardStore::SubmitBest(const std::string& board, const std::string& playerId, int value) {
  std::lock_guard lock(writerMutex_);
  // With 100 stored, 120 replaces it, while 90 or another 100 writes nothing.
  Statement upsert(*this, *writer_,
                   "INSERT INTO scores(board, player_id, value) VALUES(?1, ?2, ?3)"
                   " ON CONFLICT(board, player_id) DO UPDATE SET value = excluded.value WHERE excluded.value > scores.value");
  upsert.Bind(1, board).Bind(2, playerId).Bind(3, std::int64_t(value)).Step();
}

std::vector<LeaderboardRow> SqliteLeaderboardStore::Top(const std::string& board, int start, int count) {
  Reader reader(*this);
  // The LEFT JOIN keeps a score whose player has no row; its name then reads as NULL.
  Statement select(*this, *reader,
                   "SELECT s.player_id, p.display_name, s.value FROM scores s LEFT JOIN players p USING(player_id)"
                   " WHERE s.board = ?1 ORDER BY s.value DESC, s.player_id DESC LIMIT ?2 OFFSET ?3");
  select.Bind(1, board).Bind(2, std::int64_t(count)).Bind(3, std::int64_t(start));
  std::vector<LeaderboardRow> rows;
  while (select.Step()) {
    LeaderboardRow row;
    // Positions count on from `start`: with start 10 the first row is 10 and the next 11.
    row.position = start + int(rows.size());
    row.playerId = select.Text(0);
    if (!select.IsNull(1)) row.displayName = select.Text(1);
    row.statValue = int(select.Int(2));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vexo::backend
