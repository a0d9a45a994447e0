#pragma once
// Persistent key-value store of strings, floats and ints on SQLite (WAL,
// synchronous=FULL). Every write is its own transaction and is on disk when the
// call returns, so a process killed right after a Set keeps the value.
// Main thread only: one connection, no locking of its own.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace vexo {

// Opening or using the store failed; the message names the database file.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyValueStore {
 public:
  static constexpr const char* kFileName = "save.db";

  // Opens or creates the database file (its folder must exist; ":memory:" for a
  // store that lives only as long as this object). A file that is not a
  // database throws StorageError and is left exactly as it was.
  explicit KeyValueStore(const std::filesystem::path& file);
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

  // Writes several strings in one transaction: after a crash either all or none are stored.
  void SetStrings(const std::vector<std::pair<std::string, std::string>>& values);

  // Every key in the store, sorted (diagnostics and tests).
  std::vector<std::string> Keys() const;
  // Write transactions committed through this object.
  std::uint64_t writeCount() const { return writeCount_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  enum Kind : int { kString = 0, kFloat = 1, kInt = 2 };
  struct Value;
  bool Read(const std::string& key, Value& out) const;
  void Write(const std::string& key, int kind, const std::string* text, double number);
  void Exec(const char* sql);
  [[noreturn]] void Fail(const std::string& what) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  std::uint64_t writeCount_ = 0;
};

}  // namespace vexo
