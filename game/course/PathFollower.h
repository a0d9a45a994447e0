#pragma once
// Moves its object along an authored Bezier path at `speed`, facing the way
// it travels. Editing the path snaps the travelled distance to the point of
// the new path nearest the object.
#include "engine/path/PathCreator.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class PathFollower : public Behaviour {
 public:
  static void Reflect(FieldTable<PathFollower>& t);

  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void SetFollwer(bool follow) { canFollwer = follow; }
  void SetDistanceTravelled(float distance) { distanceTravelled = distance; }

  // --- authored
  Ref<PathCreator> pathCreator;
  EndOfPathInstruction endOfPathInstruction = EndOfPathInstruction::Loop;
  float speed = 5;

  // --- runtime
  float distanceTravelled = 0;
  bool canFollwer = true;

 private:
  void OnPathChanged();
  EventToken changedToken_ = 0;
};

}  // namespace vexo
