// The Bezier path: distances along the curve, the three end rules, the
// closest distance to a point, edits, and paths authored in scene files.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/assets/SceneTemplate.h"
#include "engine/path/BezierPath.h"
#include "engine/path/PathCreator.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

constexpr float kTol = 1e-3f;

// A straight path along +z, 30 long, in three segments with evenly spaced handles.
BezierPath Straight() {
  std::vector<Vector3> points;
  for (int i = 0; i <= 9; ++i) points.push_back({0, 0, float(i) * 10.0f / 3.0f});
  return BezierPath(points);
}

// A quarter circle of radius 10 from (10, 0, 0) to (0, 0, 10) about the origin.
BezierPath QuarterCircle() {
  const float r = 10, k = 0.5522847f * r;
  return BezierPath({{r, 0, 0}, {r, 0, k}, {k, 0, r}, {0, 0, r}});
}

void ExpectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(BezierPath, DistancesAreLengthsAlongTheCurve) {
  BezierPath line = Straight();
  EXPECT_EQ(line.segmentCount(), 3);
  EXPECT_NEAR(line.length(), 30, kTol);
  ExpectNear(line.GetPointAtDistance(0), {0, 0, 0});
  ExpectNear(line.GetPointAtDistance(12.5f), {0, 0, 12.5f});
  ExpectNear(line.GetPointAtDistance(30, EndOfPathInstruction::Stop), {0, 0, 30});

  // Along a curve the parameter is not the distance: half the length is the 45 degree point.
  BezierPath arc = QuarterCircle();
  EXPECT_NEAR(arc.length(), Mathf::PI * 5, 0.01f);
  const float c = 10 * std::cos(Mathf::PI / 4);
  ExpectNear(arc.GetPointAtDistance(arc.length() / 2), {c, 0, c}, 0.02f);
  ExpectNear(arc.GetDirectionAtDistance(0), {0, 0, 1});
  ExpectNear(arc.GetDirectionAtDistance(arc.length(), EndOfPathInstruction::Stop), {-1, 0, 0});
  // Rotation faces the travel direction with world up as up.
  ExpectNear(arc.GetRotationAtDistance(arc.length(), EndOfPathInstruction::Stop) * Vec3::forward, {-1, 0, 0});
  ExpectNear(arc.GetRotationAtDistance(0) * Vec3::up, {0, 1, 0});
}

TEST(BezierPath, EndRulesDecideWhatLiesPastTheEnds) {
  BezierPath line = Straight();
  struct Case {
    EndOfPathInstruction end;
    float distance;
    float z;            // point on the line
    float directionZ;   // travel direction along z
  };
  const Case cases[] = {
      {EndOfPathInstruction::Loop, 35, 5, 1},     {EndOfPathInstruction::Loop, 65, 5, 1},
      {EndOfPathInstruction::Loop, -5, 25, 1},    {EndOfPathInstruction::Reverse, 35, 25, -1},
      {EndOfPathInstruction::Reverse, 65, 5, 1},  {EndOfPathInstruction::Reverse, 59, 1, -1},
      {EndOfPathInstruction::Stop, 35, 30, 1},    {EndOfPathInstruction::Stop, -5, 0, 1},
      {EndOfPathInstruction::Stop, 10, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.end)) + " at " + std::to_string(c.distance));
    ExpectNear(line.GetPointAtDistance(c.distance, c.end), {0, 0, c.z});
    ExpectNear(line.GetDirectionAtDistance(c.distance, c.end), {0, 0, c.directionZ});
    ExpectNear(line.GetRotationAtDistance(c.distance, c.end) * Vec3::forward, {0, 0, c.directionZ});
  }
}

TEST(BezierPath, AClosedPathRunsBackToItsFirstAnchor) {
  // A square-ish loop: four anchors, the handles on the straight lines between them.
  std::vector<Vector3> points;
  const Vector3 corners[] = {{0, 0, 0}, {0, 0, 9}, {9, 0, 9}, {9, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 a = corners[i], b = corners[(i + 1) % 4];
    points.insert(points.end(), {a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f)});
  }
  BezierPath loop(points, true);
  EXPECT_EQ(loop.segmentCount(), 4);
  EXPECT_NEAR(loop.length(), 36, kTol);
  ExpectNear(loop.GetPointAtDistance(31.5f), {4.5f, 0, 0});
  ExpectNear(loop.GetPointAtDistance(36 + 4.5f), {0, 0, 4.5f});
}

TEST(BezierPath, ClosestDistanceIsWhereThePointFacesThePath) {
  BezierPath line = Straight();
  EXPECT_NEAR(line.GetClosestDistanceAlongPath({3, 1, 17.25f}), 17.25f, kTol);
  EXPECT_NEAR(line.GetClosestDistanceAlongPath({0, 0, -8}), 0, kTol);
  EXPECT_NEAR(line.GetClosestDistanceAlongPath({0, 0, 99}), 30, kTol);

  BezierPath arc = QuarterCircle();
  // Points out on the 45 degree ray face the middle; one beside the start faces the start.
  EXPECT_NEAR(arc.GetClosestDistanceAlongPath({12, 0, 12}), arc.length() / 2, 0.05f);
  EXPECT_NEAR(arc.GetClosestDistanceAlongPath({20, 5, 20}), arc.length() / 2, 0.05f);
  EXPECT_NEAR(arc.GetClosestDistanceAlongPath({14, 0, -3}), 0, kTol);
}

TEST(BezierPath, EditsRebuildTheTableAndNotify) {
  BezierPath line = Straight();
  int notified = 0;
  line.pathUpdated.Subscribe([&] { ++notified; });
  line.SetPoint(9, {0, 0, 40});  // the last anchor moves out: one segment grows
  EXPECT_EQ(notified, 1);
  EXPECT_GT(line.length(), 30);
  ExpectNear(line.GetPointAtDistance(line.length(), EndOfPathInstruction::Stop), {0, 0, 40});
  line.Translate({5, 0, 0});
  EXPECT_EQ(notified, 2);
  ExpectNear(line.GetPointAtDistance(0), {5, 0, 0});
  line.SetPoints({{1, 2, 3}}, false);
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(line.length(), 0);
  ExpectNear(line.GetPointAtDistance(7), {1, 2, 3});
  ExpectNear(line.GetDirectionAtDistance(7), {0, 0, 1});

  EXPECT_THROW(line.SetPoints({{0, 0, 0}, {0, 0, 1}}, false), std::invalid_argument);
  EXPECT_THROW(line.SetPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, true), std::invalid_argument);
  EXPECT_THROW(line.SetPoint(5, {}), std::out_of_range);
  EXPECT_EQ(notified, 3) << "a refused edit changes nothing";
  ExpectNear(line.GetPointAtDistance(0), {1, 2, 3});
}

TEST(PathCreator, ControlPointsAreAuthoredInTheObjectsSpace) {
  World world;
  RegisterSceneTypes();
  RegisterAssetsTypes();
  RegisterPathTypes();
  Json doc = Json::parse(R"({ "format": "vexo-scene/1", "objects": [
    { "id": 1, "name": "Route", "transform": { "position": [100, 0, 0], "euler": [0, 90, 0] },
      "components": [ { "type": "PathCreator", "fields": {
        "controlPoints": [[0,0,0], [0,0,1], [0,0,2], [0,0,3]] } } ] } ] })");
  BuildResult built = BuildTemplate(world, *SceneTemplate::Parse(doc, "route.json"));
  auto* creator = built.roots.at(0)->GetComponent<PathCreator>();
  ASSERT_TRUE(creator);
  // Yaw 90 turns the local +z into world +x.
  ExpectNear(creator->path().GetPointAtDistance(3, EndOfPathInstruction::Stop), {103, 0, 0});
  ASSERT_EQ(PathCreator::activePaths().size(), 1u);
  built.roots[0]->SetActive(false);
  EXPECT_TRUE(PathCreator::activePaths().empty());

  doc["objects"][0]["components"][0]["fields"]["controlPoints"] = Json::parse("[[0,0,0], [0,0,1]]");
  try {
    BuildTemplate(world, *SceneTemplate::Parse(doc, "route.json"));
    FAIL() << "two points make no segment";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("route.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("controlPoints"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vexo
