#pragma once
// No device: voices keep their state and advance on the real time the world
// is fed (fixed in headless runs, so a run is repeatable). Looping voices wrap,
// others stop at the end of their clip.
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace vexo {

class SilentAudioBackend final : public AudioBackend {
 public:
  std::string name() const override { return "silent"; }
  bool silent() const override { return true; }
  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId id) override;
  void Play(VoiceId id, std::shared_ptr<const AudioClip> clip, double offsetSeconds, const VoiceParams& params) override;
  void Pause(VoiceId id) override;
  void Resume(VoiceId id) override;
  void Stop(VoiceId id) override;
  void SetParams(VoiceId id, const VoiceParams& params) override;
  void Seek(VoiceId id, double seconds) override;
  VoiceState State(VoiceId id) const override;
  double Offset(VoiceId id) const override;
  void SetListener(const Vector3&, const Vector3&, const Vector3&, float) override {}
  void Advance(double realSeconds) override;

  size_t voiceCount() const { return voices_.size(); }
  // Parameters of the voices that are playing now (what a device would mix).
  std::vector<VoiceParams> SoundingVoices() const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceState state = VoiceState::Stopped;
    double offset = 0;
    VoiceParams params;
  };
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
};

}  // namespace vexo
