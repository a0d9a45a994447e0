/*
 * Links scene sources and listeners to one output backend. Sources register raw pointers here and
 * must be removed before they die; listeners are held as Refs, which are pruned once dead. Each
 * AfterLateUpdate first brings the backend's clock up to date, then pushes source parameters,
 * reaps finished one-shots and places the listener. The free functions choose the backend and
 * attach a system to a world.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace vexo {

// Starting from the world's current real time keeps time that passed before this system existed
// out of the first Advance.
AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend)
    : world_(world), backend_(std::move(backend)), lastRealtime_(world.time().realtime) {}

AudioSystem::~AudioSystem() {
  // Sources outliving the system (not in a world's normal teardown) must not
  // reach a dead backend.
  for (AudioSource* s : sources_) {
    s->ReleaseVoices();
    s->system_ = nullptr;
  }
}

AudioBackend& AudioSystem::Clocked() {
  const double now = world_.time().realtime;
  // Repeated calls in one frame add nothing: with the last time at 2.0 and now at 2.5, the first
  // call advances 0.5 and the second 0.
  if (now > lastRealtime_) {
    backend_->Advance(now - lastRealtime_);
    lastRealtime_ = now;
  }
  return *backend_;
}

void AudioSystem::AfterLateUpdate() {
  // Runs first so that voices ending within this step already read as Stopped below.
  Clocked();
  for (AudioSource* s : sources_) {
    if (!s->voice_ && s->oneShots_.empty()) continue;
    if (s->voice_ && backend_->State(s->voice_) != VoiceState::Stopped) backend_->SetParams(s->voice_, s->ParamsFor(1));
    // A finished one-shot's voice is destroyed here, while the clip's own voice is left in place
    // when it stops.
    std::erase_if(s->oneShots_, [&](const AudioSource::OneShot& o) {
      if (backend_->State(o.voice) == VoiceState::Stopped) {
        backend_->DestroyVoice(o.voice);
        return true;
      }
      VoiceParams p = s->ParamsFor(o.volumeScale);
      // A one-shot must end to be reaped, so it never takes on looping from the source.
      p.loop = false;
      backend_->SetParams(o.voice, p);
      return false;
    });
  }
  // Dead listeners go first, so back() below is a live one.
  std::erase_if(listeners_, [](const Ref<AudioListener>& l) { return !l; });
  const float gain = std::clamp(listenerVolume, 0.0f, 1.0f);
  if (!listeners_.empty()) {
    Transform* t = listeners_.back()->transform();
    backend_->SetListener(t->position(), t->forward(), t->up(), gain);
  } else {
    backend_->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0), gain);
  }
}

void AudioSystem::AddSource(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::RemoveSource(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::AddListener(AudioListener* listener) {
  // Removing before appending moves a re-added listener to the end, where it wins.
  RemoveListener(listener);
  listeners_.emplace_back(listener);
}

void AudioSystem::RemoveListener(AudioListener* listener) {
  std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return !l || l.get() == listener; });
}

std::unique_ptr<AudioBackend> OpenAudioBackend(bool headless, const std::string& deviceName) {
  if (headless) return std::make_unique<SilentAudioBackend>();
  std::string error;
  if (auto device = OpenALAudioBackend::Open(deviceName, &error)) return device;
  Log::Warning("audio: " + error + "; sound is off (silent output)");
  return std::make_unique<SilentAudioBackend>();
}

AudioSystem& InstallAudio(World& world, bool headless) {
  // An existing system is returned as it is, whatever `headless` says.
  if (auto* existing = world.GetSystem<AudioSystem>()) return *existing;
  // Start-up does not wait for the sounds: a scene that needs one waits for that
  // one only. Headless, none is heard, so none is made before a scene asks for it.
  if (!headless) SoundBank::MakeAllInBackground();
  return world.AddSystem(std::make_unique<AudioSystem>(world, OpenAudioBackend(headless)));
}

AudioSystem& AudioSystemOf(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  Log::Warning("audio: no audio system was installed; sources play silently");
  // Once added, this system is found by later calls, so the warning is logged once per world.
  return world.AddSystem(std::make_unique<AudioSystem>(world, std::make_unique<SilentAudioBackend>()));
}

void RegisterAudioTypes() {
  RegisterComponent<AudioSource>("AudioSource");
  RegisterComponent<AudioListener>("AudioListener");
  RegisterAudioClipLoader();
  RegisterAudioMixerLoaders();
}

}  // namespace vexo
