#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace vexo
