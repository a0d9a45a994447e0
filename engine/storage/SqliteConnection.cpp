/*
 * Wraps one SQLite handle on a `prefs` table of key, kind and value, and turns failing result
 * codes into StorageDamaged or StorageError. Reads, writes and listings each prepare a short-lived
 * Statement, step it and hand a bad code to Fail. Settle and ReadableRows do not throw on SQLite
 * errors: the first returns false, the second returns the rows it could get. The handle is opened
 * without SQLite's own mutex, so two threads must not use one connection at the same time.
 */
#include "engine/storage/SqliteConnection.h"

#include <sqlite3.h>

namespace vexo {

namespace {

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xFF
// is 11, SQLITE_CORRUPT. Without the mask such variants would pass as ordinary errors.
bool IsDamage(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One prepared statement, finalised on every path out of the call.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {
    if (rc_ != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  void BindText(int index, const std::string& text) {
    // The explicit length keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite copy the
    // text, so the caller's string may go away before the step.
    sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(stmt_); }
  std::string Text(int column) const {
    // The text is fetched before its byte count because fetching may convert the value, and the
    // count must match the converted form. A NULL column gives a null pointer and zero bytes,
    // hence an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return std::string(text ? text : "", size_t(sqlite3_column_bytes(stmt_, column)));
  }
  // The row's key and value (columns key, kind, value).
  std::pair<std::string, StoredValue> Row() const {
    StoredValue value;
    value.kind = sqlite3_column_int(stmt_, 1);
    if (value.kind == StoredValue::kString) {
      value.text = Text(2);
    } else {
      value.number = sqlite3_column_double(stmt_, 2);
    }
    return {Text(0), std::move(value)};
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) : path_(file) {
  Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  try {
    // SQLite falls back to read-only when the file is not writable.
    if (path_ != ":memory:" && sqlite3_db_readonly(db_, "main") == 1) {
      // Thrown inside the try block so that the handler below closes the handle.
      throw StorageError("the save store '" + path_.string() + "' cannot be written (the file is read-only)");
    }
    // The first statement reads the header: a file that is not a database fails
    // here, before anything could be written to it.
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, so a committed batch also survives a power
    // loss.
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the handle must be closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, ReadOnly) : path_(file) {
  Open(SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

// Opening alone reads nothing; the query makes SQLite look at the file and recover a leftover
// journal or log. If this is the last connection, closing it then normally folds the log into the
// main file. Without the create flag a missing file gives false instead of a new database.
bool SqliteConnection::Settle(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, 5000);
    ok = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_close(db);
  return ok;
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

void SqliteConnection::Open(int flags) {
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and has to be closed
    // once that is copied.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StorageError("cannot open the save store '" + path_.string() + "': " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
  // A lock held by another connection is retried for up to 5000 ms before the call fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

// Never returns. It reads the handle's latest error, so call it before any other SQLite call on
// this connection.
void SqliteConnection::Fail(const std::string& what, int rc) const {
  std::string message = "save store '" + path_.string() + "': " + what + ": " + sqlite3_errmsg(db_);
  if (IsDamage(rc)) throw StorageDamaged(message);
  throw StorageError(message);
}

void SqliteConnection::Exec(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = "cannot use the save store '" + path_.string() + "': " + (error ? error : sqlite3_errmsg(db_));
    sqlite3_free(error);
    if (IsDamage(rc)) throw StorageDamaged(message);
    throw StorageError(message);
  }
}

// Returns false and leaves `out` untouched when the key has no row; a failed read throws instead,
// so it cannot pass for a missing key.
bool SqliteConnection::Read(const std::string& key, StoredValue& out) const {
  Statement st(db_, "SELECT key, kind, value FROM prefs WHERE key = ?1");
  if (!st.ok()) Fail("read '" + key + "'", st.prepareCode());
  st.BindText(1, key);
  const int rc = st.Step();
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) Fail("read '" + key + "'", rc);
  out = st.Row().second;
  return true;
}

void SqliteConnection::WriteAll(const std::vector<std::pair<std::string, StoredValue>>& values) {
  if (values.empty()) return;
  // IMMEDIATE takes the write lock now, so a rival writer is met before any row changes. A failure
  // here is outside the try block, as there is no transaction to roll back yet.
  Exec("BEGIN IMMEDIATE");
  try {
    // Values apply in order, so for a key listed twice the last entry wins, and a delete after a
    // set removes it.
    for (const auto& [key, value] : values) {
      Statement st(db_, value.deleted ? "DELETE FROM prefs WHERE key = ?1"
                                      : "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)");
      if (!st.ok()) Fail("write '" + key + "'", st.prepareCode());
      st.BindText(1, key);
      if (!value.deleted) {
        sqlite3_bind_int(st.get(), 2, value.kind);
        if (value.kind == StoredValue::kString) {
          st.BindText(3, value.text);
        } else if (value.kind == StoredValue::kInt) {
          sqlite3_bind_int64(st.get(), 3, sqlite3_int64(value.number));
        } else {
          sqlite3_bind_double(st.get(), 3, value.number);
        }
      }
      if (int rc = st.Step(); rc != SQLITE_DONE) Fail("write '" + key + "'", rc);
    }
    Exec("COMMIT");
  } catch (...) {
    // The result is ignored because SQLite may already have rolled back by itself; the first error
    // is the one passed on.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteConnection::DeleteAll() { Exec("DELETE FROM prefs"); }

std::vector<std::string> SqliteConnection::Keys() const {
  Statement st(db_, "SELECT key FROM prefs ORDER BY key");
  if (!st.ok()) Fail("list keys", st.prepareCode());
  std::vector<std::string> keys;
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) keys.push_back(st.Text(0));
  if (rc != SQLITE_DONE) Fail("list keys", rc);
  return keys;
}

// Tells a file without tables (Nothing) from one with other content (Foreign). A `prefs` table
// with only key and value is Foreign too, since names and order must both match.
SqliteConnection::Content SqliteConnection::Inspect() const {
  // A save store is the one table with exactly these columns (other tables or
  // triggers beside it do not make it another program's file).
  Statement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
  if (!tables.ok()) Fail("read the tables", tables.prepareCode());
  bool any = false, prefs = false;
  int rc;
  while ((rc = tables.Step()) == SQLITE_ROW) {
    any = true;
    prefs = prefs || tables.Text(0) == "prefs";
  }
  if (rc != SQLITE_DONE) Fail("read the tables", rc);
  if (!any) return Content::Nothing;
  if (!prefs) return Content::Foreign;
  Statement columns(db_, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
  if (!columns.ok()) Fail("read the columns", columns.prepareCode());
  std::vector<std::string> names;
  while ((rc = columns.Step()) == SQLITE_ROW) names.push_back(columns.Text(0));
  if (rc != SQLITE_DONE) Fail("read the columns", rc);
  return names == std::vector<std::string>{"key", "kind", "value"} ? Content::SaveStore : Content::Foreign;
}

void SqliteConnection::CheckReadable() const {
  {
    Statement st(db_, "PRAGMA quick_check");
    if (!st.ok()) Fail("check", st.prepareCode());
    const int rc = st.Step();
    if (rc != SQLITE_ROW) Fail("check", rc);
    // A sound file gives the single row "ok"; otherwise the first row describes a problem, and
    // that one is reported.
    if (const std::string verdict = st.Text(0); verdict != "ok") {
      throw StorageDamaged("save store '" + path_.string() + "' is damaged: " + verdict);
    }
  }
  // The rows are dropped; reading them all makes a bad record throw.
  Rows();
}

std::vector<std::pair<std::string, StoredValue>> SqliteConnection::Rows() const {
  Statement st(db_, "SELECT key, kind, value FROM prefs ORDER BY key");
  if (!st.ok()) Fail("read every record", st.prepareCode());
  std::vector<std::pair<std::string, StoredValue>> rows;
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) rows.push_back(st.Row());
  if (rc != SQLITE_DONE) Fail("read every record", rc);
  return rows;
}

// Best effort, never failing on damage. With rows 1 to 9 and a bad page holding 4 to 6, the first
// pass gives 1 to 3 and the second 9 to 7; rows between two bad pages stay lost. NOT INDEXED walks
// the table itself, so a damaged key index does not matter.
std::vector<std::pair<std::string, StoredValue>> SqliteConnection::ReadableRows() const {
  // A scan stops at the first damaged page; a second one from the other end
  // reaches the rows behind it.
  std::vector<std::pair<std::string, StoredValue>> rows;
  std::vector<std::string> seen;
  for (const char* sql : {"SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid",
                          "SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid DESC"}) {
    Statement st(db_, sql);
    if (!st.ok()) return rows;
    while (st.Step() == SQLITE_ROW) {
      auto row = st.Row();
      bool known = false;
      for (const auto& key : seen) known = known || key == row.first;
      // On a sound table the second pass meets every row again; the copy found first is kept.
      if (known) continue;
      seen.push_back(row.first);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

void SqliteConnection::BackUpTo(const std::filesystem::path& target) const {
  sqlite3* copy = nullptr;
  if (sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::string message = copy ? sqlite3_errmsg(copy) : "out of memory";
    sqlite3_close(copy);
    throw StorageError("cannot write the save copy '" + target.string() + "': " + message);
  }
  sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
  // -1 copies all pages in one step, replacing what `target` held. When init fails, the error sits
  // on the destination handle.
  int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
  if (backup) sqlite3_backup_finish(backup);
  // The copy takes the source's WAL flag; as a plain file it needs no -wal beside it.
  if (rc == SQLITE_DONE) rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK
                                  ? SQLITE_DONE
                                  : SQLITE_ERROR;
  // The message belongs to the handle and must be copied before the close.
  std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(copy);
  sqlite3_close(copy);
  if (rc != SQLITE_DONE) throw StorageError("cannot write the save copy '" + target.string() + "': " + message);
}

}  // namespace vexo
