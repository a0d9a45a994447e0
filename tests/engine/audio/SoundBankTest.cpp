#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <numbers>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/scene/AssetDatabase.h"

namespace vexo {
namespace {

synth::Buffer Hum(double seconds) {
  synth::Buffer b(size_t(synth::Samples(seconds)));
  for (size_t i = 0; i < b.size(); ++i) b[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * 220 * float(i) / synth::kRate);
  return b;
}
synth::Buffer Beep(double seconds) {
  synth::Buffer b = Hum(seconds);
  for (float& x : b) x *= -1;
  return b;
}

const SoundBank::Recipe kSounds[] = {
    {{"audio/bank_test_hum", 0.25, true}, Hum},
    {{"audio/bank_test_beep", 0.1, false}, Beep},
};

// A program's clips reach the asset database under their paths, made once
// (in the background once audio is installed), as long as their entries say.
TEST(SoundBank, RegisteredClipsAreMadeOnceAndFoundByTheirPath) {
  RegisterAudioTypes();
  SoundBank::Register(kSounds);
  World world;
  InstallAudio(world, true);

  const auto entries = SoundBank::Entries();
  const auto fresh = SoundBank::MakeFresh(false);
  ASSERT_EQ(fresh.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    SCOPED_TRACE(e.path);
    const auto clip = AssetDatabase::Load<AudioClip>(e.path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip, SoundBank::Get(e.path));
    EXPECT_EQ(AssetDatabase::PathOf(clip.get()), e.path);
    EXPECT_EQ(clip->pcm(), fresh[i]->pcm());
    EXPECT_NEAR(clip->length(), e.seconds, 0.5 / clip->frequency());
    EXPECT_EQ(clip->loopable(), e.loop);
  }
  EXPECT_EQ(SoundBank::Get("audio/bank_test_beep")->name(), "bank_test_beep");
  EXPECT_EQ(SoundBank::Get("audio/bank_test_nothing"), nullptr);
  EXPECT_THROW(AssetDatabase::Load<AudioClip>("audio/bank_test_nothing"), AssetError);
}

// Registering the same clips again changes nothing; another recipe or length
// for a known path is refused, and the clip stays the one already made.
TEST(SoundBank, ARegisteredPathKeepsItsRecipe) {
  SoundBank::Register(kSounds);
  const auto count = SoundBank::Entries().size();
  const auto made = SoundBank::Get("audio/bank_test_hum");
  SoundBank::Register(kSounds);
  EXPECT_EQ(SoundBank::Entries().size(), count);

  const SoundBank::Recipe otherRecipe[] = {{{"audio/bank_test_hum", 0.25, true}, Beep}};
  const SoundBank::Recipe otherLength[] = {{{"audio/bank_test_hum", 0.5, true}, Hum}};
  EXPECT_THROW(SoundBank::Register(otherRecipe), std::logic_error);
  EXPECT_THROW(SoundBank::Register(otherLength), std::logic_error);
  EXPECT_EQ(SoundBank::Entries().size(), count);
  EXPECT_EQ(SoundBank::Get("audio/bank_test_hum"), made);
}

// With a baked folder, a clip is read from its file when the file holds the
// clip's registered length and loop flag; any other file is left alone and the
// clip is made from its recipe.
TEST(SoundBank, ABakedClipIsReadOnlyWhenItFitsItsEntry) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vexo-bank-baked-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<float> silence(size_t(synth::Samples(0.25)), 0.0f);
  const std::vector<float> shorter(size_t(synth::Samples(0.2)), 0.0f);
  const SoundBank::Recipe recipes[] = {
      {{"audio/bank_baked_fits", 0.25, true}, Hum},
      {{"audio/bank_baked_short", 0.25, true}, Hum},
      {{"audio/bank_baked_no_loop", 0.25, true}, Hum},
      {{"audio/bank_baked_damaged", 0.25, true}, Hum},
      {{"audio/bank_baked_missing", 0.25, true}, Hum},
  };
  AudioClip::FromFloat("x", silence, 1, synth::kRate, true)->WriteWav(dir / "bank_baked_fits.wav");
  AudioClip::FromFloat("x", shorter, 1, synth::kRate, true)->WriteWav(dir / "bank_baked_short.wav");
  AudioClip::FromFloat("x", silence, 1, synth::kRate, false)->WriteWav(dir / "bank_baked_no_loop.wav");
  std::ofstream(dir / "bank_baked_damaged.wav") << "RIFF and then nothing";
  SoundBank::Register(recipes);
  SoundBank::UseBakedClips(dir);

  const auto made = AudioClip::FromFloat("hum", Hum(0.25), 1, synth::kRate, true);
  const struct {
    const char* path;
    bool read;
  } cases[] = {{"audio/bank_baked_fits", true},     {"audio/bank_baked_short", false},
               {"audio/bank_baked_no_loop", false}, {"audio/bank_baked_damaged", false},
               {"audio/bank_baked_missing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto clip = SoundBank::Get(c.path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->pcm(), c.read ? std::vector<std::int16_t>(silence.size(), 0) : made->pcm());
    EXPECT_TRUE(clip->loopable());
    EXPECT_EQ(clip->name(), std::string(c.path).substr(6));
  }
  SoundBank::UseBakedClips({});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexo
