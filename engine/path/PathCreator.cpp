/*
 * Takes control points in an object's local space and builds a world-space BezierPath from them.
 * Awake does the conversion, and both Rebuild and SetControlPoints go through it. The path is a
 * snapshot, so a moved object needs a Rebuild. Enabling and disabling keep a shared list of the
 * paths in use.
 */
#include "engine/path/PathCreator.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/Transform.h"

namespace vexo {

namespace {
// Being local to the function, the list is created on first use, whatever the order of static
// initialisation.
std::vector<PathCreator*>& ActiveList() {
  static std::vector<PathCreator*> list;
  return list;
}
}  // namespace

void PathCreator::Reflect(FieldTable<PathCreator>& t) {
  // Checked as the scene loads, so a bad count names the file and the object.
  t.Property<std::vector<Vector3>>(
       "controlPoints", [](const PathCreator& p) { return p.controlPoints; },
       [](PathCreator& p, std::vector<Vector3> points) {
         // `closed` may come later in the file: only counts that fit neither shape are refused here.
         if (BezierPath::PointCountProblem(points.size(), false) && BezierPath::PointCountProblem(points.size(), true)) {
           throw FieldError(BezierPath::PointCountProblem(points.size(), p.closed));
         }
         p.controlPoints = std::move(points);
       })
      .Field("closed", &PathCreator::closed);
}

void PathCreator::Awake() {
  // Both fields are known by now: 4 points with `closed` set get past the check in Reflect but are
  // refused here.
  if (const char* problem = BezierPath::PointCountProblem(controlPoints.size(), closed)) {
    throw std::invalid_argument("path '" + gameObject()->name() + "': " + problem);
  }
  std::vector<Vector3> world;
  world.reserve(controlPoints.size());
  for (const Vector3& p : controlPoints) world.push_back(transform()->TransformPoint(p));
  path_.SetPoints(std::move(world), closed);
}

void PathCreator::Rebuild() { Awake(); }

void PathCreator::SetControlPoints(std::vector<Vector3> localPoints, bool isClosed) {
  // Checked before the fields change, so a refused count keeps the old points and path.
  if (const char* problem = BezierPath::PointCountProblem(localPoints.size(), isClosed)) {
    throw std::invalid_argument(problem);
  }
  controlPoints = std::move(localPoints);
  closed = isClosed;
  Rebuild();
}

void PathCreator::OnEnable() { ActiveList().push_back(this); }

void PathCreator::OnDisable() { std::erase(ActiveList(), this); }

const std::vector<PathCreator*>& PathCreator::activePaths() { return ActiveList(); }

void RegisterPathTypes() { RegisterComponent<PathCreator>("PathCreator"); }

}  // namespace vexo
