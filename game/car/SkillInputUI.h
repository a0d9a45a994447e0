#pragma once
// One skill button of the driving page: the slot's skill, its icon, the
// cool-down overlay and the cast.
#include <memory>

#include "engine/input/KeyCode.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/car/NiboSkill.h"

namespace vexo {

class SkillInputUI : public Behaviour {
 public:
  static void Reflect(FieldTable<SkillInputUI>& t);

  void SetSkill(NiboCarVisuals* owner, std::shared_ptr<const NiboSkill> skill);
  void SetSkillIcon(const std::shared_ptr<const Sprite>& sprite);
  void OnPressed();
  void OnIdle();
  void CastSkill();
  bool Castable() const { return cooltimeCount <= 0; }
  void UpdateCooltime(float deltaTime);
  void ResetCooltime();

  // --- authored
  Ref<Image> icon;
  Ref<Image> border;
  Ref<Image> cooltime;
  std::shared_ptr<const Sprite> borderIdle;
  std::shared_ptr<const Sprite> borderPressed;

  // --- runtime
  std::shared_ptr<const NiboSkill> mSkill;
  float cooltimeCount = 0;
  float skillCoolTime = 0;
};

class NiboCarMobileInput;

// The press binding of a skill button: a press on the button (or its key on a
// desktop) casts the skill of its slot through the driving page above it,
// while the controls drive (Intro or Play).
class SkillCastButton : public Behaviour, public IPointerDownHandler {
 public:
  static void Reflect(FieldTable<SkillCastButton>& t);
  void Awake() override;
  void Update() override;
  void OnPointerDown(PointerEventData& e) override;

  // --- authored
  int slot = 1;
  KeyCode castKey = KeyCode::None;
  // --- runtime
  Ref<NiboCarMobileInput> page;  // the driving page above the button
};

}  // namespace vexo
