#pragma once
// Obstacles that blow apart and come back whole: the intact look is swapped
// for a container of rigid parts that are kicked upwards with a spin, and a
// restore puts every part back and shows the look again.
//
//   EnemyExplosiveBody   explodes when its Targetable dies; a course reset restores it.
//   SimpleExplosiveBody  a vehicle on a path; the bomb trigger blows it up,
//                        hides it and brings it back at its spawn point.
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "game/race/BombTriggerTarget.h"
#include "game/core/ExplosionParts.h"
#include "game/core/PoolTemplate.h"
#include "game/race/ResetObject.h"

namespace vexo {

class PathFollower;
class Targetable;

class EnemyExplosiveBody : public ResetObject {
 public:
  static void Reflect(FieldTable<EnemyExplosiveBody>& t);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnReset() override;
  void OnStop() override {}

  // Once: a second call while exploded does nothing.
  void explode();
  void restore();
  bool hasExploded() const { return exploded; }

  // --- authored
  Ref<Targetable> targetable;
  Ref<GameObject> visuals;
  PoolTemplate partsTemplate;  // a container of rigid parts, cloned once at the scene root
  float explosionForce = 30;
  float explosionTorque = 30;

  // --- runtime
  std::vector<OriginalPosition> originalPositions;
  std::vector<Ref<Rigidbody>> parts;
  bool exploded = false;
  Ref<GameObject> mPartsContainer;

 private:
  Ref<Targetable> subscribed_;
  EventToken diedToken_ = 0;
};

class SimpleExplosiveBody : public Behaviour, public BombTriggerTarget {
 public:
  static void Reflect(FieldTable<SimpleExplosiveBody>& t);

  void Start() override;

  void explode() override;
  void restore() override;
  bool hasExploded() const override { return exploded; }

  // --- authored
  Ref<GameObject> carController;  // the driving body, hidden while exploded
  Ref<GameObject> visuals;
  Ref<GameObject> partsContainer;  // a child that starts active and is hidden on the first frame
  Ref<Transform> spawnPoint;
  float explosionForce = 30;
  float explosionTorque = 30;

  // --- runtime
  std::vector<OriginalPosition> originalPositions;
  std::vector<Ref<Rigidbody>> carParts;
  bool exploded = false;
  Ref<PathFollower> follower;
};

}  // namespace vexo
