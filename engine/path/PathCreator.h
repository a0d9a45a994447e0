#pragma once
// A Bezier path placed in a scene. Its control points are authored in the
// object's local space and the path is built in world space when the object
// wakes (and again on every edit through SetControlPoints). Active paths are
// listed for the debug view (F3), which draws them.
//
//   { "type": "PathCreator", "fields": { "closed": false,
//     "controlPoints": [[0,0,0], [0,0,6], [6,0,12], [12,0,12]] } }
#include <vector>

#include "engine/path/BezierPath.h"
#include "engine/scene/Reflect.h"

namespace vexo {

VEXO_ENUM(EndOfPathInstruction, {EndOfPathInstruction::Loop, "Loop"}, {EndOfPathInstruction::Reverse, "Reverse"},
          {EndOfPathInstruction::Stop, "Stop"})

class PathCreator : public Behaviour {
 public:
  static void Reflect(FieldTable<PathCreator>& t);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The world-space path (empty until the object has woken).
  const BezierPath& path() const { return path_; }
  BezierPath& path() { return path_; }

  // Replaces the local control points and rebuilds the path (raises its
  // pathUpdated). Throws std::invalid_argument for a count that makes no segments.
  void SetControlPoints(std::vector<Vector3> localPoints, bool isClosed);
  // Rebuilds the world path from the local points, e.g. after moving the object.
  void Rebuild();

  // Every path of an active object, in activation order.
  static const std::vector<PathCreator*>& activePaths();

  // --- authored (local space)
  std::vector<Vector3> controlPoints;
  bool closed = false;

 private:
  BezierPath path_;
};

void RegisterPathTypes();

}  // namespace vexo
