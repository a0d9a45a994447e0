/*
 * Fires a projectile by placing it at the start point, turning it along the shot and notifying
 * listeners. The three public ways to fire differ in how they get the vector and share Fire for
 * the rest; Update leaves the projectile alone until then.
 */
#include "game/projectile/LinearProjectile.h"

#include <cmath>

#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/projectile/Ballistics.h"

namespace vexo::projectile {

void LinearProjectile::Reflect(FieldTable<LinearProjectile>& t) {
  t.Field("acceleration", &LinearProjectile::acceleration).Field("startSpeed", &LinearProjectile::startSpeed);
}

EventToken LinearProjectile::AddFiredListener(std::function<void()> listener) {
  return fired.Subscribe(std::move(listener));
}

void LinearProjectile::RemoveFiredListener(EventToken token) { fired.Unsubscribe(token); }

void LinearProjectile::FireAtVelocity(const Vector3& startPoint, const Vector3& fireVelocity) {
  transform()->SetPosition(startPoint);
  // Overwrites the authored speed, so later calls to FireAtPoint or FireInDirection use this one.
  startSpeed = Vec3::Magnitude(fireVelocity);
  Fire(fireVelocity);
}

void LinearProjectile::FireAtPoint(const Vector3& startPoint, const Vector3& targetPoint) {
  transform()->SetPosition(startPoint);
  Fire(Ballistics::CalculateLinearFireVector(startPoint, targetPoint, startSpeed));
}

void LinearProjectile::FireInDirection(const Vector3& startPoint, const Vector3& fireVector) {
  transform()->SetPosition(startPoint);
  // Keeps the vector from becoming zero, which would leave Fire no direction to face. FireAtPoint
  // gets the same minimum from Ballistics, but without storing it.
  if (std::fabs(startSpeed) < Mathf::Epsilon) startSpeed = 0.001f;
  Fire(Vec3::Normalized(fireVector) * startSpeed);
}

void LinearProjectile::Fire(const Vector3& firingVector) {
  isFired = true;
  transform()->SetRotation(Quat::LookRotation(firingVector, Vec3::up));
  // Raised last, so listeners find the position, rotation and isFired already set.
  fired.Invoke();
}

void LinearProjectile::Update() {
  if (!isFired || std::fabs(acceleration) < Mathf::Epsilon) return;
  transform()->SetPosition(transform()->position() + transform()->forward() * acceleration * Time::deltaTime());
}

}  // namespace vexo::projectile
