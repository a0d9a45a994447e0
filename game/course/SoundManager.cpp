/*
 * Plays music and effects on two separate sources, fades the music and sets the master volume.
 * Each entry point looks its source up through SourceOf and does nothing when there is none. Both
 * fade-ins and the fade-out end in StartMusicFade, which keeps a single StartFade coroutine
 * running, so two fades do not write the music volume in the same frame.
 */
#include "game/course/SoundManager.h"

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/data/GameManager.h"

namespace vexo {

void SoundManager::Reflect(FieldTable<SoundManager>& t) {
  t.Field("audioSources", &SoundManager::audioSources).Field("masterMixer", &SoundManager::masterMixer);
}

void SoundManager::Awake() {
  Singleton<SoundManager>::Awake();
  // A duplicate must not be kept across scenes, so only the accepted instance is marked.
  if (isInstance()) DontDestroyOnLoad(gameObject());
}

void SoundManager::Start() {
  if (!isInstance()) return;
  if (GameManager::instanceExists) UpdateVolumeMixer(GameManager::instance->GetVolumeValue());
}

AudioSource* SoundManager::SourceOf(Sound type) const {
  const auto index = static_cast<size_t>(type);
  if (index >= audioSources.size()) return nullptr;
  return audioSources[index].get();
}

void SoundManager::Play(Sound type, float pitch) {
  // Without a clip only music can be started, from the clip its source already holds; other kinds
  // are ignored.
  if (type != Sound::Bgm) return;
  AudioSource* music = SourceOf(Sound::Bgm);
  if (!music) return;
  music->pitch = pitch;
  music->Play();
}

void SoundManager::Play(const std::shared_ptr<const AudioClip>& clip, Sound type, float pitch) {
  if (!clip) return;
  if (type == Sound::Effect) {
    AudioSource* effects = SourceOf(Sound::Effect);
    if (!effects) return;
    // The pitch is set on the shared effect source, so it stays there until the next effect sets
    // its own.
    effects->pitch = pitch;
    effects->PlayOneShot(clip);
  } else if (type == Sound::Bgm) {
    AudioSource* music = SourceOf(Sound::Bgm);
    if (!music) return;
    if (music->isPlaying()) music->Stop();
    music->pitch = pitch;
    music->clip = clip;
    music->Play();
  }
}

void SoundManager::StopBgm() {
  if (AudioSource* music = SourceOf(Sound::Bgm)) music->Stop();
}

void SoundManager::PauseBgm() {
  if (AudioSource* music = SourceOf(Sound::Bgm)) music->Pause();
}

void SoundManager::BgmFadeIn(float fadeDuration, float targetVolume, bool initAudio) {
  AudioSource* music = SourceOf(Sound::Bgm);
  if (!music) return;
  if (initAudio) music->Stop();
  // This check follows the stop, so with initAudio set the music is stopped even when there is no
  // clip to fade in.
  if (!music->clip) return;
  music->volume = 0;
  music->Play();
  StartMusicFade(music, fadeDuration, targetVolume);
}

void SoundManager::BgmFadeIn(const std::shared_ptr<const AudioClip>& clip, float fadeDuration, float targetVolume) {
  if (!clip) return;
  AudioSource* music = SourceOf(Sound::Bgm);
  if (!music) return;
  music->clip = clip;
  music->volume = 0;
  music->Play();
  StartMusicFade(music, fadeDuration, targetVolume);
}

void SoundManager::BgmFadeOut(float fadeDuration) {
  AudioSource* music = SourceOf(Sound::Bgm);
  if (!music) return;
  StartMusicFade(music, fadeDuration, 0);
}

void SoundManager::StartMusicFade(AudioSource* music, float duration, float targetVolume) {
  // The newest fade decides: a fade-out asked for during a fade-in ends it.
  StopRoutine(musicFade_);
  musicFade_ = StartRoutine(StartFade(Ref<AudioSource>(music), duration, targetVolume));
}

Routine SoundManager::StartFade(Ref<AudioSource> source, float duration, float targetVolume) {
  float elapsed = 0;
  // The fade starts from the present volume, so one that replaces another halfway continues
  // without a jump.
  const float startVolume = source ? source->volume : 0;
  while (duration > elapsed) {
    elapsed += Time::deltaTime();
    // The source can disappear while the coroutine waits between frames, so it is tested again on
    // each pass.
    if (!source) co_return;
    // The last frame usually overshoots: with duration 1 and elapsed going from 0.9 to 1.1, t is
    // held at 1 and the volume lands on the target.
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    source->volume = std::clamp(Mathf::Lerp(startVolume, targetVolume, t), 0.0f, 1.0f);
    co_await NextFrame();
  }
}

void SoundManager::UpdateVolumeMixer(float newValue) {
  if (!masterMixer) return;
  // The control's floor is still audible at -40 dB, so its lowest step mutes.
  masterMixer->SetFloat("Master", newValue == kMinVolumeDecibels ? Decibel::kSilence : newValue);
}

}  // namespace vexo
