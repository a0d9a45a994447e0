#pragma once
// What the audio system needs from an output: voices that play one clip each.
// Two implementations: OpenAL Soft (a real device or a loopback device) and a
// silent one that keeps the same state and clock with no device at all.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace vexo {

class AudioClip;

using VoiceId = std::uint32_t;  // 0 is no voice

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceParams {
  float gain = 1;   // final linear gain (source volume × mixer groups)
  float pitch = 1;  // playback rate
  bool loop = false;
  bool spatial = false;  // false: plays at the listener (2D)
  Vector3 position{0, 0, 0};
  float minDistance = 1;
  float maxDistance = 500;
};

// Playback rates outside this range are clamped by every backend alike, so a
// silent run keeps the same clock as a device would.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  virtual bool silent() const { return false; }

  // 0 when the output has no voice left.
  virtual VoiceId CreateVoice() = 0;
  virtual void DestroyVoice(VoiceId id) = 0;
  // Starts `clip` from `offsetSeconds` with the given parameters.
  virtual void Play(VoiceId id, std::shared_ptr<const AudioClip> clip, double offsetSeconds,
                    const VoiceParams& params) = 0;
  virtual void Pause(VoiceId id) = 0;
  virtual void Resume(VoiceId id) = 0;
  // Stops and rewinds to 0 (the clip stays attached).
  virtual void Stop(VoiceId id) = 0;
  virtual void SetParams(VoiceId id, const VoiceParams& params) = 0;
  virtual void Seek(VoiceId id, double seconds) = 0;
  // A voice that reached the end of a non-looping clip is Stopped at offset 0.
  virtual VoiceState State(VoiceId id) const = 0;
  virtual double Offset(VoiceId id) const = 0;

  virtual void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) = 0;
  // Once per frame with the real time that passed; the silent backend's clock.
  virtual void Advance(double realSeconds) = 0;
};

}  // namespace vexo
