/*
 * Runs a stage's checkpoints, finish line and collectable cubes. A SavePoint the player touches
 * raises the static OnSavePoint event, and the enabled SavePointManager answers by stopping the
 * spawner of the section left behind and moving the car's spawn point. The finish line reports to
 * LevelManager instead. InitalizeCar has to supply the car before checkpoints can reach it, and
 * InitalizeBlueCube sets the count that GetEarnedCube subtracts from. RestartFromStart rewinds
 * spawners, save points and cubes without a reload.
 */
#include "game/stage/SavePointManager.h"

#include "engine/assets/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "game/core/Poolable.h"
#include "game/data/LevelState.h"
#include "game/stage/LevelManager.h"
#include "game/race/RaceBurst.h"
#include "game/race/RaceCar.h"
#include "game/stage/Timer.h"

namespace vexo {

namespace {
constexpr const char* kPlayerTag = "Player";

// Not yet removed from the simulation this step: a second overlap reported in
// the same step as the first must not act again.
bool Armed(const Ref<Collider>& line) { return !line || line->enabled(); }
}  // namespace

// ---------------------------------------------------------------------------

void BlueCube::Reflect(FieldTable<BlueCube>& t) {
  t.Field("destructibleCube", &BlueCube::destructibleCube).Field("openEffect", &BlueCube::openEffect);
}

void BlueCube::OnTriggerEnter(Collider& other) {
  // Only the car's own body collects: projectiles, flying debris and pooled
  // effects pass through whatever layer they were put on.
  if (other.CompareTag(kPlayerTag) && gameObject()->activeInHierarchy()) Collect();
}

// Switching the cube off is also the record that it was collected: GetBlueCubeState and
// GetEarnedCube read nothing but the active flag. Both effects are optional and are skipped when
// the pool returns none.
void BlueCube::Collect() {
  const Vector3 position = transform()->position();
  const Quaternion rotation = transform()->rotation();
  if (destructibleCube) {
    if (GameObject* piece = Poolable::TryGetPoolable(destructibleCube)) {
      auto* burst = piece->GetComponentInChildren<RaceBurst>(true);
      // A pooled piece may come back from earlier use, so it is reset first, then moved to the
      // cube's place, and only then set off.
      if (burst) burst->ResetPiece();
      piece->transform()->SetPositionAndRotation(position, rotation);
      if (burst) burst->Bomb();
    }
  }
  if (openEffect) {
    if (GameObject* effect = Poolable::TryGetPoolable(openEffect)) effect->transform()->SetPositionAndRotation(position, rotation);
  }
  gameObject()->SetActive(false);
}

// ---------------------------------------------------------------------------

void SavePoint::Reflect(FieldTable<SavePoint>& t) {
  t.Field("number", &SavePoint::number)
      .Field("flag", &SavePoint::flag)
      .Field("spawnPoint", &SavePoint::spawnPoint)
      .Field("closeWall", &SavePoint::closeWall)
      .Field("wallStartY", &SavePoint::wallStartY)
      .Field("wallEndY", &SavePoint::wallEndY)
      .Field("flagStartY", &SavePoint::flagStartY)
      .Field("flagEndY", &SavePoint::flagEndY);
}

void SavePoint::Awake() { checkLine = GetComponent<Collider>(); }

// Remembers where the wall and flags stand before CloseWall first moves them; Rearm puts them back
// from this list. The flags' rotation is levelled here and is not part of what is kept.
void SavePoint::Start() {
  for (auto& f : flag) {
    if (f) f->transform()->SetRotation(Quat::identity);
  }
  startPoses_.clear();
  auto keep = [this](const Ref<GameObject>& go) {
    if (go) startPoses_.push_back({go, go->transform()->localPosition(), go->activeSelf()});
  };
  keep(closeWall);
  for (auto& f : flag) keep(f);
}

void SavePoint::Rearm() {
  for (Pose& pose : startPoses_) {
    if (!pose.object) continue;
    // A rise can still be running when the stage restarts (up to 2.2 seconds), and would go on
    // moving the object after its position was put back.
    Tweens::Kill(pose.object->transform());
    pose.object->transform()->SetLocalPosition(pose.localPosition);
    pose.object->SetActive(pose.active);
  }
  if (checkLine) checkLine->SetEnabled(true);
}

void SavePoint::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag(kPlayerTag) || !Armed(checkLine)) return;
  SaveSpawnPoint();
}

// Disabling the check line makes the save point work once; it stays spent until Rearm enables it
// again.
void SavePoint::SaveSpawnPoint() {
  SavePointManager::OnSavePoint(spawnPoint.get(), number);
  Timer::OnDisplayLapTime();
  CloseWall();
  if (checkLine) checkLine->SetEnabled(false);
}

// Heights are offsets from the save point's own y, in world space: at y 10 with wallStartY -3 and
// wallEndY 0, the wall is put at 7 and rises to 10. Each object is placed before it is activated,
// so it does not appear at its old height.
void SavePoint::CloseWall() {
  const float baseY = transform()->position().y;
  auto rise = [baseY](GameObject* go, float fromY, float toY, float duration) {
    Transform* t = go->transform();
    Vector3 p = t->position();
    p.y = baseY + fromY;
    t->SetPosition(p);
    go->SetActive(true);
    Tweens::MoveY(t, baseY + toY, duration).SetEase(Ease::InOutQuad);
  };
  if (closeWall) rise(closeWall.get(), wallStartY, wallEndY, 2.2f);
  for (auto& f : flag) {
    if (f) rise(f.get(), flagStartY, flagEndY, 2.0f);
  }
}

// ---------------------------------------------------------------------------

void EndPoint::Awake() { checkLine = GetComponent<Collider>(); }

void EndPoint::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag(kPlayerTag) || !Armed(checkLine)) return;
  LevelManager* level = LevelManager::instance.get();
  // Crossing the line in any other state returns before the collider is disabled, so it does not
  // use up the finish.
  if (!level || level->gameState != GameState::Play) return;
  level->SetGameState(GameState::Win);
  if (checkLine) checkLine->SetEnabled(false);
}

// ---------------------------------------------------------------------------

Event<Transform*, int> SavePointManager::OnSavePoint;

void SavePointManager::Reflect(FieldTable<SavePointManager>& t) {
  t.Field("startingPoint", &SavePointManager::startingPoint)
      .Field("tempRestorePoint", &SavePointManager::tempRestorePoint)
      .Field("m_BlueCube", &SavePointManager::m_BlueCube)
      .Field("spanwer", &SavePointManager::spanwer);
}

void SavePointManager::Awake() { checkPoint = startingPoint; }

void SavePointManager::OnEnable() {
  // The event is static and outlives any one manager, so this connection must be dropped in
  // OnDisable; otherwise the captured `this` could be called after the manager is gone.
  savePointConn_ = OnSavePoint.Connect(this, [this](Transform* point, int index) { SetSavePoint(point, index); });
}

void SavePointManager::OnDisable() { savePointConn_.Disconnect(); }

void SavePointManager::InitalizeCar(RaceCar& car) {
  spawnObject = &car;
  checkPoint = startingPoint;
  car.SetSpawnPoint(startingPoint.get());
  if (tempRestorePoint) car.SetTempRestorePosition(tempRestorePoint->position());
  if (startingPoint) car.PlaceController(startingPoint->position(), startingPoint->rotation());
}

// Hides cubes collected in earlier sessions and counts the rest. A saved list shorter than
// m_BlueCube is fine: cubes past its end count as not yet earned. earnedBefore_ is kept so that
// RestartFromStart brings back only the cubes taken since.
void SavePointManager::InitalizeBlueCube(const StageSaveState& saveState) {
  initCubeCount = 0;
  earnedBefore_.assign(m_BlueCube.size(), false);
  for (size_t i = 0; i < m_BlueCube.size(); ++i) {
    const bool earned = i < saveState.earnedBlueCube.size() && saveState.earnedBlueCube[i];
    if (earned) {
      earnedBefore_[i] = true;
      if (m_BlueCube[i]) m_BlueCube[i]->gameObject()->SetActive(false);
    } else {
      initCubeCount += 1;
    }
  }
}

// One entry per slot of m_BlueCube, in the same order InitalizeBlueCube reads them, so reordering
// that list changes which cube a save refers to. Cubes from earlier sessions are included, and an
// empty slot reads as collected.
std::vector<bool> SavePointManager::GetBlueCubeState() const {
  std::vector<bool> state;
  state.reserve(m_BlueCube.size());
  for (auto& cube : m_BlueCube) state.push_back(!cube || !cube->gameObject()->activeSelf());
  return state;
}

// Counts only this session's cubes: with five cubes of which two were earned before, initCubeCount
// is 3, and once one more is taken two are active, which gives 1.
int SavePointManager::GetEarnedCube() const {
  int active = 0;
  for (auto& cube : m_BlueCube) active += (cube && cube->gameObject()->activeSelf()) ? 1 : 0;
  return initCubeCount - active;
}

void SavePointManager::SetSavePoint(Transform* savePoint, int index) {
  // Must come before saveIndex changes, since it stops the section the player is leaving;
  // afterwards the index would name the new one.
  if (ValidSection(saveIndex) && spanwer[size_t(saveIndex)]) spanwer[size_t(saveIndex)]->StopObjects();
  checkPoint = savePoint;
  if (spawnObject) spawnObject->SetSpawnPoint(savePoint);
  saveIndex = index;
}

// Respawns only the section of the last save point reached, while RestartFromStart respawns every
// section.
void SavePointManager::RespawnEnmies() {
  if (ValidSection(saveIndex) && spanwer[size_t(saveIndex)]) spanwer[size_t(saveIndex)]->Respawn();
}

void SavePointManager::RestartFromStart() {
  for (auto& section : spanwer) {
    if (section) section->Respawn();
  }
  if (Scene* scene = gameObject()->scene()) {
    for (GameObject* root : scene->GetRootGameObjects()) {
      // The manager holds no list of save points, so it walks the whole scene for them, inactive
      // ones included.
      for (SavePoint* point : root->GetComponentsInChildren<SavePoint>(true)) point->Rearm();
    }
  }
  for (size_t i = 0; i < m_BlueCube.size(); ++i) {
    const bool earned = i < earnedBefore_.size() && earnedBefore_[i];
    if (m_BlueCube[i] && !earned) m_BlueCube[i]->gameObject()->SetActive(true);
  }
  saveIndex = 0;
  checkPoint = startingPoint;
  // Only the spawn point goes back to the start; the car itself is not moved here.
  if (spawnObject) spawnObject->SetSpawnPoint(startingPoint.get());
}

}  // namespace vexo
