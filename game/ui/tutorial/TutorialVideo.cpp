/*
 * Plays a demonstration clip whose events drive a mock-up of the controls. Pedal, wheel and skill
 * events go through Press, which swaps the control's picture and shows or hides the finger. Draft
 * events only set onDraftEffect, which Update then applies to the particle effect. LateUpdate can
 * hold the finger's rotation, and StopVideo brings everything back to rest.
 */
#include "game/ui/tutorial/TutorialVideo.h"

#include "engine/scene/GameObject.h"
#include "game/ui/stage/UIParticles.h"

namespace vexo {

void TutorialVideo::Reflect(FieldTable<TutorialVideo>& t) {
  using V = TutorialVideo;
  t.Field("pedal", &V::pedal)
      .Field("wheel", &V::wheel)
      .Field("skill", &V::skill)
      .Field("idlePedal", &V::idlePedal)
      .Field("pressedPedal", &V::pressedPedal)
      .Field("idleWheel", &V::idleWheel)
      .Field("pressedWheel", &V::pressedWheel)
      .Field("idleSkill", &V::idleSkill)
      .Field("pressedSkill", &V::pressedSkill)
      .Field("finger", &V::finger)
      .Field("video", &V::video)
      .Field("draftEffect", &V::draftEffect)
      .Field("freezeFingerRotation", &V::freezeFingerRotation);
}

void TutorialVideo::RegisterAnimationEvents() {
  // Handlers add up: registering twice would press every control twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterAnimationEvent<TutorialVideo>("PedalPressed", &TutorialVideo::PedalPressed);
  RegisterAnimationEvent<TutorialVideo>("PedalUp", &TutorialVideo::PedalUp);
  RegisterAnimationEvent<TutorialVideo>("WheelPressed", &TutorialVideo::WheelPressed);
  RegisterAnimationEvent<TutorialVideo>("WheelUp", &TutorialVideo::WheelUp);
  RegisterAnimationEvent<TutorialVideo>("SkillPressed", &TutorialVideo::SkillPressed);
  RegisterAnimationEvent<TutorialVideo>("SkillUp", &TutorialVideo::SkillUp);
  RegisterAnimationEvent<TutorialVideo>("OnHandDown", &TutorialVideo::OnHandDown);
  RegisterAnimationEvent<TutorialVideo>("OnHandUp", &TutorialVideo::OnHandUp);
  RegisterAnimationEvent<TutorialVideo>("StartDraft", &TutorialVideo::StartDraft);
  RegisterAnimationEvent<TutorialVideo>("EndDraft", &TutorialVideo::EndDraft);
  // TutorialPage registers an event of the same name for its own type; that one arrives here
  // through the page's video field.
  RegisterAnimationEvent<TutorialVideo>("PlayVideo", &TutorialVideo::PlayVideo);
  RegisterAnimationEvent<TutorialVideo>("StopVideo", &TutorialVideo::StopVideo);
}

void TutorialVideo::Awake() {
  // Taken once, before the clip has turned the finger; LateUpdate puts this angle back every
  // frame.
  if (freezeFingerRotation && finger) fingerAngle = finger->transform()->eulerAngles();
}

void TutorialVideo::Update() {
  // Compares the wanted state with the actual one each frame, so repeated draft events do no harm,
  // and an effect that ends by itself is started again while the flag is set.
  if (draftEffect) {
    if (onDraftEffect && !draftEffect->isPlaying()) {
      draftEffect->Play();
    } else if (!onDraftEffect && draftEffect->isPlaying()) {
      draftEffect->Stop();
    }
  }
}

void TutorialVideo::LateUpdate() {
  // After the clip has posed the frame (it plays in the update phase).
  if (freezeFingerRotation && finger) finger->transform()->SetEulerAngles(fingerAngle);
}

void TutorialVideo::Press(const Ref<Image>& control, const std::shared_ptr<const Sprite>& picture, bool fingerShown) {
  // Without a picture the control keeps the one it has, but the finger still changes below.
  if (control && picture) control->SetSprite(picture);
  if (fingerShown) {
    OnHandDown();
  } else {
    OnHandUp();
  }
}

void TutorialVideo::PedalPressed() { Press(pedal, pressedPedal, true); }
void TutorialVideo::PedalUp() { Press(pedal, idlePedal, false); }
void TutorialVideo::WheelPressed() { Press(wheel, pressedWheel, true); }
void TutorialVideo::WheelUp() { Press(wheel, idleWheel, false); }
void TutorialVideo::SkillPressed() { Press(skill, pressedSkill, true); }
void TutorialVideo::SkillUp() { Press(skill, idleSkill, false); }

void TutorialVideo::OnHandDown() {
  if (finger) finger->SetEnabled(true);
}

void TutorialVideo::OnHandUp() {
  if (finger) finger->SetEnabled(false);
}

void TutorialVideo::StartDraft() { onDraftEffect = true; }
void TutorialVideo::EndDraft() { onDraftEffect = false; }

void TutorialVideo::PlayVideo() {
  if (video) video->Play();
}

void TutorialVideo::StopVideo() {
  if (video) video->Stop();
  // A clip stopped between a press and its release never reaches the release event, so each
  // control is let go here, after the clip has stopped. Each of these calls also hides the finger.
  PedalUp();
  WheelUp();
  SkillUp();
  EndDraft();
  // EndDraft only lowers the flag for Update, so particles already out are cleared here.
  if (draftEffect) draftEffect->Clear();
}

}  // namespace vexo
