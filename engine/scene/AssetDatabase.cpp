/*
 * Loads assets by type and path, caches them, and remembers which path each one came from. A load
 * looks in the cache, then runs the loader registered for the type and stores the result. One
 * mutex guards the shared state but is released while a loader runs, since loaders come back here
 * for the root folder or for further assets.
 */
#include "engine/scene/AssetDatabase.h"

#include <cstdlib>
#include <map>

namespace vexo {

namespace {
// The cache key includes the type, so a mesh and a texture may share one path.
struct State {
  std::mutex mutex;
  std::filesystem::path root;
  bool rootSet = false;
  std::unordered_map<std::type_index, AssetDatabase::Loader> loaders;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
  std::unordered_map<const void*, std::string> paths;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

// Cached assets belong to the old root and are dropped, provided ones included; loaders stay
// registered.
void AssetDatabase::SetRoot(const std::filesystem::path& root) {
  std::lock_guard lock(state().mutex);
  state().root = root;
  state().rootSet = true;
  state().cache.clear();
  state().paths.clear();
}

std::filesystem::path AssetDatabase::Root() {
  std::lock_guard lock(state().mutex);
  if (state().rootSet) return state().root;
  if (const char* env = std::getenv("VEXO_ASSETS")) return env;
  return "assets";
}

// Root() takes the mutex, which is not recursive, so never call this while holding it.
std::filesystem::path AssetDatabase::FileOf(const std::string& path, const std::string& extension) {
  return Root() / (path + extension);
}

bool AssetDatabase::Exists(const std::string& path, const std::string& extension) {
  // With an error code, a failed file query counts as "not there" instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(FileOf(path, extension), ec);
}

void AssetDatabase::RegisterLoaderErased(std::type_index type, Loader loader) {
  std::lock_guard lock(state().mutex);
  state().loaders[type] = std::move(loader);
}

bool AssetDatabase::HasLoader(std::type_index type) {
  std::lock_guard lock(state().mutex);
  return state().loaders.count(type) != 0;
}

std::shared_ptr<const void> AssetDatabase::LoadErased(std::type_index type, const std::string& path) {
  Loader loader;
  {
    std::lock_guard lock(state().mutex);
    auto it = state().cache.find({type, path});
    // A hit returns before the path checks below, so those apply only to paths about to reach a
    // loader.
    if (it != state().cache.end()) return it->second;
    auto l = state().loaders.find(type);
    if (l == state().loaders.end()) throw AssetError("no loader for the asset type of '" + path + "'");
    loader = l->second;
  }
  if (path.empty()) throw AssetError("empty asset path");
  if (path.find("..") != std::string::npos || path.front() == '/') {
    throw AssetError("asset path '" + path + "' leaves the assets folder");
  }
  std::shared_ptr<const void> asset = loader(path);  // outside the lock: loaders load other assets
  if (!asset) throw AssetError("missing asset '" + path + "'");
  std::lock_guard lock(state().mutex);
  // If another thread or a nested load stored this key meanwhile, emplace keeps that entry and the
  // new copy is dropped, so callers share one object.
  auto [it, inserted] = state().cache.emplace(std::make_pair(type, path), asset);
  state().paths[it->second.get()] = path;
  return it->second;
}

void AssetDatabase::ProvideErased(std::type_index type, const std::string& path, std::shared_ptr<const void> asset) {
  std::lock_guard lock(state().mutex);
  // Must come before the move below, which leaves `asset` null.
  state().paths[asset.get()] = path;
  state().cache[{type, path}] = std::move(asset);
}

std::string AssetDatabase::PathOf(const void* asset) {
  std::lock_guard lock(state().mutex);
  auto it = state().paths.find(asset);
  return it == state().paths.end() ? "" : it->second;
}

// Assets still held elsewhere stay alive, but PathOf returns an empty string for them until they
// are provided or loaded again.
void AssetDatabase::ClearCache() {
  std::lock_guard lock(state().mutex);
  state().cache.clear();
  state().paths.clear();
}

}  // namespace vexo
