/*
 * Plays a main clip on one reusable voice and one-shots on short-lived voices of their own. A
 * source finds and joins its AudioSystem on first need, then reaches the backend through Clocked,
 * so voice states are current before they are read. ParamsFor folds the fields and the mixer gain
 * into the values used both when a voice starts and in the system's update after each LateUpdate.
 * Disabling or destroying the source gives all its voices back. A voice id of 0 means there is
 * none.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace vexo {

namespace {
// A source that fires one-shots faster than they end drops its oldest ones.
constexpr size_t kMaxOneShots = 16;
}  // namespace

void AudioSource::Reflect(FieldTable<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance);
}

AudioSource::~AudioSource() {
  ReleaseVoices();
  // system_ is null here if the system died first, since its destructor clears the pointer in each
  // source it knows.
  if (system_) system_->RemoveSource(this);
}

AudioSystem* AudioSource::System() {
  if (!system_) {
    system_ = &AudioSystemOf(*gameObject()->world());
    // Joining the list is what gets this source's voices refreshed every frame, so methods that
    // start a voice go through System() and not system_.
    system_->AddSource(this);
  }
  return system_;
}

VoiceParams AudioSource::ParamsFor(float volumeScale) const {
  VoiceParams p;
  // Only volume is capped at 1; volumeScale may go above it. Volume 0.8 with scale 2 gives 1.6,
  // and a group at -20 dB brings that to 0.16.
  float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
  if (outputAudioMixerGroup) gain *= outputAudioMixerGroup->EffectiveGain();
  // clamp passes NaN on, so the finished gain is checked and a bad one becomes silence.
  p.gain = std::isfinite(gain) ? gain : 0.0f;
  p.pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
  p.loop = loop;
  p.spatial = spatialBlend > 0;
  if (p.spatial) p.position = transform()->position();
  p.minDistance = minDistance;
  p.maxDistance = maxDistance;
  return p;
}

void AudioSource::ReleaseVoices() {
  if (!system_) return;
  AudioBackend& b = system_->Clocked();
  if (voice_) b.DestroyVoice(voice_);
  voice_ = 0;
  voiceClip_.reset();
  for (auto& s : oneShots_) b.DestroyVoice(s.voice);
  oneShots_.clear();
  // Without this, the next Play would take the path for a paused source although no voice is left
  // to resume.
  paused_ = false;
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + gameObject()->name() + "': cannot play a disabled audio source");
    return;
  }
  AudioBackend& b = System()->Clocked();
  if (paused_) {
    // Resuming is only right for the clip that was paused; a new clip starts over.
    const bool resume = voice_ && b.State(voice_) == VoiceState::Paused && voiceClip_ == clip;
    // Has to follow the test above, because it takes the voice out of Paused. Paused one-shots
    // carry on here even when the main clip starts over.
    UnPause();
    if (resume) return;
  }
  if (!clip) return;
  if (!voice_) voice_ = b.CreateVoice();
  if (!voice_) return;
  b.Play(voice_, clip, startTime_, ParamsFor(1));
  voiceClip_ = clip;
  // The start position serves one Play: after SetTime(3) on a stopped source, the first Play
  // begins at 3 s and the next at 0.
  startTime_ = 0;
}

void AudioSource::Stop() {
  if (system_) {
    AudioBackend& b = system_->Clocked();
    // The main voice is kept for the next Play, while one-shot voices are destroyed.
    if (voice_) b.Stop(voice_);
    for (auto& s : oneShots_) b.DestroyVoice(s.voice);
    oneShots_.clear();
  }
  paused_ = false;
  startTime_ = 0;
}

void AudioSource::Pause() {
  // With nothing sounding the source is not marked paused, so a later Play starts normally.
  if (!system_ || !isPlaying()) return;
  AudioBackend& b = system_->Clocked();
  if (voice_) b.Pause(voice_);
  for (auto& s : oneShots_) b.Pause(s.voice);
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!system_ || !paused_) return;
  AudioBackend& b = system_->Clocked();
  if (voice_) b.Resume(voice_);
  for (auto& s : oneShots_) b.Resume(s.voice);
  paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale) {
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + gameObject()->name() + "': cannot play a disabled audio source");
    return;
  }
  if (!oneShotClip) return;
  AudioBackend& b = System()->Clocked();
  // Finished one-shots go first, so that the limit below counts only those still playing or
  // paused.
  std::erase_if(oneShots_, [&](const OneShot& s) {
    if (b.State(s.voice) != VoiceState::Stopped) return false;
    b.DestroyVoice(s.voice);
    return true;
  });
  if (oneShots_.size() >= kMaxOneShots) {
    // New entries are added at the back, so the front is the oldest. A 17th one-shot cuts off the
    // first.
    b.DestroyVoice(oneShots_.front().voice);
    oneShots_.erase(oneShots_.begin());
  }
  const VoiceId id = b.CreateVoice();
  if (!id) return;
  VoiceParams p = ParamsFor(volumeScale);
  // A looping source must not pass its loop on, or the one-shot would never end.
  p.loop = false;
  b.Play(id, std::move(oneShotClip), 0, p);
  // The scale is kept because the system recomputes the gain from it on every update.
  oneShots_.push_back({id, volumeScale});
}

bool AudioSource::isPlaying() const {
  if (!system_) return false;
  AudioBackend& b = system_->Clocked();
  if (voice_ && b.State(voice_) == VoiceState::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& s) { return b.State(s.voice) == VoiceState::Playing; });
}

int AudioSource::activeVoiceCount() const {
  if (!system_) return 0;
  AudioBackend& b = system_->Clocked();
  int n = voice_ && b.State(voice_) != VoiceState::Stopped ? 1 : 0;
  for (auto& s : oneShots_) n += b.State(s.voice) != VoiceState::Stopped ? 1 : 0;
  return n;
}

float AudioSource::time() const {
  if (system_ && voice_ && system_->Clocked().State(voice_) != VoiceState::Stopped) {
    return float(system_->Clocked().Offset(voice_));
  }
  return startTime_;
}

void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  seconds = std::max(0.0f, seconds);
  // The limit needs a clip; without one, any finite time from 0 up is kept for the next Play.
  if (clip) seconds = std::min(seconds, clip->length());
  if (system_ && voice_ && system_->Clocked().State(voice_) != VoiceState::Stopped) {
    system_->Clocked().Seek(voice_, seconds);
  } else {
    startTime_ = seconds;
  }
}

void AudioSource::OnEnable() {
  System();
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  ReleaseVoices();
  startTime_ = 0;
}

void AudioSource::OnDestroy() { ReleaseVoices(); }

void AudioListener::OnEnable() { AudioSystemOf(*gameObject()->world()).AddListener(this); }

void AudioListener::OnDisable() {
  // Looks the system up without creating one, unlike AudioSystemOf, since there is nothing to
  // leave if none exists.
  if (auto* s = gameObject()->world()->GetSystem<AudioSystem>()) s->RemoveListener(this);
}

}  // namespace vexo
