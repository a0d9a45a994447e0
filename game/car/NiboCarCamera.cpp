/*
 * Holds the view at a fixed angle and distance from a car, once per frame in LateUpdate.
 * SetFollowCar seeds the focus box and the eased height, then Follow drags the box with the car's
 * bounds, turns that drag into a lead and writes the camera's place from box, lead and height.
 * LateUpdate wraps Follow with the shake, which is kept apart as an offset so that it never feeds
 * back into following. A skip event makes Follow snap through FocusFollow instead, until a routine
 * has seen three physics steps.
 */
#include "game/car/NiboCarCamera.h"

#include <cmath>

#include "engine/debugdraw/ColliderDebugDraw.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/car/NiboCarController.h"

namespace vexo {

void NiboCarCamera::Reflect(FieldTable<NiboCarCamera>& t) {
  using C = NiboCarCamera;
  t.Field("topDownDistance", &C::topDownDistance)
      .Field("topDownAngle", &C::topDownAngle)
      .Field("topDownOffset", &C::topDownOffset)
      .Field("topDownInterpolation", &C::topDownInterpolation)
      .Field("focusAreaSize", &C::focusAreaSize)
      .Field("lookAheadDistance", &C::lookAheadDistance);
}

// Needs `size` set first; its y is the extent along world z. Size (4, 6) at x 10, z 20 gives left
// 8, right 12, bottom 17, top 23.
void NiboCarCamera::FocusArea::CenterOn(const Vector3& p) {
  left = p.x - size.x / 2;
  right = p.x + size.x / 2;
  top = p.z + size.y / 2;
  bottom = p.z - size.y / 2;
  center = p;
  velocity = Vec3::zero;
}

void NiboCarCamera::OnEnable() { skipToken_ = skipFollowing().Subscribe(this, [this] { SkipFollowingForFrame(); }); }
void NiboCarCamera::OnDisable() { skipFollowing().Unsubscribe(skipToken_); }

// With the default 60 degree pitch this is about (0, 0.87, -0.5), so a distance of 50 puts the
// view some 43 up and 25 back.
Vector3 NiboCarCamera::BackAxis() const { return Quat::Euler(topDownAngle) * Vec3::back; }

void NiboCarCamera::SetFollowCar(NiboCarController* car) {
  whatToFollow.Reset(car);
  if (!car) return;
  const Vector3 p = car->transform()->position();
  focusArea.size = focusAreaSize;
  focusArea.CenterOn(p);
  followHeight_ = p.y;
  transform()->SetPositionAndRotation(p + BackAxis() * topDownDistance, Quat::Euler(topDownAngle));
  followObject = true;
}

void NiboCarCamera::SetFollowCar(RaceCar& car) {
  SetFollowCar(car.gameObject()->GetComponentInChildren<NiboCarController>(true));
  explodeConn_ = ScopedConnection(car.OnExplode, car.OnExplode.Subscribe(this, [this] {
    Shake(explosionShakeSeconds, explosionShakeMetres);
  }));
}

// A new shake replaces a running one. Refusing zero seconds also keeps the fade's division by
// shakeTime_ valid.
void NiboCarCamera::Shake(float seconds, float metres) {
  if (seconds <= 0 || metres <= 0) return;
  shakeTime_ = shakeLeft_ = seconds;
  shakeMetres_ = metres;
  shakeClock_ = 0;
}

void NiboCarCamera::FocusFollow() {
  lookAheadStopX = lookAheadStopZ = true;
  currentLookAhead = targetLookAhead = lookAheadDirection = Vec3::zero;
  NiboCarController* car = whatToFollow.get();
  if (!car) return;
  const Vector3 p = car->transform()->position();
  focusArea.CenterOn(p);
  followHeight_ = p.y;
  transform()->SetPositionAndRotation(p + BackAxis() * topDownDistance + topDownOffset, Quat::Euler(topDownAngle));
}

// Follow may return without writing the transform, so an offset left in place would pile up frame
// after frame.
void NiboCarCamera::LateUpdate() {
  // The shake rides on the followed place: last frame's offset comes off first.
  if (shakeOffset_ != Vec3::zero) transform()->SetPosition(transform()->position() - shakeOffset_);
  shakeOffset_ = Vec3::zero;
  Follow();
  if (shakeLeft_ <= 0) return;
  const float dt = Time::deltaTime();
  shakeLeft_ -= dt;
  shakeClock_ += dt;
  const ColliderDebugDraw* colliders = gameObject()->world()->GetSystem<ColliderDebugDraw>();
  if (shakeLeft_ <= 0 || (colliders && colliders->visible())) return;
  // Incommensurate sines rather than random numbers: the same run shakes the same way.
  const float a = shakeMetres_ * (shakeLeft_ / shakeTime_);
  const float t = shakeClock_ * 60.0f;
  // Halfway through the default shake `a` is 0.45 * 0.5 = 0.225, which limits x and z to 0.225 and
  // y to 0.135.
  shakeOffset_ = Vector3(std::sin(t * 1.7f), std::sin(t * 2.3f + 1.0f) * 0.6f, std::sin(t * 1.9f + 2.0f)) * a;
  transform()->SetPosition(transform()->position() + shakeOffset_);
}

void NiboCarCamera::Follow() {
  if (!followObject) return;
  NiboCarController* car = whatToFollow.get();
  if (!car) return;
  // Returning here keeps a teleport's jump from being taken for a drag of the box, which would
  // start a lead.
  if (refocusing_) {
    FocusFollow();
    return;
  }

  const Bounds b = car->getBounds();
  // Both edges of an axis move by the same overshoot, so the size holds: left 8 with the car's
  // minimum at 7.5 shifts both by -0.5.
  float shiftX = 0, shiftZ = 0;
  if (b.min().x < focusArea.left) {
    shiftX = b.min().x - focusArea.left;
  } else if (b.max().x > focusArea.right) {
    shiftX = b.max().x - focusArea.right;
  }
  focusArea.left += shiftX;
  focusArea.right += shiftX;
  if (b.min().z < focusArea.bottom) {
    shiftZ = b.min().z - focusArea.bottom;
  } else if (b.max().z > focusArea.top) {
    shiftZ = b.max().z - focusArea.top;
  }
  focusArea.top += shiftZ;
  focusArea.bottom += shiftZ;
  focusArea.center = Vector3((focusArea.left + focusArea.right) / 2, b.center.y, (focusArea.top + focusArea.bottom) / 2);
  // This is the distance moved this frame, not a rate; only its sign is used below.
  focusArea.velocity = Vector3(shiftX, 0, shiftZ);

  const Rigidbody* rb = car->getBody();
  const Vector3 bodyVelocity = rb ? rb->velocity() : Vec3::zero;
  // One axis of the look-ahead: lead while the car keeps moving the way the
  // box is dragged; once it stops doing so, cut the lead short, once.
  auto axis = [](float boxMove, float carMove, float& direction, float distance, bool& stop, float current,
                 float& target) {
    if (boxMove == 0) return;
    direction = Mathf::Sign(boxMove);
    if (carMove != 0 && Mathf::Sign(carMove) == direction) {
      stop = false;
      target = direction * distance;
    } else if (!stop) {
      stop = true;
      // With distance 4, direction 1 and a current lead of 2, the target becomes 2 + (4 - 2) *
      // 0.25 = 2.5.
      target = current + (direction * distance - current) * 0.25f;
    }
  };
  axis(focusArea.velocity.x, bodyVelocity.x, lookAheadDirection.x, lookAheadDistance.x, lookAheadStopX,
       currentLookAhead.x, targetLookAhead.x);
  // The 2D distance and the direction both keep the z axis in their y.
  axis(focusArea.velocity.z, bodyVelocity.z, lookAheadDirection.y, lookAheadDistance.y, lookAheadStopZ,
       currentLookAhead.z, targetLookAhead.z);
  currentLookAhead += (targetLookAhead - currentLookAhead) * Mathf::Clamp01(topDownInterpolation * Time::deltaTime());

  const Vector3 back = BackAxis();
  const Vector3 carPosition = car->transform()->position();
  // Clamping stops a long frame from overshooting: from 0.125 s up, the height lands on the car's.
  followHeight_ += (carPosition.y - followHeight_) * Mathf::Clamp01(kHeightFollowRate * Time::deltaTime());
  transform()->SetPositionAndRotation(
      Vector3(focusArea.center.x + currentLookAhead.x + back.x * topDownDistance,
              followHeight_ + back.y * topDownDistance,
              focusArea.center.z + currentLookAhead.z + back.z * topDownDistance),
      Quat::Euler(topDownAngle));
}

void NiboCarCamera::SkipFollowingForFrame() {
  refocusing_ = true;
  // A second teleport restarts the count; the older routine would otherwise end the snapping too
  // early.
  if (skipRoutine_) StopRoutine(skipRoutine_);
  skipRoutine_ = StartRoutine(ResumeAfterThreeSteps());
}

Routine NiboCarCamera::ResumeAfterThreeSteps() {
  for (int i = 0; i < 3; ++i) co_await WaitForFixedUpdate();
  refocusing_ = false;
  skipRoutine_ = 0;
}

}  // namespace vexo
