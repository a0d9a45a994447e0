#pragma once
// Something that can be fired: a projectile template's flight component.
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace vexo::projectile {

class IProjectile {
 public:
  virtual ~IProjectile() = default;
  // `fired` is raised every time the projectile is fired.
  virtual EventToken AddFiredListener(std::function<void()> listener) = 0;
  virtual void RemoveFiredListener(EventToken token) = 0;
  virtual void FireAtPoint(const Vector3& startPoint, const Vector3& targetPoint) = 0;
  virtual void FireInDirection(const Vector3& startPoint, const Vector3& fireVector) = 0;
  virtual void FireAtVelocity(const Vector3& startPoint, const Vector3& fireVelocity) = 0;
};

}  // namespace vexo::projectile
