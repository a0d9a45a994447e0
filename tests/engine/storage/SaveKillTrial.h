#pragma once
// One trial of "kill the writer at a random moment": a child process hands a
// seeded stream of saves to a KeyValueStore (single records and record+backup
// pairs), flushing now and then and telling the parent how far it got; the
// parent kills it with SIGKILL after a seeded delay, starts on the file as the
// game does (which must use it as it is) and checks what it holds.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vexo {

struct SaveKillResult {
  bool ok = true;
  std::string problem;           // the first record found lost, torn or out of order
  std::uint64_t flushedUpTo = 0;  // the last save the child saw committed before the kill
  std::uint64_t keysChecked = 0;
};

// Runs in `dir` (emptied first); the delay before the kill is 0..maxDelayMicros.
SaveKillResult RunSaveKillTrial(const std::filesystem::path& dir, std::uint64_t seed, int maxDelayMicros);

}  // namespace vexo
