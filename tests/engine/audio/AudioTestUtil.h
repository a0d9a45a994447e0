#pragma once
// Shared fixture bits for the audio tests: in-memory clips and a headless world.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/scene/World.h"

namespace vexo::test {

// A 440 Hz sine of `seconds` at `amplitude`.
inline std::shared_ptr<const AudioClip> SineClip(double seconds, float amplitude = 0.5f, bool loopable = false,
                                                 int rate = 44100) {
  std::vector<float> s(size_t(std::llround(seconds * rate)));
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * float(i) / float(rate));
  }
  return AudioClip::FromFloat("sine", s, 1, rate, loopable);
}

// A synthesised "audio/ui_click" in the sound bank, as a program registers its clips.
inline void RegisterTestClick() {
  static const SoundBank::Recipe click[] = {{{"audio/ui_click", 0.06, false}, [](double seconds) {
                                               synth::Buffer b(size_t(synth::Samples(seconds)));
                                               for (size_t i = 0; i < b.size(); ++i) b[i] = 0.4f * std::sin(0.25f * float(i));
                                               return b;
                                             }}};
  SoundBank::Register(click);
}

struct HeadlessAudio {
  HeadlessAudio() {
    RegisterAudioTypes();
    RegisterTestClick();
    world.MakeCurrent();
    system = &InstallAudio(world, /*headless=*/true);
  }
  SilentAudioBackend& silent() { return static_cast<SilentAudioBackend&>(system->backend()); }
  // A source on a new object, not playing on awake.
  AudioSource* Source(std::shared_ptr<const AudioClip> clip, bool loop = false) {
    GameObject* go = world.CreateGameObject("speaker");
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }
  void Run(double seconds, double frame = 1.0 / 60) {
    const int frames = int(std::llround(seconds / frame));
    for (int i = 0; i < frames; ++i) world.RunFrame(frame);
  }
  World world;
  AudioSystem* system = nullptr;
};

}  // namespace vexo::test
