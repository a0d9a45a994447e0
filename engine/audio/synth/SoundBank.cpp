#include "engine/audio/synth/SoundBank.h"

#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace vexo {

namespace {

using Recipe = SoundBank::Recipe;

std::string ClipName(const Recipe& r) { return r.entry.path.substr(r.entry.path.rfind('/') + 1); }

std::shared_ptr<const AudioClip> Make(const Recipe& r) {
  const synth::Buffer b = r.make(r.entry.seconds);
  return AudioClip::FromFloat(ClipName(r), b, 1, synth::kRate, r.entry.loop);
}

// The baked copy of `r`'s clip, or null when there is none that fits it.
std::shared_ptr<const AudioClip> ReadBaked(const std::filesystem::path& dir, const Recipe& r) {
  if (dir.empty()) return nullptr;
  const std::filesystem::path file = dir / (ClipName(r) + ".wav");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  try {
    auto clip = AudioClip::LoadFile(file);
    const bool fits = clip->channels() == 1 && clip->frequency() == synth::kRate &&
                      clip->samples() == synth::Samples(r.entry.seconds) && clip->loopable() == r.entry.loop;
    if (fits) return clip;
  } catch (const std::runtime_error&) {
    // A damaged file: the clip is made instead.
  }
  return nullptr;
}

std::shared_ptr<const AudioClip> ReadOrMake(const std::filesystem::path& baked, const Recipe& r) {
  if (auto clip = ReadBaked(baked, r)) return clip;
  return Make(r);
}

// Each clip is made once: by the first Get that asks for it, or by a
// background worker that MakeAllInBackground started (a Get then waits for it).
// Workers hold their own copy of the recipe, so registering more clips while
// they run is safe.
using Making = std::shared_future<std::shared_ptr<const AudioClip>>;
struct Bank {
  std::mutex mutex;
  std::vector<Recipe> recipes;
  std::map<std::string, Making> clips;
  std::filesystem::path baked;

  const Recipe* Find(const std::string& path) const {
    for (const Recipe& r : recipes) {
      if (r.entry.path == path) return &r;
    }
    return nullptr;
  }
  std::vector<Recipe> Copy() {
    std::lock_guard lock(mutex);
    return recipes;
  }
};
Bank& bank() {
  static Bank b;
  return b;
}

}  // namespace

namespace SoundBank {

void Register(std::span<const Recipe> recipes) {
  std::lock_guard lock(bank().mutex);
  // All or nothing: a refused list leaves the bank as it was.
  for (const Recipe& r : recipes) {
    const Recipe* known = bank().Find(r.entry.path);
    const bool same = known && known->make == r.make && known->entry.seconds == r.entry.seconds &&
                      known->entry.loop == r.entry.loop;
    if (known && !same) throw std::logic_error("sound bank: '" + r.entry.path + "' is already registered with another recipe");
  }
  for (const Recipe& r : recipes) {
    if (!bank().Find(r.entry.path)) bank().recipes.push_back(r);
  }
}

std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  for (const Recipe& r : bank().Copy()) entries.push_back(r.entry);
  return entries;
}

std::shared_ptr<const AudioClip> Get(const std::string& path) {
  Making making;
  {
    std::lock_guard lock(bank().mutex);
    const Recipe* known = bank().Find(path);
    if (!known) return nullptr;
    Making& slot = bank().clips[path];
    if (!slot.valid()) {
      slot = std::async(std::launch::deferred, [r = *known, dir = bank().baked] { return ReadOrMake(dir, r); }).share();
    }
    making = slot;
  }
  return making.get();  // outside the lock: other clips can be asked for meanwhile
}

void MakeAllInBackground() {
  std::lock_guard lock(bank().mutex);
  for (const Recipe& r : bank().recipes) {
    Making& slot = bank().clips[r.entry.path];
    if (!slot.valid()) {
      slot = std::async(std::launch::async, [r, dir = bank().baked] { return ReadOrMake(dir, r); }).share();
    }
  }
}

std::vector<std::shared_ptr<const AudioClip>> MakeFresh(bool parallel) {
  const std::vector<Recipe> recipes = bank().Copy();
  std::vector<std::shared_ptr<const AudioClip>> out;
  if (!parallel) {
    for (const Recipe& r : recipes) out.push_back(Make(r));
    return out;
  }
  std::vector<std::future<std::shared_ptr<const AudioClip>>> pending;
  for (const Recipe& r : recipes) pending.push_back(std::async(std::launch::async, [&r] { return Make(r); }));
  for (auto& f : pending) out.push_back(f.get());
  return out;
}

void UseBakedClips(const std::filesystem::path& dir) {
  std::lock_guard lock(bank().mutex);
  bank().baked = dir;
}

void WriteAll(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const Entry& e : Entries()) {
    auto clip = Get(e.path);
    clip->WriteWav(dir / (clip->name() + ".wav"));
  }
}

}  // namespace SoundBank
}  // namespace vexo
