#pragma once
// Opening the save store at start-up so that progress never goes backwards.
//
// Copies. A start whose store is sound copies it whole beside it, to
// "<file>.backup" (SQLite's online backup), and checks the copy before it
// replaces anything: it opens, passes SQLite's quick check, every row reads,
// every record passes the owner's record check, and it holds as many rows as
// the store. The copy it replaces moves to "<file>.backup.2" when that copy is
// itself sound, so two good generations are kept. A store with no records, or
// with a record that fails the check, makes no copy: the copies never go
// backwards.
//
// A start that finds something else at "<file>" (a file SQLite cannot read, an
// empty file or store, another program's database, a folder, a link to
// nothing) moves it aside to "<file>.damaged" (with its -wal and -shm files; a
// number is added when the name is taken) and puts the newest sound copy in its
// place; without one, every row that still reads from a damaged file, else a
// new store. An empty store with no copy to restore is a first start and is
// used as it is. One warning line says what happened and StoreStart tells the
// caller, so the player can be told. Nothing is ever deleted.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"

namespace vexo {

// What is wrong with one stored string under `key`, or nothing when it is fine.
// The store's owner knows its records; keys it does not know should pass.
using RecordCheck = std::function<std::optional<std::string>(const std::string& key, const std::string& text)>;

// What the start found and did.
struct StoreStart {
  enum class Outcome {
    Opened,      // the store was used as it was
    Restored,    // a copy from an earlier start replaced what was there
    Salvaged,    // no sound copy: the rows that still read were kept
    StartedNew,  // nothing could be kept: a new, empty store
  };
  Outcome outcome = Outcome::Opened;
  std::string message;  // the warning line; empty when the store opened as it was
};

// Throws StorageError when the store cannot be opened for a reason other than
// its content (a read-only file, a folder that cannot be written).
std::unique_ptr<KeyValueStore> OpenOrRecoverStore(const std::filesystem::path& file, const RecordCheck& check = {},
                                                  StoreStart* start = nullptr);

// The copies, newest first: "<file>.backup", "<file>.backup.2".
std::filesystem::path BackupPathOf(const std::filesystem::path& file);
std::vector<std::filesystem::path> BackupGenerationsOf(const std::filesystem::path& file);

// The first of `keys` that a copy holds and `accept` takes, searching the
// copies newest first (each copy through all of `keys`): a record the store
// has lost can come back from an earlier start. Copies that cannot be read are
// skipped.
std::optional<std::string> FindInBackups(const std::filesystem::path& file, const std::vector<std::string>& keys,
                                         const std::function<bool(const std::string&)>& accept);

}  // namespace vexo
