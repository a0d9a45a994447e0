#pragma once
// Checkpoints, the finish line, blue cubes and the manager that ties them to
// the course sections. The course is split into sections by checkpoints; the
// section the car is in is the only one respawned after an explosion, and
// every section the car leaves is stopped.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/core/PoolTemplate.h"
#include "game/race/ResetObject.h"

namespace vexo {

class Collider;
class Prefab;
class RaceCar;
struct StageSaveState;

class BlueCube : public Behaviour {
 public:
  static void Reflect(FieldTable<BlueCube>& t);

  // The car's body (a collider tagged "Player") collects the cube; nothing else does.
  void OnTriggerEnter(Collider& other) override;
  // Bursts the cube where it stands and hides it; a hidden cube counts as collected.
  void Collect();

  // --- authored
  PoolTemplate destructibleCube;  // has a RaceBurst; from its pool
  PoolTemplate openEffect;        // particles that play when activated; from its pool
};

class SavePoint : public Behaviour {
 public:
  static void Reflect(FieldTable<SavePoint>& t);

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  // The checkpoint is passed: new respawn point, split time, wall and flags; once only.
  void SaveSpawnPoint();
  // Armed again with the wall and the flags back where the stage began.
  void Rearm();

  // --- authored
  int number = 0;  // also the index of the section that begins here
  std::vector<Ref<GameObject>> flag;
  Ref<Transform> spawnPoint;
  Ref<GameObject> closeWall;
  float wallStartY = -2;
  float wallEndY = 2;
  float flagStartY = 40;
  float flagEndY = 2.5f;
  // --- runtime
  Ref<Collider> checkLine;

 private:
  void CloseWall();
  struct Pose {
    Ref<GameObject> object;
    Vector3 localPosition;
    bool active = false;
  };
  std::vector<Pose> startPoses_;  // the wall and the flags on the first frame
};

class EndPoint : public Behaviour {
 public:
  void Awake() override;
  // Ends the race, but only while it runs: outside Play the line stays armed.
  void OnTriggerEnter(Collider& other) override;

  Ref<Collider> checkLine;
};

class SavePointManager : public Behaviour {
 public:
  static void Reflect(FieldTable<SavePointManager>& t);

  // Raised by a checkpoint with its spawn point and number.
  static Event<Transform*, int> OnSavePoint;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Takes the cloned car and places it at the start.
  void InitalizeCar(RaceCar& car);
  // Hides the cubes collected in earlier finished runs.
  void InitalizeBlueCube(const StageSaveState& saveState);
  // One flag per cube, true when collected (earlier runs included).
  std::vector<bool> GetBlueCubeState() const;
  // Cubes collected in this run only.
  int GetEarnedCube() const;
  void SetSavePoint(Transform* savePoint, int index);
  // Respawns the current section only.
  void RespawnEnmies();
  // The course as the stage began: every section respawned, every checkpoint
  // armed, the start as the spawn point and the cubes of this run back.
  void RestartFromStart();

  // --- authored
  Ref<Transform> startingPoint;
  Ref<Transform> tempRestorePoint;
  std::vector<Ref<BlueCube>> m_BlueCube;
  std::vector<Ref<Respawner>> spanwer;
  // --- runtime
  Ref<RaceCar> spawnObject;
  int saveIndex = 0;
  int initCubeCount = 0;
  Ref<Transform> checkPoint;

 private:
  bool ValidSection(int index) const { return index >= 0 && index < int(spanwer.size()); }
  std::vector<bool> earnedBefore_;  // cubes collected in earlier finished runs
  ScopedConnection savePointConn_;
};

}  // namespace vexo
