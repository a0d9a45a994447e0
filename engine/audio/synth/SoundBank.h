#pragma once
// The game's own sounds, made by the synthesiser (on first use, or ahead of it
// in the background) and kept for the rest of the process. Paths are asset paths ({"asset": "audio/engine_idle"}).
//
//   engine:  audio/engine_idle, audio/engine_run_snow, audio/engine_run_ice,
//            audio/drift, audio/explosion                     (loops but the last)
//   course:  audio/checkpoint, audio/key, audio/teleport, audio/booster
//   skills:  audio/skill_boost, audio/skill_invisibility, audio/skill_blink,
//            audio/skill_fireball
//   gems:    audio/gem_spawn, audio/gem_arrive_1 .. audio/gem_arrive_3
//   screens: audio/victory, audio/ui_click, audio/ui_select
//   music:   audio/music_menu, audio/music_stage               (loops)
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vexo {

class AudioClip;

namespace SoundBank {

struct Entry {
  const char* path;
  double seconds;  // exact length of the clip
  bool loop;       // made to repeat seamlessly
};

std::span<const Entry> Entries();

// The clip for `path`, made on first use; null for a path the bank does not know.
std::shared_ptr<const AudioClip> Get(const std::string& path);

// Starts making every clip not yet made, in parallel on worker threads, and
// returns at once; Get waits only for the clip it asks for. (The asset
// database finds the clips through its audio loader.)
void MakeAllInBackground();

// Makes every clip anew, bypassing the cache (for measuring the synthesiser).
std::vector<std::shared_ptr<const AudioClip>> MakeFresh(bool parallel);

// Writes every clip as "<dir>/<name>.wav" (the baking tool).
void WriteAll(const std::filesystem::path& dir);

}  // namespace SoundBank
}  // namespace vexo
