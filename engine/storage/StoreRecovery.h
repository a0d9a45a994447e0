#pragma once
// Opening the save store at start-up so that progress survives a damaged file.
//
// A store that opens and reads cleanly is copied whole to "<file>.backup"
// (SQLite's online backup) before the game uses it. A store SQLite cannot read
// (truncated, overwritten, not a database) is moved aside to
// "<file>.damaged" (with its -wal and -shm files; a number is added when that
// name is taken) and replaced by the copy from the last clean start; without a
// readable copy, by every record that still reads from the damaged file. One
// warning line says what happened. Nothing is ever deleted.
#include <filesystem>
#include <memory>

#include "engine/storage/KeyValueStore.h"

namespace vexo {

// Throws StorageError when the store cannot be opened for a reason other than
// damage (a read-only file, a folder that cannot be written).
std::unique_ptr<KeyValueStore> OpenOrRecoverStore(const std::filesystem::path& file);

std::filesystem::path BackupPathOf(const std::filesystem::path& file);

}  // namespace vexo
