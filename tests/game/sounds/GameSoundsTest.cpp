#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/scene/AssetDatabase.h"
#include "game/sounds/GameSounds.h"

namespace vexo {
namespace {

class GameSounds : public testing::Test {
 protected:
  void SetUp() override { RegisterGameSounds(); }
};

// Every sound the game asks for is there, audible, of its intended length,
// not clipped; one-shots start and end at rest, loops join without a click.
TEST_F(GameSounds, EveryClipIsAudibleOfItsLengthAndClean) {
  ASSERT_GE(SoundBank::Entries().size(), 20u);
  for (const auto& e : SoundBank::Entries()) {
    SCOPED_TRACE(e.path);
    auto clip = SoundBank::Get(e.path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), std::llround(e.seconds * clip->frequency()));
    EXPECT_NEAR(clip->length(), e.seconds, 0.5 / clip->frequency());
    EXPECT_EQ(clip->loopable(), e.loop);
    EXPECT_GT(clip->Rms(), 0.08f);
    EXPECT_LT(clip->Peak(), 0.95f);
    EXPECT_GT(clip->Peak(), 0.5f);

    const auto& pcm = clip->pcm();
    double sum = 0;
    for (auto x : pcm) sum += x;
    EXPECT_LT(std::fabs(sum / double(pcm.size()) / 32767.0), 0.002) << "DC offset";
    const float first = pcm.front() / 32767.0f, last = pcm.back() / 32767.0f;
    if (e.loop) {
      // The step across the seam is no bigger than the sound's own steps.
      std::vector<float> steps;
      for (size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::fabs(float(pcm[i] - pcm[i - 1])) / 32767.0f);
      std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() * 99 / 100), steps.end());
      const float p99 = steps[steps.size() * 99 / 100];
      EXPECT_LE(std::fabs(first - last), p99);
    } else {
      EXPECT_LT(std::fabs(first), 0.01f);
      EXPECT_LT(std::fabs(last), 0.01f);
    }
  }
  EXPECT_EQ(SoundBank::Get("audio/nothing"), nullptr);
}

// Installing audio starts making every clip in the background and returns;
// each clip then reaches the asset database under its path, made once, and
// the same as a clip made on demand.
TEST_F(GameSounds, MadeInTheBackgroundOnceAndReachedThroughTheAssetDatabase) {
  RegisterAudioTypes();
  World world;
  InstallAudio(world, true);
  const auto fresh = SoundBank::MakeFresh(true);
  const auto entries = SoundBank::Entries();
  ASSERT_EQ(fresh.size(), entries.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    const auto& e = entries[i];
    SCOPED_TRACE(e.path);
    const auto clip = AssetDatabase::Load<AudioClip>(e.path);
    EXPECT_EQ(clip, SoundBank::Get(e.path));
    EXPECT_EQ(AssetDatabase::PathOf(clip.get()), e.path);
    EXPECT_EQ(clip->pcm(), fresh[i]->pcm());
  }
}

TEST_F(GameSounds, VariantsDiffer) {
  auto a = SoundBank::Get("audio/gem_arrive_1"), b = SoundBank::Get("audio/gem_arrive_2");
  auto snow = SoundBank::Get("audio/engine_run_snow"), ice = SoundBank::Get("audio/engine_run_ice");
  EXPECT_NE(a->pcm(), b->pcm());
  EXPECT_NE(snow->pcm(), ice->pcm());
}

}  // namespace
}  // namespace vexo
