#pragma once
// The key-value store the app opened, reachable from game code without
// passing it around. The app calls PlayerPrefs::Open(KeyValueStore::SaveDirectory(flag))
// once at start-up; game code then uses the static accessors.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreRecovery.h"

namespace vexo {

class PlayerPrefs {
 public:
  // Creates the folder if needed and takes the process's lock on it (see
  // SaveDirectoryLock.h; throws SaveInUse when another process has it). Open
  // takes it too; the app takes it first, before anything else starts. The
  // lock is held until Close().
  static void LockSaveDirectory(const std::filesystem::path& saveDir);
  // Locks the folder, opens <saveDir>/save.db (recovering a damaged one, see
  // StoreRecovery.h, with the record check set below) and binds it, replacing
  // (and closing) any store bound before. Throws StorageError.
  static KeyValueStore& Open(const std::filesystem::path& saveDir);
  // The owner's check of its records, used on the copies the store keeps.
  static void SetRecordCheck(RecordCheck check);
  // What the last Open found and did (Opened when nothing was wrong).
  static const StoreStart& LastStart();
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
