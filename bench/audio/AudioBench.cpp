// bench_audio [--json FILE]: how long the game's sounds take to make at
// start-up (all of them, one thread and one thread per clip) and what the
// audio system adds to a frame with 32 playing sources on the silent output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/synth/SoundBank.h"
#include "game/sounds/GameSounds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times each call of f on its own and returns the middle one after sorting: with 5 runs that is
// index 2, the third smallest, so a single slow run does not shift the result. An even count gives
// the upper of the two middle values. runs must be at least 1, since an empty list has no middle.
template <typename F>
double MedianMs(int runs, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  for (int i = 1; i < argc; ++i) {
    // The extra ++i steps over the file name; a trailing --json with nothing after it is ignored.
    if (std::string(argv[i]) == "--json" && i + 1 < argc) jsonPath = argv[++i];
  }
  using namespace vexo;

  RegisterGameSounds();
  double seconds = 0;
  for (auto& e : SoundBank::Entries()) seconds += e.seconds;
  const double serialMs = MedianMs(5, [] { SoundBank::MakeFresh(false); });
  const double parallelMs = MedianMs(5, [] { SoundBank::MakeFresh(true); });

  RegisterAudioTypes();
  World world;
  world.MakeCurrent();
  InstallAudio(world, /*headless=*/true);
  const auto loopClip = SoundBank::Get("audio/engine_idle");
  for (int i = 0; i < 32; ++i) {
    auto* s = world.CreateGameObject("source")->AddComponent<AudioSource>();
    s->clip = loopClip;
    s->loop = true;
    // Odd sources get 1 and even ones 0, so the 32 split into 16 of each.
    s->spatialBlend = i % 2 ? 1.0f : 0.0f;
    s->Play();
  }
  auto* system = world.GetSystem<AudioSystem>();
  const int frames = 20000;
  const double syncMs = MedianMs(5, [&] {
    // Calls the system directly rather than running world frames, so other systems' work stays out
    // of the figure.
    for (int f = 0; f < frames; ++f) system->AfterLateUpdate();
  });
  // Milliseconds for the whole batch become microseconds per call: 40 ms over 20000 calls would be
  // 2 us.
  const double syncUs = syncMs * 1000.0 / frames;

  std::ostringstream j;
  j << "{\n";
  j << "  \"audio_synth_all_clips_ms\": " << serialMs << ",\n";
  j << "  \"audio_synth_all_clips_parallel_ms\": " << parallelMs << ",\n";
  j << "  \"audio_synth_clip_count\": " << SoundBank::Entries().size() << ",\n";
  j << "  \"audio_synth_seconds_of_sound\": " << seconds << ",\n";
  // The last field has no trailing comma, which JSON forbids.
  j << "  \"audio_sync_32_sources_us\": " << syncUs << "\n";
  j << "}\n";
  std::fputs(j.str().c_str(), stdout);
  if (!jsonPath.empty()) std::ofstream(jsonPath) << j.str();
  return 0;
}
