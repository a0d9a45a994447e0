#pragma once
// The sound service: one music source, one effect source and the mixer's
// master volume. Created in the first scene and kept for the whole run, so
// music carries over scene changes; a copy made by a later scene removes
// itself.
//
// A music fade replaces the one running (the newest request decides the
// volume). Fades advance on scaled time, so a pause (time scale 0) holds them
// where they are.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"
#include "game/core/Singleton.h"

namespace vexo {

class SoundManager : public Singleton<SoundManager> {
 public:
  enum class Sound { Bgm = 0, Effect = 1, MaxCount = 2 };

  static void Reflect(FieldTable<SoundManager>& t);

  // The volume control's lowest setting; the mixer gets true silence for it.
  static constexpr float kMinVolumeDecibels = -40.0f;

  void Awake() override;
  void Start() override;

  void Play(Sound type, float pitch);
  void Play(const std::shared_ptr<const AudioClip>& clip, Sound type, float pitch);
  void StopBgm();
  void PauseBgm();
  void BgmFadeIn(float fadeDuration, float targetVolume, bool initAudio);
  void BgmFadeIn(const std::shared_ptr<const AudioClip>& clip, float fadeDuration, float targetVolume);
  // The music keeps playing at volume 0.
  void BgmFadeOut(float fadeDuration);
  Routine StartFade(Ref<AudioSource> source, float duration, float targetVolume);
  void UpdateVolumeMixer(float newValue);

  // The source of a kind; null when it was not authored.
  AudioSource* SourceOf(Sound type) const;

  // --- authored
  std::vector<Ref<AudioSource>> audioSources;  // [0] music, [1] effects
  std::shared_ptr<const AudioMixer> masterMixer;  // exposes "Master" (dB)

 private:
  void StartMusicFade(AudioSource* music, float duration, float targetVolume);
  RoutineId musicFade_ = 0;
};

}  // namespace vexo
