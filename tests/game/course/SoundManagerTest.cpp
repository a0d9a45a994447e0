/*
 * Steps a World by hand in frames of 0.1 s and reads the results off the audio sources (clip,
 * volume, position, voices) and the mixer's Master value. A SoundManager is given a looping music
 * source and an effect source; a BGMPlayer holds a scene's clip and fade settings and drives that
 * service, as do the race-effects and race-music seams. An SFXObject plays on a source of its own.
 * Fades move with scaled frame time, so a test asks for one, runs a known number of frames and
 * compares the volume. The race services and the time scale are static state, which the tests set
 * back after use.
 */
#include "game/course/SoundManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/synth/SoundBank.h"
#include "game/sounds/GameSounds.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "game/race/AdvertSignals.h"
#include "game/race/RaceServices.h"
#include "game/course/BGMPlayer.h"
#include "game/course/CourseTypes.h"
#include "game/course/SFXObject.h"
#include "game/data/GameManager.h"

namespace vexo {
namespace {

constexpr double kFrame = 0.1;  // ten frames a second keeps the fade arithmetic readable

// A mono clip of one constant level, made for its length alone: 0.1 s at 8000 samples a second
// gives 800 samples. The count is cut to a whole number, so a length shorter than one sample would
// give an empty clip.
std::shared_ptr<const AudioClip> Tone(const std::string& name, float seconds) {
  std::vector<float> samples(size_t(seconds * 8000), 0.25f);
  return AudioClip::FromFloat(name, samples, 1, 8000);
}

// GoogleTest builds a new fixture for each test, so the world and the objects in it start afresh
// and nothing plays on from the test before.
class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioTypes();
    RegisterGameSounds();
    RegisterCourseTypes();
    InstallAudio(world, true);
    stageMusic = SoundBank::Get("audio/music_stage");
    menuMusic = SoundBank::Get("audio/music_menu");
    mixer = AudioMixer::CreateDefault();
  }

  // The service as the first scene authors it: music source, effect source, mixer.
  SoundManager* MakeService(const std::string& name = "SoundManager") {
    GameObject* go = GameObject::Create(name);
    // Activation is held back while the object is put together, so playOnAwake, the source list
    // and the mixer already have their values when ActivateTree wakes the components.
    world.SuspendActivation();
    auto* music = go->AddComponent<AudioSource>();
    music->playOnAwake = false;
    music->loop = true;
    auto* effects = go->AddComponent<AudioSource>();
    effects->playOnAwake = false;
    auto* sound = go->AddComponent<SoundManager>();
    sound->audioSources = {Ref<AudioSource>(music), Ref<AudioSource>(effects)};
    sound->masterMixer = mixer;
    world.ResumeActivation();
    world.ActivateTree(go);
    return sound;
  }

  // Unlike MakeService this does not suspend activation: the fields are set on a component that is
  // already in the world. That is early enough because playOnStart is acted on in the next frame,
  // so make the player before running that frame.
  BGMPlayer* MakePlayer(std::shared_ptr<const AudioClip> clip, bool playOnStart, bool replay = false) {
    auto* player = GameObject::Create("BGM")->AddComponent<BGMPlayer>();
    player->sceneBGM = std::move(clip);
    player->playOnStart = playOnStart;
    player->replayBgmAdClosed = replay;
    return player;
  }

  // The source is dereferenced unchecked here and in Effects, so both are for services that
  // MakeService built, not for one without sources.
  AudioSource& Music(SoundManager* s) { return *s->SourceOf(SoundManager::Sound::Bgm); }
  AudioSource& Effects(SoundManager* s) { return *s->SourceOf(SoundManager::Sound::Effect); }
  // Ten frames make one second of scaled time; a fade of 0.5 s is therefore over after five.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  float Master() {
    // A start value that no test expects, so a failed read cannot pass for a real level.
    float db = 999;
    EXPECT_TRUE(mixer->GetFloat("Master", db));
    return db;
  }

  World world;
  // These have to be two different clips, since many checks tell what happened by which of them is
  // on the music source.
  std::shared_ptr<const AudioClip> stageMusic, menuMusic;
  std::shared_ptr<const AudioMixer> mixer;
};

// Follows one music source through a menu, a scene change, a race start, a finish, a restart and a
// pause. Each stage relies on the volume, clip and position left by the one before, so the order
// of the blocks matters.
TEST_F(SoundTest, SceneMusicFadesInOnItsFirstFrameAndCarriesOverASceneChange) {
  SoundManager* sound = MakeService();
  BGMPlayer* menu = MakePlayer(menuMusic, true);
  world.RunFrame(kFrame);  // first frame: the fade starts and takes its first step at once
  AudioSource& music = Music(sound);
  EXPECT_EQ(music.clip, menuMusic);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_NEAR(music.volume, 0.1f, 1e-4f) << "one frame of a one-second fade";
  // With the first frame that makes five steps of 0.1, hence 0.5; the ten frames after that run
  // past the end of the fade and show that it stops at 1.
  Frames(4);
  EXPECT_NEAR(music.volume, 0.5f, 1e-4f);
  Frames(10);
  EXPECT_FLOAT_EQ(music.volume, 1.0f) << "playOnStart fades to full volume, not bgmVolum";
  EXPECT_EQ(menu->bgmVolum, 0.8f);

  // A stage scene without its own start music: the service and its music live on.
  Scene* title = world.activeScene();
  // The new scene is created before the old one is unloaded, so the world is not left without a
  // scene. The menu player was made in the old one, so `menu` must not be used from here on.
  world.CreateScene("Stage1", true);
  world.UnloadScene(title);
  ASSERT_TRUE(SoundManager::instanceExists);
  EXPECT_EQ(SoundManager::instance.get(), sound);
  BGMPlayer* stage = MakePlayer(stageMusic, false);
  Frames(2);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(music.clip, menuMusic) << "the music source keeps its clip until someone changes it";

  // The race start: the scene's clip to bgmVolum; the finish: out, still playing.
  stage->fadeInDuration = 0.5f;
  stage->FadeInBgm();
  EXPECT_EQ(music.clip, stageMusic);
  // Twice the length of the 0.5 s fade, so the check sees the settled volume and not a step on the
  // way.
  Frames(10);
  EXPECT_NEAR(music.volume, 0.8f, 1e-4f);
  stage->FadeOutBgm();
  Frames(10);
  EXPECT_FLOAT_EQ(music.volume, 0.0f);
  EXPECT_TRUE(music.isPlaying()) << "a fade-out leaves the music playing silently";

  // A restart fades the clip already on the source back in, from 0.
  stage->FadeInBgm(false);
  EXPECT_EQ(music.clip, stageMusic);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_NEAR(music.volume, 0.16f, 1e-4f) << "volume 0, then the first step of a 0.5 s fade to 0.8";
  Frames(10);
  EXPECT_NEAR(music.volume, 0.8f, 1e-4f);

  // After a pause, initAudio decides between resuming and starting over.
  Frames(5);
  stage->PauseBgm();
  const float pausedAt = music.time();
  // The position must be well away from 0, or the two checks below could not tell a resume (within
  // 0.01 s of pausedAt) from a restart (below 0.01 s).
  ASSERT_GT(pausedAt, 0.4f);
  stage->FadeInBgm(false);
  EXPECT_NEAR(music.time(), pausedAt, 0.01f);
  stage->PauseBgm();
  stage->FadeInBgm(true);
  EXPECT_LT(music.time(), 0.01f);
  EXPECT_TRUE(music.isPlaying());
}

// Covers the rules of a single fade at a time: the newest request wins, scaled time drives it, and
// a request that cannot run leaves the volume alone.
TEST_F(SoundTest, ANewFadeReplacesTheRunningOneHoldsWhilePausedAndIgnoresNonPositiveDurations) {
  SoundManager* sound = MakeService();
  world.RunFrame(kFrame);
  AudioSource& music = Music(sound);

  // A fade-out asked for during a long fade-in ends it: the music stays silent.
  sound->BgmFadeIn(stageMusic, 2.0f, 1.0f);
  Frames(5);
  EXPECT_GT(music.volume, 0.0f);
  sound->BgmFadeOut(0.5f);
  Frames(10);
  EXPECT_FLOAT_EQ(music.volume, 0.0f);
  // Two more seconds, as long as the whole fade-in, so a fade that was still running underneath
  // would have shown itself.
  Frames(20);
  EXPECT_FLOAT_EQ(music.volume, 0.0f) << "the fade-in must not bring the music back";
  sound->BgmFadeIn(stageMusic, 1.0f, 1.0f);
  Frames(20);
  EXPECT_FLOAT_EQ(music.volume, 1.0f);

  // Paused game: scaled fades stand still.
  sound->BgmFadeOut(1.0f);
  Time::SetTimeScale(0);
  Frames(5);
  const float frozen = music.volume;
  // The scale is static, so it goes back to 1 before the checks. The frozen volume is 0.9 and not
  // 1 because the fade took its first 0.1 step inside the BgmFadeOut call, before time stopped.
  Time::SetTimeScale(1);
  EXPECT_NEAR(frozen, 0.9f, 1e-4f);
  Frames(10);
  EXPECT_FLOAT_EQ(music.volume, 0.0f);

  // A level between silence and full volume shows that durations of 0 and -1 neither jump to the
  // end of the fade nor start one.
  music.volume = 0.3f;
  sound->BgmFadeOut(0);
  sound->BgmFadeOut(-1);
  Frames(2);
  EXPECT_FLOAT_EQ(music.volume, 0.3f);

  // Without a clip there is nothing to fade in.
  music.Stop();
  music.clip.reset();
  sound->BgmFadeIn(1.0f, 1.0f, false);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.volume, 0.3f);
}

TEST_F(SoundTest, MusicPlayPauseAndRestartWithANewClip) {
  SoundManager* sound = MakeService();
  world.RunFrame(kFrame);
  AudioSource& music = Music(sound);

  sound->Play(menuMusic, SoundManager::Sound::Bgm, 1);
  Frames(5);
  // Playback must have moved on first, otherwise the restart from the top below would prove
  // nothing.
  EXPECT_GT(music.time(), 0.4f);
  sound->Play(stageMusic, SoundManager::Sound::Bgm, 1.5f);
  EXPECT_EQ(music.clip, stageMusic);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_LT(music.time(), 0.01f) << "a new clip starts from the top";
  EXPECT_FLOAT_EQ(music.pitch, 1.5f);

  sound->PauseBgm();
  EXPECT_TRUE(music.isPaused());
  // Without a clip argument, Play resumes the paused clip and still applies the pitch, which drops
  // from 1.5 to 1.
  sound->Play(SoundManager::Sound::Bgm, 1);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.pitch, 1.0f);
  sound->Play(SoundManager::Sound::Effect, 2);  // not a music operation
  EXPECT_FLOAT_EQ(Effects(sound).pitch, 1.0f);
  EXPECT_FALSE(Effects(sound).isPlaying());
  sound->StopBgm();
  EXPECT_FALSE(music.isPlaying());

  sound->Play(nullptr, SoundManager::Sound::Bgm, 1);
  sound->BgmFadeIn(nullptr, 1, 1);
  EXPECT_EQ(music.clip, stageMusic) << "an empty clip changes nothing";
  EXPECT_FALSE(music.isPlaying());
}

// No frame runs between the plays, so no voice can end before it is counted. Pitch belongs to the
// source and not to the single play: after pitches 1 and 1.2 it reads 1.2.
TEST_F(SoundTest, EffectsOverlapOnTheEffectSource) {
  SoundManager* sound = MakeService();
  world.RunFrame(kFrame);
  auto booster = SoundBank::Get("audio/booster");
  sound->Play(booster, SoundManager::Sound::Effect, 1);
  sound->Play(SoundBank::Get("audio/key"), SoundManager::Sound::Effect, 1.2f);
  AudioSource& effects = Effects(sound);
  EXPECT_EQ(effects.activeVoiceCount(), 2) << "both one-shots sound";
  EXPECT_FLOAT_EQ(effects.pitch, 1.2f);
  EXPECT_FALSE(Music(sound).isPlaying()) << "effects never touch the music";

  // The car's skills reach the service through the car module's seam.
  RaceServices::Install({.effects = &SoundManagerRaceEffects()});
  RaceServices::Effects().PlayEffect(booster, 1);
  // Takes the seam out again, since the installed services outlive this test's world.
  RaceServices::Install({});
  EXPECT_EQ(effects.activeVoiceCount(), 3);
}

TEST_F(SoundTest, MasterVolumeReachesTheMixerInDecibels) {
  SoundManager* sound = MakeService();
  struct Case {
    float setting, mixer;
  };
  // The edge is at -40: that setting gives -80, while -39.9 just above it passes through
  // unchanged. Each value is read straight after the call, with no frame in between.
  for (const Case& c : std::array<Case, 5>{{{-40, -80}, {-39.9f, -39.9f}, {0, 0}, {-12.5f, -12.5f}, {-80, -80}}}) {
    sound->UpdateVolumeMixer(c.setting);
    EXPECT_FLOAT_EQ(Master(), c.mixer) << "setting " << c.setting;
  }
}

TEST_F(SoundTest, FirstFrameAppliesTheStoredVolumeAndASecondServiceRemovesItself) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/vexo-course-sound-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::filesystem::path dir = pattern;
  PlayerPrefs::Open(dir);
  {
    world.SuspendActivation();
    GameObject* go = GameObject::Create("GameManager");
    auto* gm = go->AddComponent<GameManager>();
    // Empty catalogues are enough here, as the test needs nothing from the manager but its
    // soundVolume.
    gm->levelList = std::make_shared<LevelList>();
    gm->carList = std::make_shared<NiboCarList>();
    world.ResumeActivation();
    world.ActivateTree(go);
    gm->soundVolume = -40;

    SoundManager* sound = MakeService();
    EXPECT_FLOAT_EQ(Master(), 0) << "applied on the first frame, not on creation";
    world.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(Master(), -80);
    EXPECT_EQ(sound->gameObject()->scene(), world.dontDestroyOnLoadScene());

    // A value unlike the one already applied: had the second service written it, Master would read
    // -5 instead of -80.
    gm->soundVolume = -5;
    // Held as a Ref, which turns empty once the object is destroyed; a plain pointer would dangle
    // after the next frame.
    Ref<GameObject> copy = MakeService("SoundManager (reloaded)")->gameObject();
    world.RunFrame(kFrame);
    EXPECT_FALSE(copy);
    EXPECT_EQ(SoundManager::instance.get(), sound);
    EXPECT_FLOAT_EQ(Master(), -80) << "the copy applies nothing";
  }
  mixer->ClearFloat("Master");
  PlayerPrefs::Close();
  std::filesystem::remove_all(dir);
}

TEST_F(SoundTest, WithoutAServiceNothingPlaysAndNothingBreaks) {
  ASSERT_FALSE(SoundManager::instanceExists);
  // A bystander source: it must stay silent, and the count of 1 further down shows that no source
  // was created to stand in for the service.
  GameObject* lone = GameObject::Create("Lone");
  auto* source = lone->AddComponent<AudioSource>();
  source->playOnAwake = false;
  BGMPlayer* player = MakePlayer(stageMusic, true, true);
  world.RunFrame(kFrame);
  player->FadeInBgm();
  player->FadeInBgm(true);
  player->FadeOutBgm();
  player->PauseBgm();
  player->PlayBgm();
  player->StopBgm();
  AdvertSignals::onAdOpening().Invoke();
  AdvertSignals::onAdClosed().Invoke();
  RaceServices::Install({.effects = &SoundManagerRaceEffects()});
  RaceServices::Effects().PlayEffect(SoundBank::Get("audio/booster"), 1);
  RaceServices::Install({});
  world.RunFrame(kFrame);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(AudioSystemOf(world).sourceCount(), 1u);

  // A service authored without sources stays quiet as well.
  auto* bare = GameObject::Create("Bare")->AddComponent<SoundManager>();
  bare->Play(stageMusic, SoundManager::Sound::Bgm, 1);
  bare->Play(stageMusic, SoundManager::Sound::Effect, 1);
  bare->BgmFadeIn(stageMusic, 1, 1);
  bare->BgmFadeOut(1);
  bare->UpdateVolumeMixer(-10);
  world.RunFrame(kFrame);
}

TEST_F(SoundTest, AdvertsStopTheMusicAndReplayOnlyWhenAsked) {
  struct Case {
    bool withClip, replay;
    bool stoppedByAdvert, playsAfter;
  };
  // With a clip and replay the music stops and comes back; with a clip alone it stays stopped. A
  // player without a clip leaves the music alone, so it plays through the advert even though
  // replay is set.
  for (const Case c : {Case{true, true, true, true}, Case{true, false, true, false}, Case{false, true, false, true}}) {
    SCOPED_TRACE(testing::Message() << "clip " << c.withClip << " replay " << c.replay);
    SoundManager* sound = MakeService();
    AudioSource& music = Music(sound);
    // The music starts on a clip other than the player's own, so a replay can be recognised by the
    // clip changing to stageMusic.
    sound->Play(menuMusic, SoundManager::Sound::Bgm, 1);
    BGMPlayer* player = MakePlayer(c.withClip ? stageMusic : nullptr, false, c.replay);
    world.RunFrame(kFrame);
    AdvertSignals::onAdOpening().Invoke();
    EXPECT_EQ(music.isPlaying(), !c.stoppedByAdvert);
    AdvertSignals::onAdClosed().Invoke();
    EXPECT_EQ(music.isPlaying(), c.playsAfter);
    if (c.withClip && c.replay) {
      EXPECT_EQ(music.clip, stageMusic);
      for (int i = 0; i < 10; ++i) world.RunFrame(kFrame);
      EXPECT_FLOAT_EQ(music.volume, 1.0f) << "the replay fades to full volume";
    }

    // Deactivated, the player does not listen; active again, it listens again.
    player->gameObject()->SetActive(false);
    sound->Play(menuMusic, SoundManager::Sound::Bgm, 1);
    AdvertSignals::onAdOpening().Invoke();
    EXPECT_TRUE(music.isPlaying());
    player->gameObject()->SetActive(true);
    AdvertSignals::onAdOpening().Invoke();
    EXPECT_EQ(music.isPlaying(), !c.stoppedByAdvert);
    Destroy(sound->gameObject());
    Destroy(player->gameObject());
    // Destroyed objects go during a frame. Without this one the next case's service would meet the
    // old instance and remove itself as a second copy.
    world.RunFrame(kFrame);
  }
}

// The pickup plays as soon as ActivateTree enables it, before a frame has run. Three frames then
// outlast both 0.1 s voices, so the later checks start from silence.
TEST_F(SoundTest, SfxObjectPlaysItsOnlyClipOrAFairRandomOne) {
  GameObject* go = GameObject::Create("Pickup");
  world.SuspendActivation();
  auto* source = go->AddComponent<AudioSource>();
  source->playOnAwake = false;
  auto* sfx = go->AddComponent<SFXObject>();
  sfx->source.Reset(source);
  sfx->playOnEnable = true;
  sfx->clips = {Tone("short", 0.1f)};
  world.ResumeActivation();
  world.ActivateTree(go);
  EXPECT_EQ(source->activeVoiceCount(), 1) << "played on activation";
  sfx->PlaySound();
  EXPECT_EQ(source->activeVoiceCount(), 2) << "repeated plays overlap";
  Frames(3);
  ASSERT_FALSE(source->isPlaying());

  sfx->clips.clear();
  sfx->PlaySound();
  EXPECT_FALSE(source->isPlaying());

  // Three clips told apart by their length (in frames of 0.1 s).
  sfx->clips = {Tone("a", 0.05f), Tone("b", 0.15f), Tone("c", 0.25f)};
  // A fixed seed gives the same draws on each run, so the tolerance below cannot fail by chance
  // now and then.
  Random::InitState(7);
  std::array<int, 3> played{};
  constexpr int kPlays = 600;
  for (int i = 0; i < kPlays; ++i) {
    sfx->PlaySound();
    int frames = 0;
    // The number of frames until silence names the clip: 0.05 s ends in frame 1, 0.15 s in frame 2
    // and 0.25 s in frame 3. The lengths fall in mid-frame, so rounding cannot move one into its
    // neighbour's count.
    while (source->isPlaying()) {
      world.RunFrame(kFrame);
      ++frames;
    }
    ASSERT_TRUE(frames >= 1 && frames <= 3) << frames;
    ++played[size_t(frames - 1)];
  }
  // 600 plays over three clips give 200 each, so 140 to 260 is accepted. For a fair draw the
  // standard deviation is about 11.5, which leaves the limit more than five deviations away.
  for (int n : played) EXPECT_NEAR(n, kPlays / 3, 60) << "each clip about a third of the time";
}

// Calls go through the RaceMusic interface of a BGMStageMusic that sits on the same object as the
// BGMPlayer. Putting menuMusic on the source before each fade-in shows whether the scene's clip
// replaced it.
TEST_F(SoundTest, TheLevelManagersMusicSeamDrivesTheScenePlayer) {
  SoundManager* sound = MakeService();
  GameObject* go = GameObject::Create("Music");
  auto* player = go->AddComponent<BGMPlayer>();
  player->sceneBGM = stageMusic;
  player->fadeInDuration = 0.5f;
  RaceMusic* seam = go->AddComponent<BGMStageMusic>();
  world.RunFrame(kFrame);
  AudioSource& music = Music(sound);
  sound->Play(menuMusic, SoundManager::Sound::Bgm, 1);

  seam->FadeInBgm();  // the first race start of the scene
  EXPECT_EQ(music.clip, stageMusic);
  Frames(10);
  EXPECT_NEAR(music.volume, 0.8f, 1e-4f);
  seam->FadeOutBgm();
  Frames(20);
  EXPECT_FLOAT_EQ(music.volume, 0.0f);
  sound->Play(menuMusic, SoundManager::Sound::Bgm, 1);
  seam->FadeInBgm(false);  // a start after a restart keeps the clip on the source
  EXPECT_EQ(music.clip, menuMusic);
  EXPECT_TRUE(music.isPlaying());
  seam->PauseBgm();
  EXPECT_TRUE(music.isPaused());
  seam->PlayBgm();
  EXPECT_TRUE(music.isPlaying());
  seam->StopBgm();
  EXPECT_FALSE(music.isPlaying());
}

}  // namespace
}  // namespace vexo
