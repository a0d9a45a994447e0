#pragma once
// The animated demonstration on a tutorial page: a recorded clip moves a
// finger over a mock-up of the driving controls and, at its key frames,
// calls the operations below to press and release the mock-up's pictures.
#include <memory>

#include "engine/render/Animator.h"
#include "engine/ui/Graphic.h"

namespace vexo {

class UIParticles;

class TutorialVideo : public Behaviour {
 public:
  static void Reflect(FieldTable<TutorialVideo>& t);
  // Clip events call these by name on the animated object.
  static void RegisterAnimationEvents();

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  void PedalPressed();
  void PedalUp();
  void WheelPressed();
  void WheelUp();
  void SkillPressed();
  void SkillUp();
  // The finger alone.
  void OnHandDown();
  void OnHandUp();
  void StartDraft();
  void EndDraft();
  void PlayVideo();
  // Stops and rewinds the clip and lets go of every mock-up control.
  void StopVideo();

  // --- authored
  Ref<Image> pedal;
  Ref<Image> wheel;
  Ref<Image> skill;
  std::shared_ptr<const Sprite> idlePedal, pressedPedal;
  std::shared_ptr<const Sprite> idleWheel, pressedWheel;
  std::shared_ptr<const Sprite> idleSkill, pressedSkill;
  Ref<Image> finger;
  Ref<Animation> video;
  Ref<UIParticles> draftEffect;
  // The finger follows the clip but keeps its world rotation.
  bool freezeFingerRotation = false;
  // --- runtime
  bool onDraftEffect = false;
  Vector3 fingerAngle{0};

 private:
  void Press(const Ref<Image>& control, const std::shared_ptr<const Sprite>& picture, bool fingerShown);
};

}  // namespace vexo
