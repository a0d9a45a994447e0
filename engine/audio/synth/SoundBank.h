#pragma once
// Sounds a program makes with the synthesiser instead of shipping files. The
// program registers each clip's asset path ({"asset": "audio/click"}), length
// and recipe once at start-up; the bank makes a clip on first use, or ahead of
// it in the background, and keeps it for the rest of the process. The asset
// database's audio loader asks the bank for a path that has no file.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/synth/Synth.h"

namespace vexo {

class AudioClip;

namespace SoundBank {

struct Entry {
  std::string path;
  double seconds;  // exact length of the clip
  bool loop;       // made to repeat seamlessly
};

// A clip the bank can make: `make` returns `entry.seconds` of mono sound at synth::kRate.
struct Recipe {
  Entry entry;
  synth::Buffer (*make)(double seconds);
};

// Adds clips to the bank. A path registered again with the same entry and
// recipe is left as it was (registering twice is harmless); with another one
// it throws std::logic_error, as a clip already made could not follow it.
void Register(std::span<const Recipe> recipes);

// Every registered clip, in registration order.
std::vector<Entry> Entries();

// The clip for `path`, made on first use; null for a path the bank does not know.
std::shared_ptr<const AudioClip> Get(const std::string& path);

// Starts making every clip not yet made, in parallel on worker threads, and
// returns at once; Get waits only for the clip it asks for.
void MakeAllInBackground();

// Makes every clip anew, bypassing the cache (for measuring the synthesiser).
std::vector<std::shared_ptr<const AudioClip>> MakeFresh(bool parallel);

// Writes every clip as "<dir>/<name>.wav" (the baking tool).
void WriteAll(const std::filesystem::path& dir);

// Clips baked ahead of time by WriteAll: a clip is then read from
// "<dir>/<name>.wav" instead of being made, when that file holds the registered
// length and loop flag (anything else is made as before). Clips already made
// are kept. An empty path goes back to making every clip.
void UseBakedClips(const std::filesystem::path& dir);

}  // namespace SoundBank
}  // namespace vexo
