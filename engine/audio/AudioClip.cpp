/*
 * Turns audio into AudioClip objects holding interleaved 16-bit PCM, and turns clips back into WAV
 * bytes. WAV and Ogg files, float buffers and raw samples all end in FromPcm16, which checks the
 * format before a clip is made. Problems with a file or its format are thrown as
 * std::runtime_error, with the clip or file name in the message. The registered asset loader
 * rethrows these as AssetError and falls back to the sound bank when no file exists.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/synth/SoundBank.h"
#include "engine/scene/AssetDatabase.h"

namespace vexo {

namespace {

// Scales by 32767 on both sides of zero, so -1 becomes -32767 and -32768 is never produced. Input
// beyond full scale is clipped, not wrapped: 1.5 gives 32767.
std::int16_t ToPcm16(float v) {
  v = std::clamp(v, -1.0f, 1.0f);
  return std::int16_t(std::lrint(v * 32767.0f));
}

// Little-endian reads with bounds checks: WAV files come from outside.
struct Reader {
  std::span<const std::uint8_t> bytes;
  // Held by reference, so the string must stay unmoved while reads can still throw; DecodeWav
  // moves its name only after the last read.
  const std::string& name;
  std::uint32_t U32(size_t at) const {
    Need(at, 4);
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
  }
  std::uint16_t U16(size_t at) const {
    Need(at, 2);
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
  }
  // Returns false near the end of the data instead of throwing, so probing for a tag in a short
  // file is harmless.
  bool Tag(size_t at, const char* tag) const {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
  }
  void Need(size_t at, size_t n) const {
    // Compares by subtraction because at + n could wrap around; the first test keeps bytes.size()
    // - at from going below zero.
    if (at > bytes.size() || n > bytes.size() - at) throw std::runtime_error(name + ": truncated WAV data");
  }
};

// Writes the lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}

}  // namespace

// The sample count must be a multiple of the channel count: 7 samples are valid in mono but
// rejected in stereo. An empty buffer passes and gives an empty clip.
std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, std::vector<std::int16_t> interleaved, int channels,
                                                int frequency, bool loopable) {
  if (channels < 1 || channels > 2) throw std::runtime_error(name + ": only mono and stereo clips are supported");
  if (frequency < 1000 || frequency > 192000) throw std::runtime_error(name + ": unsupported sample rate");
  if (interleaved.size() % size_t(channels) != 0) throw std::runtime_error(name + ": partial sample frame");
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->loopable_ = loopable;
  clip->pcm_ = std::move(interleaved);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, std::span<const float> interleaved, int channels,
                                                int frequency, bool loopable) {
  std::vector<std::int16_t> pcm(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), pcm.begin(), ToPcm16);
  return FromPcm16(std::move(name), std::move(pcm), channels, frequency, loopable);
}

// Walks the chunks in whatever order they come, remembering the format and a view of the sample
// bytes, and converts only after the walk. So data may precede fmt, and unknown chunks are
// skipped.
std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::string name, std::span<const std::uint8_t> bytes) {
  Reader r{bytes, name};
  if (!r.Tag(0, "RIFF") || !r.Tag(8, "WAVE")) throw std::runtime_error(name + ": not a RIFF/WAVE file");
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::span<const std::uint8_t> data;
  bool haveFmt = false, haveData = false, loop = false;
  // The first chunk follows the 12-byte header. The overall size stored in that header is not
  // consulted; the real buffer length bounds the walk.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = r.U32(at + 4);
    const size_t body = at + 8;
    const size_t avail = bytes.size() - body;
    // A data chunk cut short (streamed writers) keeps what is there.
    const size_t len = std::min<size_t>(size, avail);
    if (r.Tag(at, "fmt ")) {
      if (len < 16) throw std::runtime_error(name + ": short fmt chunk");
      format = r.U16(body);
      channels = r.U16(body + 2);
      rate = r.U32(body + 4);
      bits = r.U16(body + 14);
      if (format == 0xFFFE && len >= 26) format = r.U16(body + 24);  // extensible: sub-format GUID's first word
      haveFmt = true;
    } else if (r.Tag(at, "data")) {
      data = bytes.subspan(body, len);
      haveData = true;
    } else if (r.Tag(at, "smpl")) {
      // The loop count sits at byte 28 of the chunk body. Any count above zero marks the whole
      // clip loopable; the loop's start and end points are not read.
      if (len >= 36 && r.U32(body + 28) > 0) loop = true;
    }
    // A chunk that claims more than remains must be the last one, so there is no next header to
    // find.
    if (size > avail) break;
    // Chunks start on even offsets, so an odd size is followed by a pad byte: a body at 44 with
    // size 5 puts the next chunk at 50.
    at = body + size + (size & 1);
  }
  if (!haveFmt || !haveData) throw std::runtime_error(name + ": WAV without fmt or data chunk");
  if (channels < 1 || channels > 2) throw std::runtime_error(name + ": WAV with " + std::to_string(channels) + " channels");
  const bool pcmInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool pcmFloat = format == 3 && bits == 32;
  if (!pcmInt && !pcmFloat) {
    throw std::runtime_error(name + ": unsupported WAV encoding (format " + std::to_string(format) + ", " +
                             std::to_string(bits) + " bits)");
  }
  const size_t width = size_t(bits / 8);
  // Integer division drops a partial last frame, which FromPcm16 would reject. For 16-bit stereo,
  // 11 bytes give 5 samples, then 2 frames, so 4 samples are kept.
  const size_t count = data.size() / width / size_t(channels) * size_t(channels);
  std::vector<std::int16_t> pcm(count);
  for (size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data.data() + i * width;
    if (pcmFloat) {
      float f;
      std::memcpy(&f, p, 4);
      // NaN would pass through the clamp and has no valid integer result, so non-finite samples
      // become silence.
      pcm[i] = ToPcm16(std::isfinite(f) ? f : 0.0f);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
      // 255 becomes 32512.
      pcm[i] = std::int16_t((int(p[0]) - 128) << 8);
    } else {
      // Keep the top 16 bits of a little-endian signed sample.
      pcm[i] = std::int16_t(p[width - 2] | p[width - 1] << 8);
    }
  }
  return FromPcm16(std::move(name), std::move(pcm), channels, int(rate), loop);
}

std::shared_ptr<AudioClip> AudioClip::DecodeOgg(std::string name, std::span<const std::uint8_t> bytes) {
  // The decoder takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > size_t(INT32_MAX)) throw std::runtime_error(name + ": OGG file too large");
  int channels = 0, rate = 0;
  short* out = nullptr;
  const int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &out);
  if (frames < 0 || !out) throw std::runtime_error(name + ": not a readable Ogg Vorbis file");
  std::vector<std::int16_t> pcm;
  // Other channel counts leave pcm empty, so the decoder's buffer is freed before the error is
  // thrown below.
  if (channels >= 1 && channels <= 2) pcm.assign(out, out + size_t(frames) * size_t(channels));
  std::free(out);
  if (pcm.empty() && frames > 0) throw std::runtime_error(name + ": OGG with " + std::to_string(channels) + " channels");
  return FromPcm16(std::move(name), std::move(pcm), channels, rate, false);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file) {
  // Opens at the end so that tellg gives the file size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  // One read of the whole file: a music clip is megabytes.
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error("cannot read " + file.string());
  std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    throw std::runtime_error("cannot read " + file.string());
  }
  // The extension match is case-sensitive, and the clip is named after the file without its folder
  // or extension.
  const std::string ext = file.extension().string();
  const std::string name = file.stem().string();
  if (ext == ".ogg") return DecodeOgg(name, bytes);
  if (ext == ".wav") return DecodeWav(name, bytes);
  throw std::runtime_error(file.string() + ": unknown audio file type");
}

std::vector<std::uint8_t> AudioClip::EncodeWav() const {
  const std::uint32_t dataBytes = std::uint32_t(pcm_.size() * 2);
  // 36 bytes of fixed fields plus one 24-byte loop record.
  const std::uint32_t smplBytes = loopable_ ? 36 + 24 : 0;
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes + (loopable_ ? 8 + smplBytes : 0));
  PutTag(out, "RIFF");
  // Counts everything after this field. With 100 mono samples and no loop it is 4 + 24 + 208 =
  // 236, in a 244-byte file. Samples are two bytes each, so no pad byte is needed.
  Put32(out, 4 + (8 + 16) + (8 + dataBytes) + (loopable_ ? 8 + smplBytes : 0));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, std::uint16_t(channels_));
  Put32(out, std::uint32_t(frequency_));
  Put32(out, std::uint32_t(frequency_ * channels_ * 2));
  Put16(out, std::uint16_t(channels_ * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (std::int16_t s : pcm_) Put16(out, std::uint16_t(s));
  if (loopable_) {
    PutTag(out, "smpl");
    Put32(out, smplBytes);
    Put32(out, 0);                                                  // manufacturer
    Put32(out, 0);                                                  // product
    // Rounded to the nearest nanosecond: 44100 Hz gives 22676.
    Put32(out, std::uint32_t(1000000000.0 / frequency_ + 0.5));     // sample period, ns
    Put32(out, 60);                                                 // unity note
    Put32(out, 0);                                                  // pitch fraction
    Put32(out, 0);                                                  // SMPTE format
    Put32(out, 0);                                                  // SMPTE offset
    Put32(out, 1);                                                  // loops
    Put32(out, 0);                                                  // sampler data
    Put32(out, 0);                                                  // cue id
    Put32(out, 0);                                                  // forward loop
    Put32(out, 0);                                                  // start
    // The clamp keeps a count of 0 from turning into 4294967295 when -1 is cast to unsigned.
    Put32(out, std::uint32_t(std::max<std::int64_t>(0, samples() - 1)));  // end (inclusive)
    Put32(out, 0);
    Put32(out, 0);                                                  // play forever
  }
  return out;
}

void AudioClip::WriteWav(const std::filesystem::path& file) const {
  const auto bytes = EncodeWav();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

float AudioClip::Rms() const {
  if (pcm_.empty()) return 0;
  double sum = 0;
  for (std::int16_t s : pcm_) sum += double(s) * double(s);
  return float(std::sqrt(sum / double(pcm_.size())) / 32767.0);
}

float AudioClip::Peak() const {
  int peak = 0;
  // Widened to int first, because 32768, the magnitude of the lowest sample, does not fit in 16
  // bits. Such a sample gives a peak slightly above 1.
  for (std::int16_t s : pcm_) peak = std::max(peak, std::abs(int(s)));
  return float(peak) / 32767.0f;
}

void RegisterAudioClipLoader() {
  AssetDatabase::RegisterLoader<AudioClip>([](const std::string& path) -> std::shared_ptr<const AudioClip> {
    // The order sets the priority: with both files present the .wav is used. A file that exists
    // but fails to decode throws, and neither the other extension nor the sound bank is tried.
    for (const char* ext : {".wav", ".ogg"}) {
      if (AssetDatabase::Exists(path, ext)) {
        try {
          return AudioClip::LoadFile(AssetDatabase::FileOf(path, ext));
        } catch (const std::runtime_error& e) {
          throw AssetError(e.what());
        }
      }
    }
    // Authored files win; otherwise the sound bank's synthesised clip, if it has one.
    return SoundBank::Get(path);
  });
}

}  // namespace vexo
