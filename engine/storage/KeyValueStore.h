#pragma once
// Persistent key-value store of strings, floats and ints on SQLite (WAL,
// synchronous=FULL).
//
// Writes never wait for the disk: a Set hands the value to the store's writer
// thread and returns. Reads see the newest value handed over. The writer
// commits in order, one transaction per batch, so a process killed at any
// moment keeps, for every key, a value it committed (the newest or an older
// one), never a torn one. Flush() waits until everything handed over is on
// disk; the game calls it on scene changes and at quit. A store that lives in
// memory (":memory:") writes at once.
//
// Main thread only (the writer thread is the store's own business).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vexo {

// Opening or using the store failed; the message names the database file.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The file's content cannot be read as a save store (damaged, or not a database).
class StorageDamaged : public StorageError {
 public:
  using StorageError::StorageError;
};

class SqliteConnection;
class StoreWriter;
struct StoredValue;

class KeyValueStore {
 public:
  static constexpr const char* kFileName = "save.db";

  // Opens or creates the database file (its folder must exist; ":memory:" for a
  // store that lives only as long as this object). A file that is not a
  // database throws StorageDamaged and is left exactly as it was; a file that
  // cannot be written throws StorageError.
  explicit KeyValueStore(const std::filesystem::path& file);
  // Commits what is pending, then closes.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Where the save lives: `saveDirFlag` (--save-dir) when given, else
  // $XDG_DATA_HOME/vexo, else ~/.local/share/vexo.
  static std::filesystem::path SaveDirectory(const std::string& saveDirFlag = "");

  // A key holds one kind of value; reading it as another kind gives the default.
  void SetString(const std::string& key, const std::string& value);
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetFloat(const std::string& key, float value);
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  int GetInt(const std::string& key, int defaultValue = 0) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes several strings together: after a crash either all or none are stored.
  void SetStrings(const std::vector<std::pair<std::string, std::string>>& values);

  // Waits until every write handed over so far is committed; false when a
  // commit failed (see TakeWriteFailure).
  bool Flush();
  // A write failure that began since the last call, logged once here; nothing
  // while writes succeed. The failed values stay readable and are tried again.
  std::optional<std::string> TakeWriteFailure();
  // True once any write of this store has failed.
  bool writeFailed() const;

  // Throws StorageDamaged unless SQLite's check passes and every record reads.
  void CheckReadable() const;
  // Copies the whole committed store into `target` (SQLite's online backup).
  void BackUpTo(const std::filesystem::path& target);

  // Every key in the store, sorted (diagnostics and tests).
  std::vector<std::string> Keys() const;
  // Writes handed over through this object (a SetStrings counts once).
  std::uint64_t writeCount() const { return writeCount_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  bool Read(const std::string& key, StoredValue& out) const;
  void Write(std::vector<std::pair<std::string, StoredValue>> values);

  std::filesystem::path path_;
  std::unique_ptr<SqliteConnection> db_;
  std::unique_ptr<StoreWriter> writer_;  // null for a store in memory
  std::uint64_t writeCount_ = 0;
};

}  // namespace vexo
