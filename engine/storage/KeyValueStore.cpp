#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdlib>

namespace vexo {

namespace {

// One prepared statement, finalised on every path out of the call.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(stmt_); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

struct KeyValueStore::Value {
  int kind = kString;
  std::string text;
  double number = 0;
};

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : path_(file) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StorageError("cannot open the save store '" + path_.string() + "': " + message);
  }
  try {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // The first statement reads the header: a file that is not a database fails
    // here, before anything could be written to it.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

KeyValueStore::~KeyValueStore() { sqlite3_close(db_); }

std::filesystem::path KeyValueStore::SaveDirectory(const std::string& saveDirFlag) {
  if (!saveDirFlag.empty()) return saveDirFlag;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG base-directory rules ignore relative values.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "vexo";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "vexo";
  return std::filesystem::path(".vexo");
}

void KeyValueStore::Fail(const std::string& what) const {
  throw StorageError("save store '" + path_.string() + "': " + what + ": " + sqlite3_errmsg(db_));
}

void KeyValueStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StorageError("cannot use the save store '" + path_.string() + "': " + message);
  }
}

bool KeyValueStore::Read(const std::string& key, Value& out) const {
  Statement st(db_, "SELECT kind, value FROM prefs WHERE key = ?1");
  if (!st.ok()) Fail("read '" + key + "'");
  st.BindText(1, key);
  int rc = st.Step();
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) Fail("read '" + key + "'");
  out.kind = sqlite3_column_int(st.get(), 0);
  if (out.kind == kString) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
    out.text.assign(text ? text : "", size_t(sqlite3_column_bytes(st.get(), 1)));
  } else {
    out.number = sqlite3_column_double(st.get(), 1);
  }
  return true;
}

void KeyValueStore::Write(const std::string& key, int kind, const std::string* text, double number) {
  Statement st(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)");
  if (!st.ok()) Fail("write '" + key + "'");
  st.BindText(1, key);
  sqlite3_bind_int(st.get(), 2, kind);
  if (text) {
    st.BindText(3, *text);
  } else if (kind == kInt) {
    sqlite3_bind_int64(st.get(), 3, sqlite3_int64(number));
  } else {
    sqlite3_bind_double(st.get(), 3, number);
  }
  if (st.Step() != SQLITE_DONE) Fail("write '" + key + "'");
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  Write(key, kString, &value, 0);
  ++writeCount_;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
  Value v;
  return Read(key, v) && v.kind == kString ? v.text : defaultValue;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
  Write(key, kFloat, nullptr, double(value));
  ++writeCount_;
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
  Value v;
  return Read(key, v) && v.kind == kFloat ? float(v.number) : defaultValue;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
  Write(key, kInt, nullptr, double(value));
  ++writeCount_;
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
  Value v;
  return Read(key, v) && v.kind == kInt ? int(v.number) : defaultValue;
}

bool KeyValueStore::HasKey(const std::string& key) const {
  Value v;
  return Read(key, v);
}

void KeyValueStore::DeleteKey(const std::string& key) {
  Statement st(db_, "DELETE FROM prefs WHERE key = ?1");
  if (!st.ok()) Fail("delete '" + key + "'");
  st.BindText(1, key);
  if (st.Step() != SQLITE_DONE) Fail("delete '" + key + "'");
  ++writeCount_;
}

void KeyValueStore::DeleteAll() {
  Exec("DELETE FROM prefs");
  ++writeCount_;
}

void KeyValueStore::SetStrings(const std::vector<std::pair<std::string, std::string>>& values) {
  if (values.empty()) return;
  Exec("BEGIN IMMEDIATE");
  try {
    for (auto& [key, value] : values) Write(key, kString, &value, 0);
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  ++writeCount_;
}

std::vector<std::string> KeyValueStore::Keys() const {
  Statement st(db_, "SELECT key FROM prefs ORDER BY key");
  if (!st.ok()) Fail("list keys");
  std::vector<std::string> keys;
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    keys.emplace_back(text ? text : "", size_t(sqlite3_column_bytes(st.get(), 0)));
  }
  if (rc != SQLITE_DONE) Fail("list keys");
  return keys;
}

}  // namespace vexo
