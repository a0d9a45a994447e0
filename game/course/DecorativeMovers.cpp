#include "game/course/DecorativeMovers.h"

#include "engine/time/Time.h"

namespace vexo {

void SimpleRotate::Update() {
  const Vector3 e = transform()->eulerAngles();
  transform()->SetEulerAngles({e.x, e.y + speed * Time::deltaTime(), e.z});
}

void SimpleRotation::Update() {
  // Built on the world yaw, as authored scenery under an unturned parent expects.
  const float yaw = transform()->eulerAngles().y + rotationSpeed * Time::deltaTime();
  transform()->SetLocalRotation(Quat::Euler(0, yaw, 0));
}

void SimpleCloud::Update() {
  if (!center) return;
  transform()->SetRotation(Quat::LookRotation(center->forward(), Vec3::up));
}

}  // namespace vexo
