#pragma once
// A voice in the scene: plays its clip (looping or not) and any number of
// overlapping one-shots, through an optional mixer group.
//
// Timing: a source plays in real time, like a sound card. It ignores the
// world's time scale: at timeScale 0 a playing source keeps playing, and the
// game pauses it itself (Pause/UnPause) when it pauses. `pitch` is the
// playback rate (clamped to [0.01, 10]; there is no reverse play).
// Without a device the same clock runs silently, fed with the real time the
// world is given (fixed per frame headless), so game logic sees the same
// isPlaying/time either way.
//
// Play() starts the clip from the start, or from SetTime() if that was set
// while stopped; on a paused source it resumes where it was, unless `clip`
// was changed meanwhile (then the new clip starts from the start). Stop() rewinds
// and also ends the one-shots. Disabling the source (or its object) stops
// it; enabling it again plays the clip when playOnAwake is set.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class AudioClip;
class AudioMixerGroup;
class AudioSystem;

class AudioSource : public Behaviour {
 public:
  static void Reflect(FieldTable<AudioSource>& t);

  // --- authored
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<const AudioMixerGroup> outputAudioMixerGroup;  // null: straight to the listener
  float volume = 1;        // [0, 1]
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;  // play whenever the source becomes enabled
  bool mute = false;
  float spatialBlend = 0;   // 0: 2D; above 0: positioned at the object, heard from the AudioListener
  float minDistance = 1;    // full volume inside this distance (3D)
  float maxDistance = 500;  // no further attenuation beyond (3D)

  // --- control
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `oneShotClip` once on a voice of its own at volume × volumeScale;
  // earlier one-shots and the main clip keep playing.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale = 1);

  // True while the clip or any one-shot is sounding (false when paused).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Playback position of the clip in seconds; 0 when stopped.
  float time() const;
  void SetTime(float seconds);
  // Voices sounding or paused right now: the clip's and one per one-shot.
  int activeVoiceCount() const;

  // Lifecycle.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  ~AudioSource() override;

 private:
  friend class AudioSystem;
  AudioSystem* System();
  VoiceParams ParamsFor(float volumeScale) const;
  void ReleaseVoices();

  // --- runtime
  AudioSystem* system_ = nullptr;
  VoiceId voice_ = 0;
  std::shared_ptr<const AudioClip> voiceClip_;  // the clip voice_ was last started with
  struct OneShot {
    VoiceId voice;
    float volumeScale;
  };
  std::vector<OneShot> oneShots_;
  float startTime_ = 0;  // where the next Play from stopped begins
  bool paused_ = false;
};

}  // namespace vexo
