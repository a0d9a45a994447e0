/*
 * Simulates audio voices without a device: each id maps to a clip, a state, an offset and
 * parameters, and Advance moves the offset of playing voices by the time it is given. Play decides
 * whether a voice runs and leaves its start point to Seek. Calls with an unknown id change
 * nothing, and queries then report Stopped and 0.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace vexo {

VoiceId SilentAudioBackend::CreateVoice() {
  const VoiceId id = next_++;
  voices_[id] = Voice{};
  return id;
}

void SilentAudioBackend::DestroyVoice(VoiceId id) { voices_.erase(id); }

SilentAudioBackend::Voice* SilentAudioBackend::Find(VoiceId id) {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}
const SilentAudioBackend::Voice* SilentAudioBackend::Find(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

void SilentAudioBackend::Play(VoiceId id, std::shared_ptr<const AudioClip> clip, double offsetSeconds,
                              const VoiceParams& params) {
  Voice* v = Find(id);
  if (!v) return;
  v->clip = std::move(clip);
  v->params = params;
  v->offset = 0;
  // A null or empty clip leaves the voice Stopped. Advance relies on this: it uses the clip of a
  // playing voice unchecked and divides by its length.
  v->state = v->clip && v->clip->samples() > 0 ? VoiceState::Playing : VoiceState::Stopped;
  if (v->state == VoiceState::Playing) Seek(id, offsetSeconds);
}

void SilentAudioBackend::Pause(VoiceId id) {
  if (Voice* v = Find(id); v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
}

void SilentAudioBackend::Resume(VoiceId id) {
  if (Voice* v = Find(id); v && v->state == VoiceState::Paused) v->state = VoiceState::Playing;
}

void SilentAudioBackend::Stop(VoiceId id) {
  if (Voice* v = Find(id)) {
    v->state = VoiceState::Stopped;
    v->offset = 0;
  }
}

void SilentAudioBackend::SetParams(VoiceId id, const VoiceParams& params) {
  if (Voice* v = Find(id)) v->params = params;
}

void SilentAudioBackend::Seek(VoiceId id, double seconds) {
  Voice* v = Find(id);
  if (!v || !v->clip) return;
  // A device clamps the offset into the buffer.
  v->offset = std::clamp(seconds, 0.0, std::max(0.0, v->clip->lengthExact() - 1.0 / v->clip->frequency()));
}

VoiceState SilentAudioBackend::State(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->state : VoiceState::Stopped;
}

double SilentAudioBackend::Offset(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->offset : 0.0;
}

std::vector<VoiceParams> SilentAudioBackend::SoundingVoices() const {
  std::vector<VoiceParams> out;
  for (auto& [id, v] : voices_) {
    if (v.state == VoiceState::Playing) out.push_back(v.params);
  }
  return out;
}

void SilentAudioBackend::Advance(double realSeconds) {
  // The negated test also turns away NaN, which would otherwise spoil every offset.
  if (!(realSeconds > 0)) return;
  for (auto& [id, v] : voices_) {
    if (v.state != VoiceState::Playing) continue;
    const double length = v.clip->lengthExact();
    // Offsets count clip time, so pitch scales the step: 0.1 s at pitch 1.5 moves 0.15 s, if the
    // limits allow 1.5.
    v.offset += realSeconds * double(std::clamp(v.params.pitch, kMinPitch, kMaxPitch));
    if (v.offset < length) continue;
    if (v.params.loop) {
      // One step may pass the end several times: offset 5.0 in a 2.0 s clip becomes 1.0.
      v.offset = std::fmod(v.offset, length);
    } else {
      v.state = VoiceState::Stopped;
      v.offset = 0;
    }
  }
}

}  // namespace vexo
