/*
 * Tests read these doubles in two ways: through the strings in `calls`, which show whether, how
 * often and in what order something was driven, and through public fields that keep the last
 * arguments received. The car component moves its Rigidbody's transform rather than its own, and
 * the reflected `controller` reference ties the two together. The catalogue builder registers both
 * component types by name, provides a JSON prefab that uses them, and links car "001" to that
 * prefab by path.
 */
#pragma once
// Stand-ins for the parts of a stage that other modules provide (the car,
// camera, controls, music, result screens). Each records its calls in one
// journal so a test reads the order in which the level manager drove them.
// The car is a plain physics sphere tagged "Player" on the real physics world.
#include <string>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/assets/SceneTemplate.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Reflect.h"
#include "game/data/NiboCarDataSet.h"
#include "game/data/NiboCarList.h"
#include "game/stage/LevelManager.h"
#include "game/race/RaceCar.h"

namespace vexo::testing_stage {

// Being inline, this is one vector for the whole program. Entries carry over from test to test
// until something clears it, as the stage fixture does in SetUp.
inline std::vector<std::string> calls;

// Matches whole strings: "music.fadeIn" does not find "music.fadeIn(first)".
inline bool Called(const std::string& what) {
  for (auto& c : calls) {
    if (c == what) return true;
  }
  return false;
}
inline int CountOf(const std::string& what) {
  int n = 0;
  for (auto& c : calls) n += c == what ? 1 : 0;
  return n;
}

class SphereTestCar : public RaceCar {
 public:
  // Lets the prefab JSON fill `controller` from its "ref" value; the placement methods dereference
  // it without a check.
  static void Reflect(FieldTable<SphereTestCar>& t) { t.Field("controller", &SphereTestCar::controller); }

  void initalize() override { calls.push_back("car.initalize"); }
  // Keeps the transform, not its position, so restore and transport read wherever the point is
  // when they run.
  void SetSpawnPoint(Transform* point) override { spawnPoint = point; }
  void SetTempRestorePosition(const Vector3& position) override { holding = position; }
  void PlaceController(const Vector3& position, const Quaternion& rotation) override {
    controller->transform()->SetPositionAndRotation(position, rotation);
    controller->SetVelocity(Vector3(0));
  }
  // First half of a respawn: parks the body at the holding position, already turned as the spawn
  // point is. It neither reactivates the body nor stops it; TransportToRestorePosition does both.
  void restore() override {
    calls.push_back("car.restore");
    controller->transform()->SetPositionAndRotation(holding, spawnPoint->rotation());
  }
  void TransportToRestorePosition() override {
    calls.push_back("car.transport");
    // Explode switched the body's object off, so it has to come back here. The rotation set by
    // restore is kept, as only the position changes below.
    controller->gameObject()->SetActive(true);
    controller->transform()->SetPosition(spawnPoint->position());
    controller->SetVelocity(Vector3(0));
  }
  Transform* FollowTarget() override { return controller->transform(); }

  // As the real car: it can blow up only while the race runs. `fell`: a
  // fall off the course rather than a blast.
  void Explode(bool fell = false) {
    // Outside Play nothing changes, so the body stays active and `fell_` keeps the cause of the
    // last explosion that counted.
    if (!LevelManager::instanceExists || LevelManager::instance->gameState != GameState::Play) return;
    // Set before OnExplode, so that a listener asking LastExplosionWasFall during that call gets
    // this explosion's cause.
    fell_ = fell;
    controller->gameObject()->SetActive(false);
    OnExplode();
  }
  bool LastExplosionWasFall() const override { return fell_; }
  bool fell_ = false;

  Ref<Rigidbody> controller;
  Ref<Transform> spawnPoint;
  Vector3 holding{0};
};

class RecordingEngineAudio : public RaceEngineAudio {
 public:
  void PauseAudio() override { calls.push_back("engine.pause"); }
  void UnPauseAudio() override { calls.push_back("engine.unpause"); }
};

class RecordingCamera : public RaceCamera {
 public:
  void SetFollowCar(RaceCar& car) override { followed = &car; }
  void SetFollowObject(bool follow) override { calls.push_back(follow ? "camera.follow" : "camera.unfollow"); }
  void FocusFollow() override { calls.push_back("camera.focus"); }
  Ref<RaceCar> followed;
};

class RecordingControls : public RaceControls {
 public:
  void LazyLoad(RaceCar& car, const NiboCarDataSet& carData) override {
    loadedCar = &car;
    carId = carData.id;
  }
  void FinishRace() override { calls.push_back("controls.finish"); }
  void Explosived() override { calls.push_back("controls.explosived"); }
  void Respawned() override { calls.push_back("controls.respawned"); }
  void CanvasEnabled(bool enabled) override {
    shown = enabled;
    calls.push_back(enabled ? "controls.show" : "controls.hide");
  }
  Ref<RaceCar> loadedCar;
  std::string carId;
  bool shown = true;
};

class RecordingMusic : public RaceMusic {
 public:
  // The flag becomes part of the logged name, so a first start and one after a restart can be told
  // apart.
  void FadeInBgm(bool first) override { calls.push_back(first ? "music.fadeIn(first)" : "music.fadeIn(again)"); }
  void FadeOutBgm() override { calls.push_back("music.fadeOut"); }
  void PauseBgm() override { calls.push_back("music.pause"); }
  void PlayBgm() override { calls.push_back("music.play"); }
  void StopBgm() override { calls.push_back("music.stop"); }
};

class RecordingWinScreen : public RaceWinScreen {
 public:
  void DisplayScreen(const std::string& r, int c, int crownR, int cubeR) override {
    calls.push_back("win.display");
    record = r;
    crown = c;
    crownReward = crownR;
    cubeReward = cubeR;
  }
  std::string record;
  // With -1 as the start value, a check for 0 or more fails if DisplayScreen was not called.
  int crown = -1, crownReward = -1, cubeReward = -1;
};

class RecordingGameOverScreen : public RaceGameOverScreen {
 public:
  void DisplayScreen() override { calls.push_back("gameOver.display"); }
  void ShowCause(bool fellOff, bool retryAtCheckpoint) override {
    fell = fellOff;
    fromCheckpoint = retryAtCheckpoint;
  }
  bool fell = false, fromCheckpoint = false;
};

// A template made from JSON, provided to the asset database as `path`.
inline std::shared_ptr<const Prefab> MakePrefab(const std::string& path, const std::string& json) {
  auto prefab = std::make_shared<const Prefab>(path, SceneTemplate::Parse(Json::parse(json), path));
  AssetDatabase::Provide<Prefab>(path, prefab);
  return prefab;
}

// A one-car catalogue whose car "001" is a SphereTestCar with a recording
// engine sound.
inline std::shared_ptr<const NiboCarList> SphereCarCatalogue() {
  RegisterComponent<SphereTestCar>("SphereTestCar");
  RegisterComponent<RecordingEngineAudio>("RecordingEngineAudio");
  // The ids tie the parts together: `controller` refers to 4, the Rigidbody on the child object 3.
  // With a radius of 0.5 the sphere's centre rests half a unit above the ground, which is why the
  // stage tests place the car at y = 0.5.
  MakePrefab("test/sphere_car", R"({
  "format": "vexo-scene/1",
  "objects": [
    { "id": 1, "name": "TestCar",
      "components": [ { "type": "SphereTestCar", "id": 2, "fields": { "controller": { "ref": 4 } } } ],
      "children": [
        { "id": 3, "name": "Controller", "tag": "Player", "layer": "Player",
          "components": [ { "type": "Rigidbody", "id": 4, "fields": { "mass": 1 } },
                          { "type": "SphereCollider", "id": 5, "fields": { "radius": 0.5 } } ] },
        { "id": 6, "name": "EngineSound", "components": [ { "type": "RecordingEngineAudio", "id": 7 } ] } ] } ]
})");
  NiboCarDataSet sphereCar;
  sphereCar.id = "001";
  // Must be the same path as the one given to MakePrefab above, since the link finds the prefab by
  // it.
  sphereCar.mCar = AssetLink<Prefab>("test/sphere_car");
  return std::make_shared<const NiboCarList>(std::vector<NiboCarDataSet>{sphereCar});
}

}  // namespace vexo::testing_stage
