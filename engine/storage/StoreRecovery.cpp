/*
 * Opens the save store, and on damage replaces it from the best source left. A store that passes
 * its check refreshes the backup and is returned. If StorageDamaged is thrown, the file is
 * quarantined first, which frees its name; then the backup is copied into place, or the rows
 * salvaged from the quarantined file are written to a new store. Other errors go through to the
 * caller.
 */
#include "engine/storage/StoreRecovery.h"

#include "engine/core/Log.h"
#include "engine/storage/SqliteConnection.h"

namespace vexo {

namespace fs = std::filesystem;

namespace {

fs::path WithSuffix(const fs::path& file, const std::string& suffix) { return fs::path(file.string() + suffix); }

// Moves the damaged file and its WAL companions to a fresh quarantine name.
fs::path Quarantine(const fs::path& file) {
  fs::path target = WithSuffix(file, ".damaged");
  // For save.db the names tried are save.db.damaged, save.db.damaged.2, save.db.damaged.3 and so
  // on.
  for (int n = 2; fs::exists(target); ++n) target = WithSuffix(file, ".damaged." + std::to_string(n));
  fs::rename(file, target);
  std::error_code ec;
  for (const char* companion : {"-wal", "-shm"}) {
    // SQLite finds a log by the database's name. Left behind, the old -wal would sit beside the
    // new store; renamed to match, it stays with the damaged file for Salvage.
    if (fs::exists(WithSuffix(file, companion), ec)) fs::rename(WithSuffix(file, companion), WithSuffix(target, companion), ec);
  }
  return target;
}

bool ReadableCopy(const fs::path& copy) {
  std::error_code ec;
  if (!fs::is_regular_file(copy, ec)) return false;
  try {
    // Read-only, so the check creates no missing file and no table.
    SqliteConnection(copy, SqliteConnection::ReadOnly{}).CheckReadable();
    return true;
  } catch (const StorageError&) {
    return false;
  }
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

}  // namespace

fs::path BackupPathOf(const fs::path& file) { return WithSuffix(file, ".backup"); }

std::unique_ptr<KeyValueStore> OpenOrRecoverStore(const fs::path& file) {
  std::string reason;
  try {
    auto store = std::make_unique<KeyValueStore>(file);
    store->CheckReadable();
    // Written beside and renamed, so a crash here keeps the previous copy.
    const fs::path backup = BackupPathOf(file);
    const fs::path fresh = WithSuffix(backup, ".new");
    // A crash between the copy and the rename can leave this file behind; removing a missing one
    // is no error.
    fs::remove(fresh);
    store->BackUpTo(fresh);
    fs::rename(fresh, backup);
    return store;
  } catch (const StorageDamaged& e) {
    // Unwinding has already destroyed the store, so its connections are closed before Quarantine
    // renames the file.
    reason = e.what();
  }

  const fs::path quarantined = Quarantine(file);
  const fs::path backup = BackupPathOf(file);
  std::string outcome;
  std::unique_ptr<KeyValueStore> store;
  if (ReadableCopy(backup)) {
    fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
    store = std::make_unique<KeyValueStore>(file);
    outcome = "restored the copy from the last clean start";
  } else {
    const auto rows = Salvage(quarantined);
    store = std::make_unique<KeyValueStore>(file);
    Restore(*store, rows);
    outcome = rows.empty() ? "nothing in it could be read, so a new save was started"
                           : "kept the " + std::to_string(rows.size()) + " records that still read";
  }
  Log::Warning(reason + "; " + outcome + "; the damaged file is kept as '" + quarantined.string() + "'");
  return store;
}

}  // namespace vexo
