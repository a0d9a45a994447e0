/*
 * BGMPlayer passes its authored clip and fade settings to the sound service, and its advert
 * handlers stop the music when an advert opens and may fade it in again on closing. Those handlers
 * are held only between Listen and OnDisable. BGMStageMusic forwards the level manager's calls to
 * a BGMPlayer and does nothing when it has none.
 */
#include "game/course/BGMPlayer.h"

#include "engine/scene/GameObject.h"
#include "game/race/AdvertSignals.h"
#include "game/course/SoundManager.h"

namespace vexo {

namespace {
// Looked up anew for each operation, so a service that appears later or is destroyed is noticed
// without any cached pointer to refresh.
SoundManager* Service() { return SoundManager::instanceExists ? SoundManager::instance.get() : nullptr; }
}  // namespace

void BGMPlayer::Reflect(FieldTable<BGMPlayer>& t) {
  t.Field("sceneBGM", &BGMPlayer::sceneBGM)
      .Field("bgmVolum", &BGMPlayer::bgmVolum)
      .Field("fadeInDuration", &BGMPlayer::fadeInDuration)
      .Field("fadeOutDurtaion", &BGMPlayer::fadeOutDurtaion)
      .Field("playOnStart", &BGMPlayer::playOnStart)
      .Field("replayBgmAdClosed", &BGMPlayer::replayBgmAdClosed);
}

void BGMPlayer::Start() {
  started_ = true;
  if (!sceneBGM) return;
  // The fade here goes to 1, as in ReplayBgm; bgmVolum applies only to the two FadeInBgm
  // overloads.
  if (SoundManager* sound = Service(); sound && playOnStart) sound->BgmFadeIn(sceneBGM, fadeInDuration, 1);
  Listen();
}

void BGMPlayer::OnEnable() {
  // The first activation listens from Start (the music is authored by then);
  // every later one again, as deactivation dropped the handlers.
  if (started_) Listen();
}

void BGMPlayer::Listen() {
  // A scene without its own music leaves whatever plays alone, adverts included.
  if (!sceneBGM || subscribed_) return;
  // The advert service raises these; without one they are simply never raised.
  adOpening_ = AdvertSignals::onAdOpening().Subscribe(this, [this] { StopBgm(); });
  adClosed_ = AdvertSignals::onAdClosed().Subscribe(this, [this] { ReplayBgm(); });
  // Start and OnEnable can both reach Listen; this flag keeps one pair of handlers, so the stored
  // tokens are not overwritten while still needed.
  subscribed_ = true;
}

void BGMPlayer::OnDisable() {
  if (!subscribed_) return;
  AdvertSignals::onAdOpening().Unsubscribe(adOpening_);
  AdvertSignals::onAdClosed().Unsubscribe(adClosed_);
  subscribed_ = false;
}

void BGMPlayer::FadeInBgm() {
  if (SoundManager* sound = Service()) sound->BgmFadeIn(sceneBGM, fadeInDuration, bgmVolum);
}

void BGMPlayer::FadeInBgm(bool initAudio) {
  if (SoundManager* sound = Service()) sound->BgmFadeIn(fadeInDuration, bgmVolum, initAudio);
}

void BGMPlayer::FadeOutBgm() {
  if (SoundManager* sound = Service()) sound->BgmFadeOut(fadeOutDurtaion);
}

void BGMPlayer::PauseBgm() {
  if (SoundManager* sound = Service()) sound->PauseBgm();
}

void BGMPlayer::StopBgm() {
  if (SoundManager* sound = Service()) sound->StopBgm();
}

void BGMPlayer::PlayBgm() {
  if (SoundManager* sound = Service()) sound->Play(SoundManager::Sound::Bgm, 1);
}

void BGMPlayer::ReplayBgm() {
  // Tested when the advert closes rather than when subscribing, so a change to the flag takes
  // effect at the next advert.
  if (!replayBgmAdClosed) return;
  if (SoundManager* sound = Service()) sound->BgmFadeIn(sceneBGM, fadeInDuration, 1);
}

void BGMStageMusic::Reflect(FieldTable<BGMStageMusic>& t) { t.Field("player", &BGMStageMusic::player); }

void BGMStageMusic::Awake() {
  if (!player) player.Reset(GetComponent<BGMPlayer>());
}

void BGMStageMusic::FadeInBgm(bool first) {
  if (!player) return;
  if (first) {
    player->FadeInBgm();
  } else {
    // The argument selects the overload that passes no clip, which leaves the choice of music to
    // what the source already holds.
    player->FadeInBgm(false);
  }
}

void BGMStageMusic::FadeOutBgm() {
  if (player) player->FadeOutBgm();
}
void BGMStageMusic::PauseBgm() {
  if (player) player->PauseBgm();
}
void BGMStageMusic::PlayBgm() {
  if (player) player->PlayBgm();
}
void BGMStageMusic::StopBgm() {
  if (player) player->StopBgm();
}

}  // namespace vexo
