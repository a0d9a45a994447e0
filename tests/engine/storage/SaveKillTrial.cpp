#include "SaveKillTrial.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreRecovery.h"

namespace vexo {

namespace {

constexpr int kKeys = 6;

// The n-th save of the stream: which key (or pair) and the text, which names
// the key and n and ends with a checksum so a torn or mixed value shows.
struct Save {
  std::string key;
  bool pair = false;  // also written as key + ".backup" in the same hand-over
  std::string text;
};

std::uint32_t Checksum(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Depends on nothing but seed and n, and that is what lets the parent recompute the child's saves.
// The order of the rng draws is part of this: the key comes first, then the length.
Save SaveNumber(std::uint64_t seed, std::uint64_t n) {
  std::mt19937_64 rng(seed * 1000003u + n);
  Save save;
  const int k = int(rng() % kKeys);
  save.key = "record" + std::to_string(k);
  save.pair = k == 0;
  std::string body = save.key + ":" + std::to_string(n) + ":" + std::string(200 + rng() % 3000, char('a' + n % 26));
  save.text = body + "#" + std::to_string(Checksum(body));
  return save;
}

// "record3:17:aaaa#123" → 17, or -1 when the text is not whole.
std::int64_t SaveIndexOf(const std::string& key, const std::string& text) {
  const auto hash = text.rfind('#');
  if (hash == std::string::npos) return -1;
  const std::string body = text.substr(0, hash);
  if (text.substr(hash + 1) != std::to_string(Checksum(body))) return -1;
  const std::string prefix = key + ":";
  if (body.rfind(prefix, 0) != 0) return -1;
  // stoll stops at the second colon, so the filler letters after the number do no harm.
  return std::stoll(body.substr(prefix.size()));
}

[[noreturn]] void WriteForever(const std::filesystem::path& file, std::uint64_t seed, int out) {
  KeyValueStore store(file);
  for (std::uint64_t n = 1;; ++n) {
    const Save save = SaveNumber(seed, n);
    if (save.pair) {
      // Both keys go in one call; the parent later insists that they carry the same save number.
      store.SetStrings({{save.key + ".backup", save.text}, {save.key, save.text}});
    } else {
      store.SetString(save.key, save.text);
    }
    if (n % 5 == 0) {
      if (!store.Flush()) _exit(4);
      // Sent only after Flush succeeded, so a number in the pipe stands for saves already
      // committed.
      if (write(out, &n, sizeof n) != sizeof n) _exit(5);
    }
  }
}

}  // namespace

SaveKillResult RunSaveKillTrial(const std::filesystem::path& dir, std::uint64_t seed, int maxDelayMicros) {
  SaveKillResult result;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / KeyValueStore::kFileName;
  int fds[2];
  if (pipe(fds) != 0) return {false, "pipe failed"};
  std::mt19937_64 rng(seed);
  const int delay = int(rng() % std::uint64_t(maxDelayMicros + 1));
  const pid_t child = fork();
  if (child < 0) return {false, "fork failed"};
  if (child == 0) {
    close(fds[0]);
    WriteForever(file, seed, fds[1]);
  }
  close(fds[1]);
  usleep(useconds_t(delay));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::uint64_t n = 0;
  while (read(fds[0], &n, sizeof n) == sizeof n) result.flushedUpTo = n;
  close(fds[0]);
  if (!WIFSIGNALED(status)) return {false, "the writer ended by itself (status " + std::to_string(status) + ")"};

  // Newest save of each key the child saw committed.
  std::map<std::string, std::int64_t> committed;
  for (std::uint64_t i = 1; i <= result.flushedUpTo; ++i) {
    const Save save = SaveNumber(seed, i);
    committed[save.key] = std::int64_t(i);
    if (save.pair) committed[save.key + ".backup"] = std::int64_t(i);
  }
  if (!std::filesystem::exists(file)) {
    if (result.flushedUpTo == 0) return result;
    return {false, "the store is gone", result.flushedUpTo};
  }
  // The next start takes what the kill left as a sound store: it is used as
  // it is, never set aside or replaced by a copy.
  StoreStart start;
  const auto opened = OpenOrRecoverStore(file, {}, &start);
  if (start.outcome != StoreStart::Outcome::Opened) {
    return {false, "the start after the kill did not use the store: " + start.message, result.flushedUpTo};
  }
  KeyValueStore& store = *opened;
  std::map<std::string, std::int64_t> found;
  for (const std::string& key : store.Keys()) {
    const std::string base = key.substr(0, key.find('.'));
    const std::int64_t index = SaveIndexOf(base, store.GetString(key));
    ++result.keysChecked;
    if (index < 0) return {false, "torn value under '" + key + "'", result.flushedUpTo};
    if (SaveNumber(seed, std::uint64_t(index)).key != base) return {false, "'" + key + "' holds another key's save"};
    found[key] = index;
  }
  for (const auto& [key, index] : committed) {
    if (!found.count(key) || found[key] < index) {
      return {false, "'" + key + "' lost save " + std::to_string(index), result.flushedUpTo};
    }
  }
  if (found.count("record0") && found["record0"] != found["record0.backup"]) {
    return {false, "a pair saved together was split", result.flushedUpTo};
  }
  return result;
}

}  // namespace vexo
