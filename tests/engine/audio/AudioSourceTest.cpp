/*
 * Drives AudioSource components in a headless world, where the silent backend keeps a clock and a
 * list of voices but needs no device. A test sets fields on a source, calls Play or PlayOneShot,
 * advances the world with Run in frames of 1/60 s, and then looks at the source's state or at the
 * voices the backend holds. Field changes reach a voice only when a frame runs, so checks of gain,
 * pitch or position come after at least one. The last tests cover how a backend is chosen and what
 * a world does when no audio was installed.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/audio/AudioTestUtil.h"

namespace vexo {
namespace {

using test::HeadlessAudio;
using test::SineClip;

// Source time moves in whole frames here, so it may be one frame off; the small extra absorbs
// float rounding.
constexpr float kFrameTolerance = 1.0f / 60 + 1e-4f;

TEST(AudioSource, PauseAndUnPauseKeepTheTime) {
  HeadlessAudio a;
  AudioSource* s = a.Source(SineClip(2.0));
  s->Play();
  a.Run(0.5);
  EXPECT_NEAR(s->time(), 0.5f, kFrameTolerance);

  s->Pause();
  // Taken after the pause as the exact position to hold, since the time played so far is only
  // known to within a frame.
  const float pausedAt = s->time();
  a.Run(1.0);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_FLOAT_EQ(s->time(), pausedAt);

  s->UnPause();
  a.Run(0.5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), pausedAt + 0.5f, kFrameTolerance);
}

// The clock of a source is the real time of the frames, at its pitch; the
// end of the clip either wraps or stops, as on a device.
TEST(AudioSource, ClockFollowsRealTimePitchAndLoop) {
  // The clip lasts 1 s. Running 1.25 s takes it past the end: without loop the source stops and
  // its time reads 0, with loop it reads 1.25 - 1 = 0.25. At pitch 2, 0.25 s of real time covers
  // 0.5 s of clip.
  struct Case {
    const char* what;
    bool loop;
    float pitch;
    float timeScale;
    double run;
    bool playing;
    float time;
  } cases[] = {
      {"plain", false, 1, 1, 0.25, true, 0.25f},
      {"time scale 0 does not stop audio", false, 1, 0, 0.25, true, 0.25f},
      {"time scale 2 does not speed it", false, 1, 2, 0.25, true, 0.25f},
      {"pitch 2 plays twice as fast", false, 2, 1, 0.25, true, 0.5f},
      {"pitch 0.5", false, 0.5f, 1, 0.5, true, 0.25f},
      {"non-looping stops at the end and rewinds", false, 1, 1, 1.25, false, 0.0f},
      {"looping wraps", true, 1, 1, 1.25, true, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessAudio a;
    a.world.time().timeScale = c.timeScale;
    AudioSource* s = a.Source(SineClip(1.0), c.loop);
    s->pitch = c.pitch;
    s->Play();
    a.Run(c.run);
    EXPECT_EQ(s->isPlaying(), c.playing);
    // One frame at pitch 2 covers 2/60 s of the clip, so the margin widens with the pitch.
    EXPECT_NEAR(s->time(), c.time, kFrameTolerance * std::max(1.0f, c.pitch));
  }
}

TEST(AudioSource, OneShotsOverlapAndEndOnTheirOwn) {
  HeadlessAudio a;
  auto shot = SineClip(0.3);
  // One-shots bring their own clip, so the source needs none.
  AudioSource* s = a.Source(nullptr);
  s->PlayOneShot(shot);
  s->PlayOneShot(shot);
  EXPECT_EQ(s->activeVoiceCount(), 2);
  a.Run(0.1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->activeVoiceCount(), 2);
  EXPECT_EQ(a.silent().SoundingVoices().size(), 2u);

  // A third one later overlaps the first two, and the clip's own voice is separate.
  s->clip = SineClip(1.0);
  s->Play();
  s->PlayOneShot(shot);
  // Two old one-shots, the clip's own voice and the new one-shot.
  EXPECT_EQ(s->activeVoiceCount(), 4);

  // The first two are now 0.35 s old and last 0.3 s; the third is at 0.25 s and still sounds
  // beside the clip.
  a.Run(0.25);  // the first two have ended
  EXPECT_EQ(s->activeVoiceCount(), 2);
  a.Run(1.0);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->activeVoiceCount(), 0);
  // Finished one-shot voices are given back; only the clip's own voice stays.
  EXPECT_EQ(a.silent().voiceCount(), 1u);
}

TEST(AudioSource, StopRewindsAndEndsOneShots) {
  HeadlessAudio a;
  // Looping, so the source can't reach an end by itself and only Stop can account for the silence.
  AudioSource* s = a.Source(SineClip(2.0), true);
  s->Play();
  s->PlayOneShot(SineClip(1.0));
  a.Run(0.5);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->activeVoiceCount(), 0);
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  // More frames after Stop show that the clock stays at zero rather than merely being reset once.
  a.Run(0.2);
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST(AudioSource, PlayRestartsAPlayingSourceAndResumesAPausedOne) {
  HeadlessAudio a;
  AudioSource* s = a.Source(SineClip(2.0));
  s->Play();
  a.Run(0.5);
  // Play on a source that is already playing goes back to the start at once, with no frame in
  // between.
  s->Play();
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  a.Run(0.5);
  s->Pause();
  // After a pause with the same clip, Play goes on from about 0.5 s, as UnPause would.
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, kFrameTolerance);

  // A different clip after a pause starts over (the music channel swaps its clip this way).
  s->Pause();
  s->clip = SineClip(3.0);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);

  // SetTime while stopped chooses where the next Play begins.
  s->Stop();
  s->SetTime(1.5f);
  s->Play();
  a.Run(0.25);
  EXPECT_NEAR(s->time(), 1.75f, kFrameTolerance);
}

TEST(AudioSource, EnablingPlaysOnAwakeAndDisablingStops) {
  HeadlessAudio a;
  GameObject* go = a.world.CreateGameObject("jingle");
  // The object is inactive while it is set up, so activation, and with it play on awake, comes
  // only once the clip is assigned.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = SineClip(1.0);
  EXPECT_TRUE(s->playOnAwake);
  EXPECT_FALSE(s->isPlaying());

  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  a.Run(0.5);
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  // Deactivating gives up the clip's own voice too, unlike a one-shot that merely ends.
  EXPECT_EQ(a.silent().voiceCount(), 0u);

  // Playing a disabled source does nothing but say so.
  std::vector<std::string> lines;
  // The sink refers to a local vector, so the old sink must be back in place before the test
  // returns.
  auto old = Log::SetSink([&](Log::Level, const std::string& m) { lines.push_back(m); });
  s->Play();
  Log::SetSink(old);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(lines.size(), 1u);

  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  // It had played for 0.5 s before being disabled, yet enabling starts from the beginning.
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST(AudioSource, VoicesCarryVolumeMuteAndMixerGain) {
  HeadlessAudio a;
  auto mixer = AudioMixer::CreateDefault();
  AudioSource* s = a.Source(SineClip(2.0), true);
  // The aliasing constructor points at the group but shares ownership of the mixer, so the source
  // keeps the whole mixer alive.
  s->outputAudioMixerGroup = std::shared_ptr<const AudioMixerGroup>(mixer, mixer->FindGroup("Music"));
  s->volume = 0.8f;
  s->Play();
  a.Run(0.1);
  ASSERT_EQ(a.silent().SoundingVoices().size(), 1u);
  EXPECT_FLOAT_EQ(a.silent().SoundingVoices()[0].gain, 0.8f);

  // Fields written during the frame reach the voice after LateUpdate.
  mixer->SetFloat("Master", -6.0f);
  s->pitch = 0.5f;
  a.Run(1.0 / 60);
  // Source volume and mixer gain multiply: 0.8 * 0.501 is about 0.4.
  EXPECT_NEAR(a.silent().SoundingVoices()[0].gain, 0.8f * 0.501f, 1e-3f);
  EXPECT_FLOAT_EQ(a.silent().SoundingVoices()[0].pitch, 0.5f);

  mixer->SetFloat("Master", -80.0f);
  a.Run(1.0 / 60);
  EXPECT_EQ(a.silent().SoundingVoices()[0].gain, 0.0f);
  EXPECT_TRUE(s->isPlaying());  // silence is not stopping

  // Brings the mixer back to full gain, so that the zero below can only come from mute.
  mixer->ClearFloat("Master");
  s->mute = true;
  a.Run(1.0 / 60);
  EXPECT_EQ(a.silent().SoundingVoices()[0].gain, 0.0f);
}

TEST(AudioSource, SpatialVoicesFollowTheirObject) {
  HeadlessAudio a;
  GameObject* ears = a.world.CreateGameObject("camera");
  ears->AddComponent<AudioListener>();
  AudioSource* s = a.Source(SineClip(2.0), true);
  s->spatialBlend = 1;
  s->Play();
  // Moved after Play, so the voice can only have this position if the frame update copies it from
  // the transform.
  s->transform()->SetPosition(Vector3(3, 0, 4));
  a.Run(1.0 / 60);
  const auto v = a.silent().SoundingVoices();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE(v[0].spatial);
  EXPECT_EQ(v[0].position, Vector3(3, 0, 4));
}

TEST(AudioSource, ReadsItsAuthoredFieldsWithAssets) {
  HeadlessAudio a;
  AudioSource* s = a.Source(nullptr);
  const Json fields = {{"clip", {{"asset", "audio/ui_click"}}},
                       {"outputAudioMixerGroup", {{"asset", "audio/main_mixer#Effects"}}},
                       {"volume", 0.5},
                       {"loop", true}};
  // Runs the same field readers that the registered type description holds. Fields absent from the
  // JSON are skipped and keep their defaults.
  LoadContext ctx;
  for (auto& f : TypeOf<AudioSource>().fields) {
    if (fields.contains(f.name)) f.read(*s, fields[f.name], ctx);
  }
  ASSERT_TRUE(s->clip);
  EXPECT_EQ(s->clip->name(), "ui_click");
  ASSERT_TRUE(s->outputAudioMixerGroup);
  EXPECT_EQ(s->outputAudioMixerGroup->name(), "Effects");
  EXPECT_EQ(s->outputAudioMixerGroup->parent()->name(), "Master");
  EXPECT_EQ(s->volume, 0.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(TypeOf<AudioSource>().name, "AudioSource");

  const Json badGroup = {{"asset", "audio/main_mixer#Nope"}};
  for (auto& f : TypeOf<AudioSource>().fields) {
    if (f.name == "outputAudioMixerGroup") {
      // A reference to an unknown group is reported as an error of that field.
      EXPECT_THROW(f.read(*s, badGroup, ctx), FieldError);
    }
  }
}

TEST(AudioSystem, OpeningWithoutADeviceFallsBackToSilenceWithOneLogLine) {
  struct Case {
    const char* what;
    bool headless;
    const char* device;
    size_t lines;
  } cases[] = {
      {"headless is always silent, quietly", true, "", 0},
      {"a device that cannot be opened", false, "Vexo Test No Such Device", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    // The sink is swapped only around the opening call, so the count covers the fallback message
    // and nothing else.
    auto old = Log::SetSink([&](Log::Level, const std::string& m) { lines.push_back(m); });
    auto backend = OpenAudioBackend(c.headless, c.device);
    Log::SetSink(old);
    EXPECT_TRUE(backend->silent());
    EXPECT_EQ(lines.size(), c.lines);
  }
}

TEST(AudioSystem, AWorldWithoutAudioGetsASilentSystem) {
  RegisterAudioTypes();
  World world;
  world.MakeCurrent();
  std::vector<std::string> lines;
  auto old = Log::SetSink([&](Log::Level, const std::string& m) { lines.push_back(m); });
  // InstallAudio was not called, so the audio system has to come into being while the source is
  // added and played. That happens once, with one log line.
  auto* s = world.CreateGameObject("speaker")->AddComponent<AudioSource>();
  s->clip = SineClip(1.0);
  s->Play();
  Log::SetSink(old);
  EXPECT_TRUE(s->isPlaying());
  ASSERT_NE(world.GetSystem<AudioSystem>(), nullptr);
  EXPECT_TRUE(world.GetSystem<AudioSystem>()->silent());
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace vexo
