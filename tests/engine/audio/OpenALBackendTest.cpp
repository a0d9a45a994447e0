// The OpenAL path: a loopback device renders on demand (repeatable), and the
// "No Output" device (ALSOFT_DRIVERS=null, set for every test run) shows a
// real device opens and plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "tests/engine/audio/AudioTestUtil.h"

namespace vexo {
namespace {

using test::SineClip;

constexpr int kRate = 44100;

// Renders interleaved stereo, hence two floats per frame, and returns the RMS over both channels.
// Rendering is also what moves the loopback device's clock, so every call advances the playing
// sources by frames / kRate seconds.
float RenderRms(OpenALAudioBackend& al, int frames) {
  std::vector<float> out(size_t(frames) * 2);
  al.RenderSamples(out.data(), frames);
  double sum = 0;
  for (float s : out) sum += double(s) * s;
  return float(std::sqrt(sum / double(out.size())));
}

// A world whose audio system renders to memory. If the loopback device can't be opened, al and
// system stay null, and each test must check al before using them.
struct LoopbackAudio {
  LoopbackAudio() {
    RegisterAudioTypes();
    world.MakeCurrent();
    std::string error;
    auto backend = OpenALAudioBackend::OpenLoopback(kRate, &error);
    if (!backend) return;
    // A plain pointer taken before the move; the audio system owns the backend, so it is valid as
    // long as the world keeps that system.
    al = backend.get();
    system = &world.AddSystem(std::make_unique<AudioSystem>(world, std::move(backend)));
  }
  World world;
  OpenALAudioBackend* al = nullptr;
  AudioSystem* system = nullptr;
};

TEST(OpenALBackend, LoopbackMixesSourcesThroughTheMixer) {
  LoopbackAudio a;
  if (!a.al) GTEST_SKIP() << "no ALC_SOFT_loopback";
  auto mixer = AudioMixer::CreateDefault();
  auto* s = a.world.CreateGameObject("music")->AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->clip = SineClip(1.0, 0.5f, true);
  s->loop = true;
  s->outputAudioMixerGroup = std::shared_ptr<const AudioMixerGroup>(mixer, mixer->FindGroup("Music"));
  s->Play();
  a.world.RunFrame(1.0 / 60);

  const float full = RenderRms(*a.al, kRate / 10);
  EXPECT_GT(full, 0.05f);
  EXPECT_TRUE(s->isPlaying());
  // The device's own clock: a tenth of a second rendered is a tenth played.
  EXPECT_NEAR(s->time(), 0.1f, 0.01f);

  mixer->SetFloat("Master", -6);
  // The frame carries the new mixer gain to the voice; rendering by itself would go on with the
  // old one.
  a.world.RunFrame(1.0 / 60);
  RenderRms(*a.al, 1024);  // let the gain change settle
  // Compared as a ratio to the full level, so the absolute output level of the device doesn't
  // matter: -6 dB is 0.501.
  EXPECT_NEAR(RenderRms(*a.al, kRate / 10) / full, 0.501f, 0.02f);

  mixer->SetFloat("Master", -80);
  a.world.RunFrame(1.0 / 60);
  RenderRms(*a.al, 1024);
  EXPECT_LT(RenderRms(*a.al, kRate / 10), 1e-4f);

  // Pause holds the position while the device keeps rendering.
  mixer->SetFloat("Master", 0);
  s->Pause();
  // About 0.35 s have been rendered by now. Another 0.1 s after the pause stays well inside the 1
  // s loop, so the time can be compared without a wrap.
  const float at = s->time();
  RenderRms(*a.al, kRate / 5);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), at);
  s->UnPause();
  RenderRms(*a.al, kRate / 10);
  EXPECT_NEAR(s->time(), at + 0.1f, 0.01f);
}

TEST(OpenALBackend, LoopbackOneShotsOverlapAndEnd) {
  LoopbackAudio a;
  if (!a.al) GTEST_SKIP() << "no ALC_SOFT_loopback";
  auto* s = a.world.CreateGameObject("sfx")->AddComponent<AudioSource>();
  auto shot = SineClip(0.2, 0.25f);
  s->PlayOneShot(shot);
  const float one = RenderRms(*a.al, kRate / 20);
  // Ends the first one-shot so that it doesn't add to the pair measured next. Both measurements
  // cover the first 1/20 s of the clip, which keeps them comparable.
  s->Stop();
  s->PlayOneShot(shot);
  s->PlayOneShot(shot);
  EXPECT_EQ(s->activeVoiceCount(), 2);
  // Two identical one-shots started together add up: twice the amplitude.
  EXPECT_NEAR(RenderRms(*a.al, kRate / 20) / one, 2.0f, 0.1f);
  // With the 0.05 s before, 0.25 s have been rendered, more than the 0.2 s of the clip.
  RenderRms(*a.al, kRate / 5);
  EXPECT_FALSE(s->isPlaying());
  // The end of playback shows without a frame, but the voice count is checked only after one has
  // updated the system.
  a.world.RunFrame(1.0 / 60);
  EXPECT_EQ(s->activeVoiceCount(), 0);
}

TEST(OpenALBackend, NullDeviceOpensAndPlays) {
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  // With another driver this would open real hardware, or fail where there is none.
  if (!drivers || std::string(drivers) != "null") GTEST_SKIP() << "run with ALSOFT_DRIVERS=null";
  auto backend = OpenAudioBackend(/*headless=*/false);
  // Stops here on a fallback to silence, since the rest would then pass without touching OpenAL.
  ASSERT_FALSE(backend->silent());
  EXPECT_NE(backend->name().find("OpenAL"), std::string::npos);

  RegisterAudioTypes();
  World world;
  world.MakeCurrent();
  auto& system = world.AddSystem(std::make_unique<AudioSystem>(world, std::move(backend)));
  auto* s = world.CreateGameObject("speaker")->AddComponent<AudioSource>();
  // Long enough that this real-time device can't reach the end during the checks.
  s->clip = SineClip(5.0);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FALSE(system.silent());
}

}  // namespace
}  // namespace vexo
