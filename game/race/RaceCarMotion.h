#pragma once
// The player's car as course elements and skills act on it: the component on
// the car's physics sphere, so a trigger or contact finds it with
// `other.gameObject()->GetComponent<RaceCarMotion>()`.
#include <limits>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/race/SurfaceType.h"

namespace vexo {

class RaceCarMotion : public Behaviour {
 public:
  // Throttle and steering, each in [-1, 1]; the driving page writes them every frame.
  virtual void setMotor(float value) = 0;
  virtual void setSteering(float value) = 0;
  // Scales the top speed for `duration` seconds; `addend` is a velocity added
  // on top while the boost lasts (a booster floor's push and jump).
  virtual void OnBooster(float duration, float speedMultiply) = 0;
  virtual void OnBooster(float duration, float speedMultiply, const Vector3& addend) = 0;
  virtual void StopBooster() = 0;
  // Obstacles and bomb ground leave the car alone for `duration` seconds.
  virtual void OnInvisible(float duration) = 0;
  virtual void StopInvisible() = 0;
  virtual bool IsInvisible() const = 0;
  // Stops the body at once (after a teleport).
  virtual void clearVelocity() = 0;
  // Back to a fresh car at rest: no steering, boost, invisibility or obstacle contacts.
  virtual void ResetController() = 0;
  // Blows the car up (once; a car that has exploded or is outside a running race stays whole).
  virtual void Bomb() = 0;
  // The ground of the last physics step.
  virtual SurfaceType getSurfaceType() const = 0;
  virtual bool isGrounded() const = 0;
  // What a driver knows of the car: its speed over the ground (units/s) and
  // the highest speed at which it can hold a bend of `radius` metres, turning
  // at full lock with its tyres' grip. A car that does not say turns any bend.
  virtual float getGroundVelocity() const { return 0; }
  virtual float CornerSpeed(float radius) const;
};

inline float RaceCarMotion::CornerSpeed(float) const { return std::numeric_limits<float>::infinity(); }

}  // namespace vexo
