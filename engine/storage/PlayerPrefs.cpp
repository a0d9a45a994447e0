/*
 * Keeps one current store for static access. `bound` is the store in use, and `owned` is set only
 * when this class created it; a store passed to Bind stays the caller's to destroy. Open, Bind and
 * Close keep the two in step.
 */
#include "engine/storage/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/storage/StoreRecovery.h"

namespace vexo {

namespace {
std::unique_ptr<KeyValueStore> owned;
KeyValueStore* bound = nullptr;
}  // namespace

KeyValueStore& PlayerPrefs::Open(const std::filesystem::path& saveDir) {
  if (saveDir.empty()) throw StorageError("the save folder must not be empty");
  std::error_code ec;
  std::filesystem::create_directories(saveDir, ec);
  if (ec) throw StorageError("cannot create the save folder '" + saveDir.string() + "': " + ec.message());
  // A store bound before commits and closes before the file is opened again.
  bound = nullptr;
  owned.reset();
  owned = OpenOrRecoverStore(saveDir / KeyValueStore::kFileName);
  bound = owned.get();
  return *bound;
}

void PlayerPrefs::Bind(KeyValueStore* store) {
  // Binding the store that is already owned must not destroy it, hence the comparison.
  if (owned && owned.get() != store) owned.reset();
  bound = store;
}

void PlayerPrefs::Close() {
  bound = nullptr;
  owned.reset();
}

bool PlayerPrefs::IsOpen() { return bound != nullptr; }

bool PlayerPrefs::Flush() { return bound ? bound->Flush() : true; }

KeyValueStore& PlayerPrefs::Store() {
  if (!bound) {
    Log::Warning("no save store was opened; using a temporary in-memory store (nothing will be kept)");
    // Kept in `owned`, so a later Open, Close or Bind of another store also destroys the temporary
    // one.
    owned = std::make_unique<KeyValueStore>(":memory:");
    bound = owned.get();
  }
  return *bound;
}

}  // namespace vexo
