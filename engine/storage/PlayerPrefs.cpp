#include "engine/storage/PlayerPrefs.h"

#include "engine/core/Log.h"

namespace vexo {

namespace {
std::unique_ptr<KeyValueStore> owned;
KeyValueStore* bound = nullptr;
}  // namespace

KeyValueStore& PlayerPrefs::Open(const std::filesystem::path& saveDir) {
  std::error_code ec;
  std::filesystem::create_directories(saveDir, ec);
  if (ec) throw StorageError("cannot create the save folder '" + saveDir.string() + "': " + ec.message());
  auto store = std::make_unique<KeyValueStore>(saveDir / KeyValueStore::kFileName);
  owned = std::move(store);
  bound = owned.get();
  return *bound;
}

void PlayerPrefs::Bind(KeyValueStore* store) {
  if (owned && owned.get() != store) owned.reset();
  bound = store;
}

void PlayerPrefs::Close() {
  bound = nullptr;
  owned.reset();
}

bool PlayerPrefs::IsOpen() { return bound != nullptr; }

KeyValueStore& PlayerPrefs::Store() {
  if (!bound) {
    Log::Warning("no save store was opened; using a temporary in-memory store (nothing will be kept)");
    owned = std::make_unique<KeyValueStore>(":memory:");
    bound = owned.get();
  }
  return *bound;
}

}  // namespace vexo
