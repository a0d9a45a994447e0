#pragma once
// The world's audio: owns the output (OpenAL or silent), keeps every source's
// voices in step with its fields, and runs the silent clock.
//
// Clock: a device plays on continuously; the silent backend is brought up to
// the world's real time whenever a source looks at it, so a sound started in
// one frame is exactly the frames' real time further on in a later one.
// After LateUpdate every playing voice takes its
// source's volume × mixer groups, pitch, loop and position, and the listener
// its transform. Audio runs on real time (see AudioSource.h): time scale
// does not slow, stop or speed it.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Ref.h"
#include "engine/scene/World.h"

namespace vexo {

class AudioSource;
class AudioListener;

class AudioSystem final : public WorldSystem {
 public:
  AudioSystem(World& world, std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;

  AudioBackend& backend() { return *backend_; }
  bool silent() const { return backend_->silent(); }

  // Multiplies everything (the listener's volume), [0, 1].
  float listenerVolume = 1;

  // Sources that have used this system and still exist.
  size_t sourceCount() const { return sources_.size(); }

  void AfterLateUpdate() override;

  // The backend, with the silent clock brought up to the world's real time.
  AudioBackend& Clocked();

  // Used by AudioSource and AudioListener.
  void AddSource(AudioSource* source);
  void RemoveSource(AudioSource* source);
  void AddListener(AudioListener* listener);
  void RemoveListener(AudioListener* listener);

 private:
  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  double lastRealtime_ = 0;
};

// Opens the output: silent when `headless` (repeatable runs), otherwise the
// default OpenAL device, falling back to silent with one log line when there
// is none. `deviceName` picks an OpenAL device ("" for the default).
std::unique_ptr<AudioBackend> OpenAudioBackend(bool headless, const std::string& deviceName = "");

// Adds the audio system to `world` (or returns the one it has) and provides
// the game's synthesised clips to the AssetDatabase ("audio/engine_idle", ...)
// and the default mixer ("audio/main_mixer"). Call after RegisterAudioTypes().
AudioSystem& InstallAudio(World& world, bool headless);

// The world's audio system; a world without one gets a silent one (with a
// log line), so sources work in tests that never installed audio.
AudioSystem& AudioSystemOf(World& world);

// Names AudioSource and AudioListener for scene files and registers the
// AudioClip, AudioMixer and AudioMixerGroup asset loaders.
void RegisterAudioTypes();

}  // namespace vexo
