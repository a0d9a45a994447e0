/*
 * Routes typed values between callers and two SQLite connections to one file. Each setter wraps
 * its value in a StoredValue and passes through Write, which queues it for the StoreWriter thread,
 * or commits at once on db_ when there is no writer. Getters go through Read, which asks the
 * writer's queue first and the table second. Operations that look at the table as a whole flush
 * the queue beforehand.
 */
#include "engine/storage/KeyValueStore.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/storage/SqliteConnection.h"
#include "engine/storage/StoreWriter.h"

namespace vexo {

namespace {
StoredValue Text(const std::string& text) {
  StoredValue v;
  v.text = text;
  return v;
}
StoredValue Number(int kind, double number) {
  StoredValue v;
  v.kind = kind;
  v.number = number;
  return v;
}
}  // namespace

KeyValueStore::KeyValueStore(const std::filesystem::path& file)
    : path_(file), db_(std::make_unique<SqliteConnection>(file)) {
  // Each SQLite connection to ":memory:" gets a database of its own, so a writer's commits would
  // never show up on db_.
  if (path_ != ":memory:") writer_ = std::make_unique<StoreWriter>(file);
}

KeyValueStore::~KeyValueStore() {
  writer_.reset();  // commits what is pending
}

std::filesystem::path KeyValueStore::SaveDirectory(const std::string& saveDirFlag) {
  if (!saveDirFlag.empty()) return saveDirFlag;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG base-directory rules ignore relative values.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "vexo";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "vexo";
  // With neither variable usable, the folder is relative to the working directory.
  return std::filesystem::path(".vexo");
}

bool KeyValueStore::Read(const std::string& key, StoredValue& out) const {
  // A queued entry outranks the committed row. A queued removal reports the key as absent even
  // while its old row is still in the table.
  if (writer_ && writer_->Pending(key, out)) return !out.deleted;
  return db_->Read(key, out);
}

void KeyValueStore::Write(std::vector<std::pair<std::string, StoredValue>> values) {
  ++writeCount_;
  if (writer_) {
    writer_->HandOver(std::move(values));
  } else {
    db_->WriteAll(values);
  }
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) { Write({{key, Text(value)}}); }

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
  StoredValue v;
  // A kind mismatch counts as a missing key: after SetInt("a", 3), GetString("a", "x") returns
  // "x".
  return Read(key, v) && v.kind == StoredValue::kString ? v.text : defaultValue;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
  Write({{key, Number(StoredValue::kFloat, double(value))}});
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
  StoredValue v;
  return Read(key, v) && v.kind == StoredValue::kFloat ? float(v.number) : defaultValue;
}

void KeyValueStore::SetInt(const std::string& key, int value) { Write({{key, Number(StoredValue::kInt, value)}}); }

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
  StoredValue v;
  return Read(key, v) && v.kind == StoredValue::kInt ? int(v.number) : defaultValue;
}

bool KeyValueStore::HasKey(const std::string& key) const {
  StoredValue v;
  return Read(key, v);
}

void KeyValueStore::DeleteKey(const std::string& key) {
  // The removal travels through the same queue as values, so it keeps its place among the Sets of
  // this key.
  StoredValue removal;
  removal.deleted = true;
  Write({{key, removal}});
}

void KeyValueStore::DeleteAll() {
  // Rare (tests, a reset): commit what is pending, then clear on this connection.
  Flush();
  // Must follow the flush: a batch committed later would put its keys back into the emptied table.
  db_->DeleteAll();
  ++writeCount_;
}

void KeyValueStore::SetStrings(const std::vector<std::pair<std::string, std::string>>& values) {
  if (values.empty()) return;
  std::vector<std::pair<std::string, StoredValue>> batch;
  for (const auto& [key, value] : values) batch.emplace_back(key, Text(value));
  // One hand-over becomes part of one transaction. For a key listed twice, the last value wins.
  Write(std::move(batch));
}

bool KeyValueStore::Flush() { return writer_ ? writer_->Flush() : true; }

std::optional<std::string> KeyValueStore::TakeWriteFailure() {
  std::optional<std::string> failure = writer_ ? writer_->TakeFailure() : std::nullopt;
  if (failure) Log::Error("saving failed: " + *failure);
  return failure;
}

bool KeyValueStore::writeFailed() const { return writer_ && writer_->everFailed(); }

void KeyValueStore::CheckReadable() const { db_->CheckReadable(); }

void KeyValueStore::BackUpTo(const std::filesystem::path& target) {
  Flush();
  db_->BackUpTo(target);
}

std::vector<std::string> KeyValueStore::Keys() const {
  // The query sees committed rows only. KeyValueStore::Flush() is not const, so the writer is
  // called directly.
  if (writer_) writer_->Flush();
  return db_->Keys();
}

}  // namespace vexo
