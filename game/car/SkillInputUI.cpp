#include "game/car/SkillInputUI.h"

#include <limits>

#include "engine/input/Input.h"
#include "game/race/RaceHost.h"
#include "game/car/NiboCarMobileInput.h"

namespace vexo {

void SkillInputUI::Reflect(FieldTable<SkillInputUI>& t) {
  t.Field("icon", &SkillInputUI::icon)
      .Field("border", &SkillInputUI::border)
      .Field("cooltime", &SkillInputUI::cooltime)
      .Field("borderIdle", &SkillInputUI::borderIdle)
      .Field("borderPressed", &SkillInputUI::borderPressed);
}

void SkillInputUI::SetSkill(NiboCarVisuals* owner, std::shared_ptr<const NiboSkill> skill) {
  mSkill = std::move(skill);
  if (!mSkill) return;
  mSkill->SetOwner(owner);
  SetSkillIcon(mSkill->iconIdle);
  // A skill without a cool-down would fire every frame the button is held.
  skillCoolTime = mSkill->coolTime < std::numeric_limits<float>::min() ? 0.5f : mSkill->coolTime;
}

void SkillInputUI::SetSkillIcon(const std::shared_ptr<const Sprite>& sprite) {
  if (!icon) return;
  icon->SetEnabled(true);
  // A skill drawn without icons keeps the button's own picture rather than a blank square.
  if (sprite) icon->SetSprite(sprite);
}

void SkillInputUI::OnPressed() {
  if (mSkill) SetSkillIcon(mSkill->iconPressed ? mSkill->iconPressed : mSkill->iconIdle);
  if (border) border->SetSprite(borderPressed);
}

void SkillInputUI::OnIdle() {
  if (mSkill) SetSkillIcon(mSkill->iconIdle);
  if (border) border->SetSprite(borderIdle);
}

void SkillInputUI::CastSkill() {
  if (cooltimeCount > 0 || !mSkill) return;
  mSkill->OnCast();
  cooltimeCount = skillCoolTime;
  if (cooltime) cooltime->SetFillAmount(1);
}

void SkillInputUI::UpdateCooltime(float deltaTime) {
  if (cooltimeCount <= 0) return;
  cooltimeCount -= deltaTime;
  if (cooltime && skillCoolTime > 0) cooltime->SetFillAmount(cooltimeCount / skillCoolTime);
}

void SkillInputUI::ResetCooltime() {
  cooltimeCount = 0;
  if (cooltime) cooltime->SetFillAmount(0);
}

void SkillCastButton::Reflect(FieldTable<SkillCastButton>& t) {
  t.Field("slot", &SkillCastButton::slot).Field("castKey", &SkillCastButton::castKey);
}

void SkillCastButton::Awake() { page.Reset(gameObject()->GetComponentInParent<NiboCarMobileInput>()); }

void SkillCastButton::Update() {
  if (castKey == KeyCode::None || !Input::GetKeyDown(castKey) || !page) return;
  // As a press on the button: while the controls drive (before the start too), not while paused or after the end.
  RaceHost* host = RaceHost::Current();
  const GameState state = host ? host->CurrentGameState() : GameState::Play;
  if (state == GameState::Intro || state == GameState::Play) page->CastSkill_1(slot);
}

void SkillCastButton::OnPointerDown(PointerEventData&) {
  if (page) page->CastSkill_1(slot);
}

}  // namespace vexo
