#pragma once
// Authored assets under assets/, loaded once by path (no extension) and shared.
// A type gets a loader with RegisterLoader; data types that have a static
// Reflect(FieldTable<T>&) load from "<path>.json" without one.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace vexo {

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetDatabase {
 public:
  using Loader = std::function<std::shared_ptr<const void>(const std::string& path)>;

  // The assets folder; defaults to $VEXO_ASSETS or ./assets.
  static void SetRoot(const std::filesystem::path& root);
  static std::filesystem::path Root();
  // Absolute file for an asset path and extension ("audio/theme", ".wav").
  static std::filesystem::path FileOf(const std::string& path, const std::string& extension);
  static bool Exists(const std::string& path, const std::string& extension);

  template <typename A>
  static void RegisterLoader(std::function<std::shared_ptr<const A>(const std::string& path)> loader) {
    RegisterLoaderErased(typeid(A), [loader](const std::string& p) -> std::shared_ptr<const void> { return loader(p); });
  }
  static bool HasLoader(std::type_index type);

  // Loads (or returns the cached) asset; throws AssetError naming the path.
  template <typename A>
  static std::shared_ptr<const A> Load(const std::string& path) {
    return std::static_pointer_cast<const A>(LoadErased(typeid(A), path));
  }
  // Registers an asset made in code under a path (built-in meshes, baked clips).
  template <typename A>
  static void Provide(const std::string& path, std::shared_ptr<const A> asset) {
    ProvideErased(typeid(A), path, std::move(asset));
  }
  // The path an asset was loaded from, or "" for assets made in code.
  static std::string PathOf(const void* asset);
  static void ClearCache();

  static void RegisterLoaderErased(std::type_index type, Loader loader);
  static std::shared_ptr<const void> LoadErased(std::type_index type, const std::string& path);
  static void ProvideErased(std::type_index type, const std::string& path, std::shared_ptr<const void> asset);
};

}  // namespace vexo
