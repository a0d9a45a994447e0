#pragma once
// A scene's music: hands its clip to the sound service and silences it while
// a rewarded advert plays. Without a sound service (a stage started on its
// own) every operation does nothing.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/race/RaceMusic.h"

namespace vexo {

class BGMPlayer : public Behaviour {
 public:
  static void Reflect(FieldTable<BGMPlayer>& t);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // Fades in this scene's clip to bgmVolum.
  void FadeInBgm();
  // Fades in whatever clip the music source already holds.
  void FadeInBgm(bool initAudio);
  void FadeOutBgm();
  void PauseBgm();
  void StopBgm();
  void PlayBgm();
  // After an advert: back to full volume, when the scene asks for it.
  void ReplayBgm();

  // --- authored
  std::shared_ptr<const AudioClip> sceneBGM;
  float bgmVolum = 0.8f;
  float fadeInDuration = 1;
  float fadeOutDurtaion = 1;
  bool playOnStart = false;
  bool replayBgmAdClosed = false;

 private:
  EventToken adOpening_ = 0;
  EventToken adClosed_ = 0;
  bool subscribed_ = false;
  bool started_ = false;
  void Listen();
};

// The level manager's view of the music (RaceMusic) on top of a BGMPlayer on
// the same object: the first start of a scene fades in the scene's clip, a
// start after a restart fades the clip already playing back in.
class BGMStageMusic : public RaceMusic {
 public:
  static void Reflect(FieldTable<BGMStageMusic>& t);
  void Awake() override;

  void FadeInBgm(bool first = true) override;
  void FadeOutBgm() override;
  void PauseBgm() override;
  void PlayBgm() override;
  void StopBgm() override;

  // --- authored (the BGMPlayer of this object when left empty)
  Ref<BGMPlayer> player;
};

}  // namespace vexo
