#include "game/course/PlatformRotate.h"

#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace vexo {

void PlatformRotate::Reflect(FieldTable<PlatformRotate>& t) {
  t.Base<SwitchTarget>()
      .Field("rotationSpeed", &PlatformRotate::rotationSpeed)
      .Field("useFov", &PlatformRotate::useFov)
      .Field("fov", &PlatformRotate::fov)
      .Field("fovForward", &PlatformRotate::fovForward);
}

void PlatformRotate::Reverse() {
  reverseSpeed = !reverseSpeed;
  rotationSpeed = -rotationSpeed;
}

bool PlatformRotate::TurningAway(float turn) const {
  const Vector3 middle = Vec3::ProjectOnPlane(fovForward, Vec3::up);
  const Vector3 forward = Vec3::ProjectOnPlane(transform()->forward(), Vec3::up);
  // Positive when the middle of the sweep lies clockwise of the current heading.
  const float towardMiddle = Vec3::SignedAngle(forward, middle, Vec3::up);
  return turn * towardMiddle < 0;
}

void PlatformRotate::Update() {
  if (!mSwitch) return;
  const float step = Time::deltaTime();
  // Reversing whenever the heading is past the edge would flip every frame
  // for a table that starts (or is pushed) outside the sweep and leave it
  // stuck there; it reverses only while it is turning further out.
  if (useFov && Vec3::Angle(fovForward, transform()->forward()) > fov * 0.5f && TurningAway(rotationSpeed * step)) {
    Reverse();
  }
  const float turn = rotationSpeed * step;
  if (turn == 0) return;
  const Quaternion before = transform()->rotation();
  const float yaw = transform()->localEulerAngles().y + turn;
  riders_.Gather(*this);
  transform()->SetLocalRotation(Quat::Euler(0, yaw, 0));
  riders_.Turn(transform()->position(), transform()->rotation() * Quat::Inverse(before));
}

void PlatformRotate::OnReset() {
  SwitchTarget::OnReset();
  if (useFov && reverseSpeed) Reverse();
}

}  // namespace vexo
