// Where emitters put their particles and how the particles change over their life.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

// Emits particles from a ParticleSystem under known settings and inspects them one by one. Make
// returns an emitter that neither plays on awake nor emits by rate, so the particles come from
// explicit Emit calls and their number is known. Tests set the fields first, then call
// ActivateTree and then Emit. One test checks start values for each shape, and the other steps the
// world to follow a single particle through its curves.
struct ParticleShapeFixture : ::testing::Test {
  World world;
  void SetUp() override { RegisterRenderTypes(); }
  ParticleSystem* Make() {
    world.SuspendActivation();
    GameObject* go = GameObject::Create("fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    world.ResumeActivation();
    return ps;
  }
};

TEST_F(ParticleShapeFixture, ShapesPlaceAndAimParticlesAndStartValuesStayInTheirRanges) {
  constexpr float eps = 1e-4f;
  struct Case {
    ParticleShape shape;
    // Checks one particle's start position and direction (unit vector).
    bool (*fits)(Vector3 pos, Vector3 dir);
    // True for particles that show the shape is filled, not only its centre.
    bool (*spread)(Vector3 pos, Vector3 dir);
  };
  // The limits follow from the settings in the loop: radius 2, a 30 degree cone around +z, and a
  // box of 2 by 4 by 6, whose half sizes are 1, 2 and 3. For the sphere, a zero cross product with
  // a dot product that is not negative means the particle flies straight out from the centre.
  const Case cases[] = {
      {ParticleShape::Point, [](Vector3 p, Vector3) { return glm::length(p) < eps; },
       [](Vector3, Vector3 d) { return d.z < -0.5f; }},  // every way, backwards too
      {ParticleShape::Sphere,
       [](Vector3 p, Vector3 d) { return glm::length(p) <= 2 + eps && glm::length(glm::cross(p, d)) < 1e-3f && glm::dot(p, d) >= 0; },
       [](Vector3 p, Vector3) { return glm::length(p) > 1.6f; }},
      {ParticleShape::Cone,
       [](Vector3 p, Vector3 d) {
         return std::abs(p.z) < eps && glm::length(Vector2(p.x, p.y)) <= 2 + eps && Vec3::Angle(d, {0, 0, 1}) <= 30.01f;
       },
       [](Vector3, Vector3 d) { return Vec3::Angle(d, {0, 0, 1}) > 20; }},
      {ParticleShape::Box,
       [](Vector3 p, Vector3 d) {
         return std::abs(p.x) <= 1 + eps && std::abs(p.y) <= 2 + eps && std::abs(p.z) <= 3 + eps && glm::length(d - Vector3(0, 0, 1)) < eps;
       },
       [](Vector3 p, Vector3) { return std::abs(p.z) > 2.4f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.shape));
    ParticleSystem* ps = Make();
    ps->shape = c.shape;
    ps->shapeRadius = 2;
    ps->shapeAngle = 30;
    ps->shapeBoxSize = {2, 4, 6};
    ps->startSpeed = {3, 5};
    ps->startSize = {0.5f, 1.5f};
    ps->startLifetime = {1, 2};
    ps->startColorMin = {1, 0, 0, 1};
    ps->startColorMax = {0, 0, 1, 1};
    world.ActivateTree(ps->gameObject());
    ps->Emit(400);
    // Emit stops at maxParticles, so this also needs a default limit of at least 400.
    ASSERT_EQ(ps->particleCount(), 400);
    int spread = 0;
    for (const Particle& p : ps->particles()) {
      const float speed = glm::length(p.velocity);
      ASSERT_GE(speed, 3 - eps);
      ASSERT_LE(speed, 5 + eps);
      // The speed check above ends the test before a zero speed could be divided by.
      const Vector3 dir = p.velocity / speed;
      ASSERT_TRUE(c.fits(p.position, dir)) << p.position.x << "," << p.position.y << "," << p.position.z;
      spread += c.spread(p.position, dir);
      EXPECT_TRUE(p.startSize >= 0.5f && p.startSize <= 1.5f);
      EXPECT_TRUE(p.startLifetime >= 1 && p.startLifetime <= 2);
      // One blend factor must serve the whole colour: at t red is 1 - t and blue is t, which sum
      // to 1. Channels picked separately would not.
      EXPECT_NEAR(p.startColor.r + p.startColor.b, 1, 1e-4f) << "between the two start colours";
      EXPECT_EQ(p.startColor.g, 0);
    }
    EXPECT_GT(spread, 10) << "the whole shape is used";
    DestroyImmediate(ps->gameObject());
  }
}

TEST_F(ParticleShapeFixture, ColourAndSizeFollowTheirCurvesOverLife) {
  ParticleSystem* ps = Make();
  // A lifetime of one second makes the age in seconds equal to the position on the curves.
  ps->startLifetime = {1, 1};
  ps->startSize = {2, 2};
  ps->startSpeed = {0, 0};
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime.colorKeys = {{Color::white(), 0}, {Color::black(), 1}};
  ps->colorOverLifetime.alphaKeys = {{1, 0}, {0, 1}};
  ps->sizeOverLifetimeEnabled = true;
  ps->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0.25f);
  world.ActivateTree(ps->gameObject());
  ps->Play();
  ps->Emit(1);
  // Frames add up across steps, so the checks fall at 0.2, 0.5 and 0.9 s, before the particle dies
  // at 1 s. Grey and alpha are 1 - t, and size is 2 * (1 - 0.75 t), so 0.5 s gives 0.5 and 1.25.
  struct Step {
    int frames;  // of 0.1 s
    float grey, alpha, size;
  } steps[] = {{2, 0.8f, 0.8f, 2 * 0.85f}, {3, 0.5f, 0.5f, 2 * 0.625f}, {4, 0.1f, 0.1f, 2 * 0.325f}};
  for (const Step& s : steps) {
    for (int i = 0; i < s.frames; ++i) world.RunFrame(0.1);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles().front();
    EXPECT_NEAR(p.color.r, s.grey, 1e-3f);
    EXPECT_NEAR(p.color.a, s.alpha, 1e-3f);
    EXPECT_NEAR(p.size, s.size, 1e-3f);
    EXPECT_EQ(p.startSize, 2) << "the start value is kept";
  }
}

}  // namespace
}  // namespace vexo
