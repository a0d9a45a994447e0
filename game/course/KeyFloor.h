#pragma once
// A key plate: anything that reaches it takes the key once per reset, which
// raises the visible plate and hides the key effect. Putting the plate and the
// effect back after a respawn is left to reset components on those objects.
#include <optional>

#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "game/course/SFXObject.h"
#include "game/race/ResetObject.h"

namespace vexo {

class KeyFloor : public ResetObject {
 public:
  static void Reflect(FieldTable<KeyFloor>& t);

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnReset() override;
  void OnStop() override;
  virtual void Toggle();

  // --- authored
  Ref<Transform> visualsFloor;
  Ref<ParticleSystem> keyParticle;
  float toggleYPosition = 0;  // world units the plate rises per take
  Ref<SFXObject> sfxSource;

  // --- runtime
  bool toggle = false;
  Ref<Collider> mCollider;

 private:
  std::optional<Vector3> restPosition_;  // where visualsFloor stood before its first take
};

}  // namespace vexo
