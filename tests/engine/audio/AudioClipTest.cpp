/*
 * Exercises the path between audio file bytes and 16-bit PCM in both directions, and the lookup
 * that chooses between a file and a synthesised sound. Most input is built in memory by a small
 * WAV writer that does not check its arguments, so it can produce valid encodings and unacceptable
 * ones alike. The Ogg test reads a file from the source tree, and the last test points the
 * process-wide AssetDatabase at a temporary folder, then puts the old root back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/audio/AudioTestUtil.h"

namespace vexo {
namespace {

// A WAV file with the given fmt fields and raw sample bytes.
std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  // WAV numbers are little-endian, so the bytes go out lowest first whatever the host's order: 16
  // becomes 16, 0, 0, 0.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
  };
  tag("RIFF");
  // The RIFF size counts what follows it: 4 for the WAVE tag, 24 for the fmt chunk with its
  // header, 8 for the data header, then the samples.
  u32(std::uint32_t(4 + 24 + 8 + data.size()));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(std::uint16_t(format));
  u16(std::uint16_t(channels));
  u32(std::uint32_t(rate));
  // Bytes per second, then bytes per frame: 24-bit mono at 8000 Hz gives 24000 and 3.
  u32(std::uint32_t(rate * channels * bits / 8));
  u16(std::uint16_t(channels * bits / 8));
  u16(std::uint16_t(bits));
  tag("data");
  u32(std::uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(AudioClip, WavRoundTripKeepsLengthLayoutAndLoopFlag) {
  struct Case {
    int channels;
    int rate;
    bool loop;
  } cases[] = {{1, 44100, true}, {2, 22050, false}, {1, 8000, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.channels * 1000000 + c.rate);
    // A quarter second, rounded down to whole frames before multiplying by channels: 22050 Hz
    // stereo gives 5512 frames, 11024 values.
    std::vector<std::int16_t> pcm(size_t(c.rate / 4 * c.channels));
    // Steps of 37 that wrap at 65536 cover both signs and make neighbours differ, so swapped
    // channels or lost samples show up.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(int(i * 37 % 65536) - 32768);
    auto clip = AudioClip::FromPcm16("x", pcm, c.channels, c.rate, c.loop);
    auto back = AudioClip::DecodeWav("x", clip->EncodeWav());
    EXPECT_EQ(back->channels(), c.channels);
    EXPECT_EQ(back->frequency(), c.rate);
    EXPECT_EQ(back->samples(), c.rate / 4);
    EXPECT_NEAR(back->length(), 0.25f, 1.0f / c.rate);
    EXPECT_EQ(back->loopable(), c.loop);
    EXPECT_EQ(back->pcm(), pcm);
  }
}

TEST(AudioClip, DecodesOtherWavEncodings) {
  // Each file below encodes these same three levels: in 8-bit, 128 is zero and 192 is (192 - 128)
  // / 128 = 0.5.
  float f[3] = {0.0f, 0.5f, -0.5f};
  std::vector<std::uint8_t> floats(12);
  std::memcpy(floats.data(), f, 12);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"8-bit unsigned", Wav(1, 1, 8000, 8, {128, 192, 64})},
      {"24-bit", Wav(1, 1, 8000, 24, {0, 0, 0, 0, 0, 0x40, 0, 0, 0xC0})},
      {"32-bit float", Wav(3, 1, 8000, 32, floats)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = AudioClip::DecodeWav("x", c.file);
    ASSERT_EQ(clip->samples(), 3);
    EXPECT_EQ(clip->pcm()[0], 0);
    // The margin accepts scaling by either 32767 or 32768.
    EXPECT_NEAR(clip->pcm()[1], 16384, 2);
    EXPECT_NEAR(clip->pcm()[2], -16384, 2);
  }
}

TEST(AudioClip, RefusesMalformedFiles) {
  auto good = Wav(1, 1, 8000, 16, {1, 0, 2, 0});
  auto truncated = good;
  // The fmt body spans bytes 20 to 35, so the cut falls within the byte rate.
  truncated.resize(30);  // inside the fmt chunk
  auto hugeChunk = good;
  hugeChunk[16] = 0xFF, hugeChunk[17] = 0xFF, hugeChunk[18] = 0xFF, hugeChunk[19] = 0xFF;  // fmt size 4 GB
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"truncated fmt", truncated},
      {"fmt claims 4 GB", hugeChunk},
      {"12-bit samples", Wav(1, 1, 8000, 12, {0, 0, 0})},
      {"six channels", Wav(1, 6, 8000, 16, std::vector<std::uint8_t>(12))},
      {"absurd rate", Wav(1, 1, 5, 16, {0, 0})},
      {"compressed", Wav(2, 1, 8000, 4, {0, 0})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(AudioClip::DecodeWav("x", c.file), std::runtime_error);
  }
  const std::vector<std::uint8_t> junk(64, 0x5A);
  EXPECT_THROW(AudioClip::DecodeOgg("x", junk), std::runtime_error);
}

TEST(AudioClip, DecodesOggVorbis) {
  auto clip = AudioClip::LoadFile(std::filesystem::path(VEXO_SOURCE_DIR) / "tests/engine/audio/data/tone.ogg");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
  EXPECT_NEAR(clip->Rms(), 0.5f / std::sqrt(2.0f), 0.02f);  // a 0.5 sine
}

TEST(AudioClip, AssetFilesWinOverTheSynthesisedSounds) {
  RegisterAudioTypes();
  test::RegisterTestClick();
  const auto previous = AssetDatabase::Root();
  const auto dir = std::filesystem::temp_directory_path() / "vexo-clip-asset-test";
  std::filesystem::create_directories(dir / "audio");
  AssetDatabase::SetRoot(dir);

  // The folder holds no such file yet, so the clip comes from the sound bank.
  auto baked = AssetDatabase::Load<AudioClip>("audio/ui_click");
  EXPECT_EQ(baked, SoundBank::Get("audio/ui_click"));
  EXPECT_THROW(AssetDatabase::Load<AudioClip>("audio/no_such_sound"), AssetError);

  AudioClip::FromPcm16("ui_click", std::vector<std::int16_t>(800, 1000), 1, 8000)->WriteWav(dir / "audio/ui_click.wav");
  std::ofstream(dir / "audio/broken.wav") << "not a wav";
  // Without this, the clip loaded earlier could be returned again and the new file never looked
  // at.
  AssetDatabase::ClearCache();
  auto authored = AssetDatabase::Load<AudioClip>("audio/ui_click");
  EXPECT_EQ(authored->frequency(), 8000);
  // 800 samples at 8000 Hz; the synthesised click lasts 0.06 s, so this length proves the file was
  // used.
  EXPECT_FLOAT_EQ(authored->length(), 0.1f);
  try {
    AssetDatabase::Load<AudioClip>("audio/broken");
    ADD_FAILURE() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos);
  }

  AssetDatabase::SetRoot(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexo
