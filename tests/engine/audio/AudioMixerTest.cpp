/*
 * Tests the mixer from the decibel formula up to mixers loaded from JSON. Gains multiply along the
 * chain of parents, so most checks set an exposed parameter in decibels and read the effective
 * gain of a group below it. Trees built in code must fail with a runtime_error when inconsistent,
 * while the same kind of mistake in a file must surface as an AssetError whose text points at the
 * problem. The file tests share a fixture that redirects the asset root to a temporary folder and
 * puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/AssetDatabase.h"

namespace vexo {
namespace {

TEST(Decibel, MapsToLinearGain) {
  // Gain is 10 to the power of dB/20, so -6 gives 0.5012, but from -80 down it is exactly zero.
  struct Case {
    float db;
    float gain;
  } cases[] = {{0, 1}, {-6, 0.5012f}, {-20, 0.1f}, {6, 1.9953f}, {-79.9f, 1.0116e-4f}, {-80, 0}, {-200, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.db);
    // The margin grows with gains above 1. At -79.9 it is still tight enough to tell the tiny gain
    // from silence: a result of 0 would be off by 1.0116e-4, just over the 1e-4 allowed.
    EXPECT_NEAR(Decibel::ToLinear(c.db), c.gain, 1e-4f * std::max(1.0f, c.gain));
  }
  EXPECT_EQ(Decibel::ToLinear(std::nanf("")), 0.0f);
  EXPECT_NEAR(Decibel::FromLinear(0.5f), -6.0206f, 1e-3f);
  EXPECT_EQ(Decibel::FromLinear(0), Decibel::kSilence);
}

TEST(AudioMixer, MasterParameterScalesEveryGroupBelowIt) {
  auto mixer = AudioMixer::CreateDefault();
  const AudioMixerGroup* music = mixer->FindGroup("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->parent(), mixer->FindGroup("Master"));

  struct Case {
    float master;
    float gain;
  } cases[] = {{0, 1}, {-6, 0.5012f}, {-80, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.master);
    ASSERT_TRUE(mixer->SetFloat("Master", c.master));
    EXPECT_NEAR(music->EffectiveGain(), c.gain, 1e-4f);
    EXPECT_NEAR(mixer->FindGroup("Effects")->EffectiveGain(), c.gain, 1e-4f);
  }

  mixer->SetFloat("Master", -6);
  mixer->SetFloat("Music", -6);
  // Two faders at -6 dB multiply: 0.5012 * 0.5012 is 0.2512, the same as -12 dB. Effects has only
  // Master above it and stays at 0.5012.
  EXPECT_NEAR(music->EffectiveGain(), 0.2512f, 1e-4f);
  EXPECT_NEAR(mixer->FindGroup("Effects")->EffectiveGain(), 0.5012f, 1e-4f);

  // A value no fader can hold, so a GetFloat that leaves the variable alone would show.
  float value = 123;
  EXPECT_TRUE(mixer->GetFloat("Master", value));
  EXPECT_EQ(value, -6.0f);
  // Clearing drops the override but not the parameter: GetFloat still succeeds and reports 0
  // again.
  EXPECT_TRUE(mixer->ClearFloat("Master"));
  EXPECT_TRUE(mixer->GetFloat("Master", value));
  EXPECT_EQ(value, 0.0f);

  // Unknown names are refused and change nothing; values are clamped to the fader's range.
  EXPECT_FALSE(mixer->SetFloat("master", -10));
  value = 123;
  EXPECT_FALSE(mixer->GetFloat("Volume", value));
  EXPECT_EQ(value, 123.0f);
  mixer->SetFloat("Master", -500);
  mixer->GetFloat("Master", value);
  EXPECT_EQ(value, Decibel::kSilence);
  mixer->SetFloat("Master", 90);
  mixer->GetFloat("Master", value);
  EXPECT_EQ(value, Decibel::kMaximum);
}

TEST(AudioMixer, RejectsBrokenTrees) {
  using G = AudioMixer::GroupDesc;
  using E = AudioMixer::ExposedDesc;
  // In turn: no groups at all, two groups of one name, a parent that isn't in the list, a
  // parameter exposing an unknown group, and two parameters of one name.
  EXPECT_THROW(AudioMixer::Create("m", {}, {}), std::runtime_error);
  EXPECT_THROW(AudioMixer::Create("m", {G{"A", "", 0}, G{"A", "", 0}}, {}), std::runtime_error);
  EXPECT_THROW(AudioMixer::Create("m", {G{"A", "Nope", 0}}, {}), std::runtime_error);
  EXPECT_THROW(AudioMixer::Create("m", {G{"A", "", 0}}, {E{"P", "B"}}), std::runtime_error);
  EXPECT_THROW(AudioMixer::Create("m", {G{"A", "", 0}}, {E{"P", "A"}, E{"P", "A"}}), std::runtime_error);
}

// Points the global asset root at a folder of its own for the length of one test.
class MixerAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioTypes();
    previous_ = AssetDatabase::Root();
    // The seed and the fixture's address go into the name to keep folders of different runs apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("vexo-mixer-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_ / "audio");
    AssetDatabase::SetRoot(dir_);
  }
  void TearDown() override {
    // The root goes back first, so it never points at a deleted folder.
    AssetDatabase::SetRoot(previous_);
    std::filesystem::remove_all(dir_);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // following Load. The parent folder must exist; SetUp makes only "audio".
  void Write(const std::string& path, const std::string& text) { std::ofstream(dir_ / path) << text; }
  std::filesystem::path dir_, previous_;
};

TEST_F(MixerAssets, LoadsAuthoredMixersAndTheirGroups) {
  Write("audio/race.json", R"({"format": "vexo-asset/1", "type": "AudioMixer",
    "groups": [{"name": "Master"}, {"name": "Engine", "parent": "Master", "volume": -12}],
    "exposed": [{"name": "Master", "group": "Master"}]})");
  auto mixer = AssetDatabase::Load<AudioMixer>("audio/race");
  // The part after '#' names a group inside the mixer asset. The group refers to the same mixer
  // object that the plain path loads, which is why changing Master below affects it.
  auto engine = AssetDatabase::Load<AudioMixerGroup>("audio/race#Engine");
  EXPECT_EQ(&engine->audioMixer(), mixer.get());
  EXPECT_NEAR(engine->EffectiveGain(), 0.2512f, 1e-4f);
  mixer->SetFloat("Master", -6);
  // The authored -12 dB and the -6 dB of Master multiply to about 0.126, or -18 dB.
  EXPECT_NEAR(engine->EffectiveGain(), 0.2512f * 0.5012f, 1e-4f);
  EXPECT_EQ(AssetDatabase::PathOf(engine.get()), "audio/race#Engine");
  // "Eng" is only the start of "Engine", so a partial group path is enough to match.
  EXPECT_EQ(mixer->FindMatchingGroups("Master/Eng").size(), 1u);

  // The built-in mixer exists without a file.
  EXPECT_NE(AssetDatabase::Load<AudioMixerGroup>("audio/main_mixer#Music"), nullptr);
}

TEST_F(MixerAssets, BrokenMixerFilesNameTheProblem) {
  struct Case {
    const char* path;
    const char* text;
    const char* needle;
  } cases[] = {
      {"audio/a", R"({"groups": [{"name": "Music", "parent": "Master"}]})", "unknown parent 'Master'"},
      {"audio/b", R"({"groups": "no"})", "audio/b.json"},
      {"audio/c", R"({"groups": [{"name": "M"}], "exposed": [{"name": "X", "group": "Q"}]})", "unknown group 'Q'"},
      {"audio/d", "{", "audio/d.json"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    Write(std::string(c.path) + ".json", c.text);
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; reaching
    // ADD_FAILURE means nothing was thrown.
    try {
      AssetDatabase::Load<AudioMixer>(c.path);
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
    }
  }
  // A mixer path without '#' doesn't stand for a group, and an unknown group name is an error
  // rather than a null result.
  EXPECT_THROW(AssetDatabase::Load<AudioMixerGroup>("audio/main_mixer"), AssetError);
  EXPECT_THROW(AssetDatabase::Load<AudioMixerGroup>("audio/main_mixer#Drums"), AssetError);
  EXPECT_THROW(AssetDatabase::Load<AudioMixer>("audio/none"), AssetError);
}

}  // namespace
}  // namespace vexo
