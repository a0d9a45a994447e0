/*
 * Adds to a travelled distance each frame and places the object at the pose the path gives for it.
 * The pose is absolute, so other movement of the object is overwritten while it follows.
 */
#include "game/course/PathFollower.h"

#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace vexo {

void PathFollower::Reflect(FieldTable<PathFollower>& t) {
  t.Field("pathCreator", &PathFollower::pathCreator)
      .Field("endOfPathInstruction", &PathFollower::endOfPathInstruction)
      .Field("speed", &PathFollower::speed);
}

void PathFollower::Start() {
  if (!pathCreator) return;
  changedToken_ = pathCreator->path().pathUpdated.Subscribe(this, [this] { OnPathChanged(); });
}

void PathFollower::OnDestroy() {
  if (pathCreator) pathCreator->path().pathUpdated.Unsubscribe(changedToken_);
}

void PathFollower::OnPathChanged() {
  // The old distance may mean a different place on the edited path, so it is measured again from
  // the object's position.
  if (pathCreator) distanceTravelled = pathCreator->path().GetClosestDistanceAlongPath(transform()->position());
}

void PathFollower::Update() {
  if (!pathCreator || !canFollwer) return;
  const BezierPath& path = pathCreator->path();
  // The distance may run past the path's length; endOfPathInstruction decides what pose that
  // gives.
  distanceTravelled += speed * Time::deltaTime();
  transform()->SetPositionAndRotation(path.GetPointAtDistance(distanceTravelled, endOfPathInstruction),
                                      path.GetRotationAtDistance(distanceTravelled, endOfPathInstruction));
}

}  // namespace vexo
