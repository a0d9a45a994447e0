#pragma once
// One SQLite connection to a save store file and the few statements the store
// uses. Not thread-safe: the store's main thread and its writer thread each
// own one connection. Failures throw StorageError naming the file; a file
// whose content SQLite cannot read throws StorageDamaged.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/KeyValueStore.h"

struct sqlite3;

namespace vexo {

// What a key holds. A deleted entry is a pending removal (writer queue only).
struct StoredValue {
  enum Kind : int { kString = 0, kFloat = 1, kInt = 2 };
  int kind = kString;
  std::string text;
  double number = 0;
  bool deleted = false;
};

class SqliteConnection {
 public:
  // Opens the file read-write (created when missing) in WAL mode with
  // synchronous=FULL and the prefs table in place. A file that can only be
  // opened read-only is refused: every later save would fail.
  explicit SqliteConnection(const std::filesystem::path& file);
  struct ReadOnly {};
  // Opens an existing file read-only, as it is (salvage of a damaged store).
  SqliteConnection(const std::filesystem::path& file, ReadOnly);
  // Opens an existing file read-write just long enough to read its schema,
  // which rolls back a transaction a crash left half done (a read-only
  // connection cannot), and closes it. Nothing else is changed. False when it
  // cannot be opened so.
  static bool Settle(const std::filesystem::path& file);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  bool Read(const std::string& key, StoredValue& out) const;
  // Writes all values in one transaction (deleted ones are removed).
  void WriteAll(const std::vector<std::pair<std::string, StoredValue>>& values);
  void DeleteAll();
  std::vector<std::string> Keys() const;

  // What a file holds, judged by its tables: nothing, the save store's table,
  // or only tables of some other program. Throws StorageDamaged for a file
  // that is not a database. Reads only, so a read-only connection can ask.
  enum class Content { Nothing, SaveStore, Foreign };
  Content Inspect() const;
  // Throws StorageDamaged unless SQLite's quick check passes and every row reads.
  void CheckReadable() const;
  // Every row, in key order; throws StorageDamaged at a page that cannot be read.
  std::vector<std::pair<std::string, StoredValue>> Rows() const;
  // Every row that still reads, also past a damaged page (salvage).
  std::vector<std::pair<std::string, StoredValue>> ReadableRows() const;
  // Copies the whole database into `target` with SQLite's online backup.
  void BackUpTo(const std::filesystem::path& target) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  void Open(int flags);
  void Exec(const char* sql);
  [[noreturn]] void Fail(const std::string& what, int rc) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

}  // namespace vexo
