#pragma once
// The stage's follow camera: looks down on the car from a fixed direction
// and distance, and keeps a focus box around the car's bounds on the ground
// plane that is dragged along only when the car pushes against its edges,
// leading ahead of the car in the direction it is dragged.
#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/race/RaceCamera.h"
#include "game/race/RaceCar.h"

namespace vexo {

class NiboCarController;

class NiboCarCamera : public RaceCamera {
 public:
  struct FocusArea {
    Vector3 center{0};
    Vector3 velocity{0};
    Vector2 size{0};
    float left = 0, right = 0, top = 0, bottom = 0;
    void CenterOn(const Vector3& p);
  };

  static void Reflect(FieldTable<NiboCarCamera>& t);
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  void SetFollowCar(NiboCarController* car);
  // The stage's car: follows its controller.
  void SetFollowCar(RaceCar& car) override;
  void SetFollowing(bool enabled) { followObject = enabled; }
  void SetFollowObject(bool follow) override { SetFollowing(follow); }
  void FocusFollow() override;
  // A teleport of the car: for three physics steps the view snaps onto the
  // car's new place every frame (no frame of the place it left, no lead).
  void SkipFollowingForFrame();
  // A short shake, fading out over `seconds`, up to `metres` off the camera's place.
  // None while the collider view is shown (it would shake the wireframes off their bodies).
  void Shake(float seconds, float metres);
  Vector3 shakeOffset() const { return shakeOffset_; }
  // How fast the height eases towards the car's, per second: a jump or a
  // drop moves the view smoothly instead of jolting the whole world.
  static constexpr float kHeightFollowRate = 8;

  // --- authored
  float topDownDistance = 50;
  Vector3 topDownAngle{60, 0, 0};
  Vector3 topDownOffset{0};
  float topDownInterpolation = 1;
  float explosionShakeSeconds = 0.35f;
  float explosionShakeMetres = 0.45f;
  Vector2 focusAreaSize{0};
  Vector2 lookAheadDistance{0};

  // --- runtime
  FocusArea focusArea;
  Vector3 lookAheadDirection{0};
  Vector3 currentLookAhead{0};
  Vector3 targetLookAhead{0};
  bool lookAheadStopX = false;
  bool lookAheadStopZ = false;
  bool followObject = false;
  Ref<NiboCarController> whatToFollow;

 private:
  void Follow();
  Routine ResumeAfterThreeSteps();
  ScopedConnection explodeConn_;
  Vector3 shakeOffset_{0};
  float shakeLeft_ = 0, shakeTime_ = 0, shakeMetres_ = 0, shakeClock_ = 0;
  Vector3 BackAxis() const;
  EventToken skipToken_ = 0;
  RoutineId skipRoutine_ = 0;
  bool refocusing_ = false;
  float followHeight_ = 0;  // the car height the view is at
};

}  // namespace vexo
