#pragma once
// OpenAL Soft output: one AL source per voice, one AL buffer per clip (made on
// first use, freed once no voice and no owner holds the clip).
//
// Open() opens the default device (set ALSOFT_DRIVERS=null for OpenAL's
// "No Output" device on a machine without a sound card) and returns null when
// there is none. OpenLoopback() renders on demand with RenderSamples(): no
// device, no real-time clock, so tests are repeatable.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace vexo {

class OpenALAudioBackend final : public AudioBackend {
 public:
  // Null when no device can be opened; `error` says why. An empty
  // `deviceName` is the default device.
  static std::unique_ptr<OpenALAudioBackend> Open(const std::string& deviceName = "", std::string* error = nullptr);
  // Stereo float output at `frequency`; null when ALC_SOFT_loopback is missing.
  static std::unique_ptr<OpenALAudioBackend> OpenLoopback(int frequency, std::string* error = nullptr);
  ~OpenALAudioBackend() override;

  std::string name() const override;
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
  void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) override;
  // The device keeps its own clock; this only frees buffers no longer used.
  void Advance(double realSeconds) override;

  // Loopback only: renders `frames` stereo frames of float samples into `out`
  // (2 × frames floats).
  void RenderSamples(float* out, int frames);
  bool loopback() const { return loopback_; }
  size_t bufferCount() const { return buffers_.size(); }

 private:
  OpenALAudioBackend() = default;
  unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
  void Apply(unsigned source, const VoiceParams& params);

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  bool loopback_ = false;
  void* renderFn_ = nullptr;
  std::string deviceName_;
  struct Voice {
    unsigned source = 0;
    std::shared_ptr<const AudioClip> clip;
  };
  std::unordered_map<VoiceId, Voice> voices_;
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    unsigned buffer = 0;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  VoiceId next_ = 1;
};

}  // namespace vexo
