#include "engine/storage/StoreRecovery.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/SqliteConnection.h"

namespace vexo {

namespace fs = std::filesystem;

namespace {

fs::path WithSuffix(const fs::path& file, const std::string& suffix) { return fs::path(file.string() + suffix); }

// A restore in progress: the copy is written here, then renamed over the store.
fs::path RestoringPathOf(const fs::path& file) { return WithSuffix(file, ".restoring"); }

// What sits at a path, and for a sound store what it holds.
struct Found {
  enum Kind { Nothing, Store, Empty, Foreign, Folder, DanglingLink, NotAFile, Damaged, Unsettled };
  Kind kind = Nothing;
  std::string what;                       // how the warning line describes it
  std::size_t rows = 0;                   // a store's rows
  std::optional<std::string> badRecord;   // a store's first record that fails the check
};

Found Inspect(const fs::path& file, const RecordCheck& check) {
  std::error_code ec;
  const fs::file_status self = fs::symlink_status(file, ec);
  if (ec || self.type() == fs::file_type::not_found) return {Found::Nothing, "missing"};
  const fs::file_status target = fs::status(file, ec);
  if (fs::is_symlink(self) && (ec || target.type() == fs::file_type::not_found)) {
    return {Found::DanglingLink, "a link to '" + fs::read_symlink(file, ec).string() + "', which does not exist"};
  }
  if (fs::is_directory(target)) return {Found::Folder, "a folder, not a file"};
  if (!fs::is_regular_file(target)) return {Found::NotAFile, "not a regular file"};
  if (fs::file_size(file, ec) == 0 && !ec) return {Found::Empty, "an empty file"};
  try {
    // Read-only, so that nothing is written to a file that may not be ours.
    SqliteConnection db(file, SqliteConnection::ReadOnly{});
    switch (db.Inspect()) {
      case SqliteConnection::Content::Nothing: return {Found::Empty, "a database with nothing in it"};
      case SqliteConnection::Content::Foreign: return {Found::Foreign, "another program's database"};
      case SqliteConnection::Content::SaveStore: break;
    }
    db.CheckReadable();
    Found found{Found::Store, "a save store"};
    const auto rows = db.Rows();
    found.rows = rows.size();
    if (rows.empty()) return {Found::Empty, "a save store with no records"};
    for (const auto& [key, value] : rows) {
      if (value.kind != StoredValue::kString || !check) continue;
      if (auto problem = check(key, value.text)) {
        found.badRecord = "record '" + key + "' " + *problem;
        break;
      }
    }
    return found;
  } catch (const StorageDamaged& e) {
    return {Found::Damaged, std::string("damaged (") + e.what() + ")"};
  } catch (const StorageError& e) {
    // Not a question of content: a transaction a crash left half done (which
    // only a read-write connection rolls back), or no permission to read.
    return {Found::Unsettled, e.what()};
  }
}

bool SoundCopy(const fs::path& copy, const RecordCheck& check) {
  const Found found = Inspect(copy, check);
  return found.kind == Found::Store && !found.badRecord;
}

void SyncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
// A rename is durable once the folder holding it is on disk.
void SyncFolderOf(const fs::path& file) {
  SyncPath(file.parent_path().empty() ? fs::path(".") : file.parent_path(), O_RDONLY | O_DIRECTORY);
}

// Moves what is at `file` (and its WAL companions) to a fresh quarantine name.
fs::path SetAside(const fs::path& file) {
  fs::path target = WithSuffix(file, ".damaged");
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
    target = WithSuffix(file, ".damaged." + std::to_string(n));
  }
  fs::rename(file, target);
  for (const char* companion : {"-wal", "-shm"}) {
    if (fs::exists(WithSuffix(file, companion), ec)) fs::rename(WithSuffix(file, companion), WithSuffix(target, companion), ec);
  }
  SyncFolderOf(file);
  return target;
}

// Copies `copy` to `file` whole before it takes the name, so a crash leaves
// either no store (the next start restores again) or the whole copy.
void PutInPlace(const fs::path& copy, const fs::path& file) {
  const fs::path restoring = RestoringPathOf(file);
  fs::copy_file(copy, restoring, fs::copy_options::overwrite_existing);
  SyncPath(restoring, O_RDONLY);
  fs::rename(restoring, file);
  SyncFolderOf(file);
}

std::vector<std::pair<std::string, StoredValue>> Salvage(const fs::path& damaged) {
  try {
    return SqliteConnection(damaged, SqliteConnection::ReadOnly{}).ReadableRows();
  } catch (const StorageError&) {
    return {};
  }
}

void Restore(KeyValueStore& store, const std::vector<std::pair<std::string, StoredValue>>& rows) {
  for (const auto& [key, value] : rows) {
    if (value.kind == StoredValue::kString) store.SetString(key, value.text);
    if (value.kind == StoredValue::kFloat) store.SetFloat(key, float(value.number));
    if (value.kind == StoredValue::kInt) store.SetInt(key, int(value.number));
  }
  // The setters only queue their values, so this waits for the writer to try them.
  store.Flush();
}

// Copies the sound store beside it as the newest generation, once the copy checks out.
void KeepGeneration(KeyValueStore& store, const fs::path& file, std::size_t rows, const RecordCheck& check) {
  const fs::path backup = BackupPathOf(file);
  const fs::path older = BackupGenerationsOf(file)[1];
  const fs::path fresh = WithSuffix(backup, ".new");
  std::error_code ec;
  try {
    fs::remove(fresh, ec);
    store.BackUpTo(fresh);
    SyncPath(fresh, O_RDONLY);
    const Found copy = Inspect(fresh, check);
    if (copy.kind != Found::Store || copy.badRecord || copy.rows != rows) {
      fs::remove(fresh, ec);
      Log::Warning("the copy of the save store '" + file.string() + "' did not check out (" + copy.what +
                   (copy.badRecord ? ", " + *copy.badRecord : std::string()) + "); the earlier copies are kept");
      return;
    }
    // The copy it replaces stays as the older generation, unless it is no
    // good: then the older one is the last good one and stays.
    if (SoundCopy(backup, check)) fs::rename(backup, older);
    fs::rename(fresh, backup);
    SyncFolderOf(file);
  } catch (const std::exception& e) {
    // A full disk, say: the game can still be played; the copies stay as they were.
    fs::remove(fresh, ec);
    Log::Warning(std::string("no copy of the save store was taken this start: ") + e.what());
  }
}

}  // namespace

fs::path BackupPathOf(const fs::path& file) { return WithSuffix(file, ".backup"); }

std::vector<fs::path> BackupGenerationsOf(const fs::path& file) {
  return {BackupPathOf(file), WithSuffix(BackupPathOf(file), ".2")};
}

std::optional<std::string> FindInBackups(const fs::path& file, const std::vector<std::string>& keys,
                                         const std::function<bool(const std::string&)>& accept) {
  for (const fs::path& copy : BackupGenerationsOf(file)) {
    std::error_code ec;
    if (!fs::is_regular_file(copy, ec)) continue;
    try {
      SqliteConnection db(copy, SqliteConnection::ReadOnly{});
      for (const std::string& key : keys) {
        StoredValue value;
        if (db.Read(key, value) && value.kind == StoredValue::kString && accept(value.text)) return value.text;
      }
    } catch (const StorageError&) {
      // An unreadable copy has nothing to give; the next may.
    }
  }
  return std::nullopt;
}

std::unique_ptr<KeyValueStore> OpenOrRecoverStore(const fs::path& file, const RecordCheck& check, StoreStart* start) {
  StoreStart result;
  Found found = Inspect(file, check);
  if (found.kind == Found::Unsettled) {
    // Rolled back, it reads as whatever it is. A file that still cannot be
    // read is opened as a store below, which reports why.
    if (SqliteConnection::Settle(file)) found = Inspect(file, check);
    if (found.kind == Found::Unsettled) found = {Found::Store, "a save store"};
  }
  std::error_code ec;
  // A restore that a crash cut short left no store and a partial copy: restore again.
  const bool interrupted = found.kind == Found::Nothing && fs::exists(RestoringPathOf(file), ec);
  if (interrupted) {
    fs::remove(RestoringPathOf(file), ec);
    found.what = "missing after an interrupted restore";
  }

  if (found.kind == Found::Store) {
    auto store = std::make_unique<KeyValueStore>(file);
    // A store with a bad record must not become a copy over a good one. Its
    // owner mends the record (from its backup or a copy) and says so; the
    // next start copies the mended store.
    if (!found.badRecord && found.rows > 0) KeepGeneration(*store, file, found.rows, check);
    if (start) *start = result;
    return store;
  }
  if (found.kind == Found::Nothing && !interrupted) {
    if (start) *start = result;
    return std::make_unique<KeyValueStore>(file);  // a first start
  }

  std::optional<fs::path> copy;
  for (const fs::path& generation : BackupGenerationsOf(file)) {
    if (SoundCopy(generation, check)) {
      copy = generation;
      break;
    }
  }
  if (found.kind == Found::Empty && !copy) {
    if (start) *start = result;
    return std::make_unique<KeyValueStore>(file);  // a first start that has not saved yet
  }

  const fs::path aside = found.kind == Found::Nothing ? fs::path() : SetAside(file);
  std::unique_ptr<KeyValueStore> store;
  std::string outcome;
  if (copy) {
    PutInPlace(*copy, file);
    store = std::make_unique<KeyValueStore>(file);
    result.outcome = StoreStart::Outcome::Restored;
    outcome = *copy == BackupPathOf(file) ? "restored the copy from the last clean start"
                                          : "restored the copy from the clean start before the last";
  } else {
    const auto rows = found.kind == Found::Damaged ? Salvage(aside) : decltype(Salvage(aside)){};
    store = std::make_unique<KeyValueStore>(file);
    Restore(*store, rows);
    result.outcome = rows.empty() ? StoreStart::Outcome::StartedNew : StoreStart::Outcome::Salvaged;
    if (!rows.empty()) {
      outcome = "kept the " + std::to_string(rows.size()) + " records that still read";
    } else if (found.kind == Found::Damaged) {
      outcome = "nothing in it could be read, so a new save was started";
    } else {
      outcome = "there is no copy to restore, so a new save was started";
    }
  }
  result.message = "the save store '" + file.string() + "' is " + found.what + "; " + outcome +
                   (aside.empty() ? std::string() : "; the file is kept as '" + aside.string() + "'");
  Log::Warning(result.message);
  if (start) *start = result;
  return store;
}

}  // namespace vexo
