#pragma once
// A sound in memory: interleaved 16-bit PCM, mono or stereo, at its own rate.
// Clips are shared, read-only assets ({"asset": "audio/..."}); the loader
// reads "<path>.wav" or "<path>.ogg" under assets/, and falls back to the
// sound bank's synthesised clips (engine/audio/synth/SoundBank.h) for their paths.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vexo {

class AudioClip {
 public:
  // Samples in [-1, 1] are converted with clipping; `loopable` marks a clip
  // made to repeat seamlessly (music, engine loops). It is kept in WAV files
  // as a sampler loop, so a baked clip reads back the same.
  static std::shared_ptr<AudioClip> FromFloat(std::string name, std::span<const float> interleaved, int channels,
                                              int frequency, bool loopable = false);
  static std::shared_ptr<AudioClip> FromPcm16(std::string name, std::vector<std::int16_t> interleaved, int channels,
                                              int frequency, bool loopable = false);

  // Decoders; throw std::runtime_error naming `name` on malformed or
  // unsupported data (WAV: PCM 8/16/24/32-bit and float 32-bit; OGG: Vorbis).
  static std::shared_ptr<AudioClip> DecodeWav(std::string name, std::span<const std::uint8_t> bytes);
  static std::shared_ptr<AudioClip> DecodeOgg(std::string name, std::span<const std::uint8_t> bytes);
  // By extension (.wav or .ogg).
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file);

  // 16-bit PCM WAV with a 'smpl' loop when the clip is loopable.
  std::vector<std::uint8_t> EncodeWav() const;
  void WriteWav(const std::filesystem::path& file) const;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames (one per channel group).
  std::int64_t samples() const { return std::int64_t(pcm_.size()) / channels_; }
  // Seconds.
  float length() const { return float(double(samples()) / frequency_); }
  double lengthExact() const { return double(samples()) / frequency_; }
  bool loopable() const { return loopable_; }
  const std::vector<std::int16_t>& pcm() const { return pcm_; }

  // Root mean square and peak of all samples, in [0, 1].
  float Rms() const;
  float Peak() const;

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  bool loopable_ = false;
  std::vector<std::int16_t> pcm_;
};

// Registers the AudioClip asset loader (part of RegisterAudioTypes()).
void RegisterAudioClipLoader();

}  // namespace vexo
