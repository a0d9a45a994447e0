#pragma once
// The key-value store the app opened, reachable from game code without
// passing it around. The app calls PlayerPrefs::Open(KeyValueStore::SaveDirectory(flag))
// once at start-up; game code then uses the static accessors.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/KeyValueStore.h"

namespace vexo {

class PlayerPrefs {
 public:
  // Creates the folder if needed, opens <saveDir>/save.db (recovering a
  // damaged one, see StoreRecovery.h) and binds it, replacing (and closing)
  // any store bound before. Throws StorageError.
  static KeyValueStore& Open(const std::filesystem::path& saveDir);
  // Binds a store owned by the caller (it must outlive the binding); null unbinds.
  static void Bind(KeyValueStore* store);
  static void Close();
  static bool IsOpen();
  // Waits until the bound store has committed every write; false when one failed.
  static bool Flush();
  // The bound store. When the app bound none (a scene or test run on its own),
  // a temporary in-memory store is opened with a warning, so nothing crashes.
  static KeyValueStore& Store();

  static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
  static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
    return Store().GetString(key, defaultValue);
  }
  static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
  static float GetFloat(const std::string& key, float defaultValue = 0) { return Store().GetFloat(key, defaultValue); }
  static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
  static int GetInt(const std::string& key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
  static bool HasKey(const std::string& key) { return Store().HasKey(key); }
  static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
};

}  // namespace vexo
