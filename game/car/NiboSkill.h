#pragma once
// Skill assets: authored once ("skills/booster"), shared by every car that
// has them. The asset file names its kind:
//   { "format": "vexo-asset/1", "type": "Booster", "fields": { "coolTime": 6, ... } }
// `owner` is the car that last took the skill (SkillInputUI::SetSkill); it is
// the only state a skill keeps, so it is mutable on the shared asset.
#include <memory>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UIMesh.h"
#include "game/core/PoolTemplate.h"
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

class NiboCarVisuals;

class NiboSkill {
 public:
  static void Reflect(FieldTable<NiboSkill>& t);
  virtual ~NiboSkill() = default;

  virtual void SetOwner(NiboCarVisuals* newOwner) const;
  virtual void OnCast() const = 0;
  virtual void DeCast() const = 0;
  // No clip when there are none; otherwise one at a uniformly random index.
  virtual std::shared_ptr<const AudioClip> GetRandomClip() const;
  virtual void PlaySound() const;

  // Loads a skill asset of any kind (the AssetDatabase loader for NiboSkill).
  static std::shared_ptr<const NiboSkill> LoadAsset(const std::string& path);

  // --- authored
  SimpleLocalizeContainer skillName;
  SimpleLocalizeContainer description;
  std::shared_ptr<const Sprite> iconIdle;
  std::shared_ptr<const Sprite> iconPressed;
  float coolTime = 0;
  std::vector<std::shared_ptr<const AudioClip>> clips;

  // --- runtime
  mutable Ref<NiboCarVisuals> owner;
};

class Booster : public NiboSkill {
 public:
  static void Reflect(FieldTable<Booster>& t);
  void SetOwner(NiboCarVisuals* newOwner) const override { NiboSkill::SetOwner(newOwner); }
  void OnCast() const override;
  void DeCast() const override;
  float boosterDuration = 1.5f;
  float boostMultiplier = 2;
};

class Invisible : public NiboSkill {
 public:
  static void Reflect(FieldTable<Invisible>& t);
  void OnCast() const override;
  void DeCast() const override;
  float invisibleDuration = 1.5f;
};

// A jump forward that slides along walls in the way, in up to `escapeCount` straight segments.
class Blink : public NiboSkill {
 public:
  static void Reflect(FieldTable<Blink>& t);
  void OnCast() const override;
  void DeCast() const override {}
  float blinkDistance = 5;
  LayerMask roadLayer{0};
  PoolTemplate blinkTemplate;  // a particle effect, from its pool
  int escapeCount = 2;
};

class BangSnaps : public NiboSkill {
 public:
  static void Reflect(FieldTable<BangSnaps>& t);
  void OnCast() const override;
  void DeCast() const override {}
  PoolTemplate fireballTemplate;  // a projectile, from its pool
};

}  // namespace vexo
