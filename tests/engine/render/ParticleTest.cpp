// Particle emitters simulate in the update phase on scaled time, without a window.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

struct ParticleFixture : ::testing::Test {
  World world;
  void SetUp() override { RegisterRenderTypes(); }
  ParticleSystem* Make(bool playOnAwake) {
    // Suspended activation lets the fields be set before Awake decides on playOnAwake.
    world.SuspendActivation();
    GameObject* go = GameObject::Create("fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->startLifetime = {1, 1};
    ps->rateOverTime = 0;
    world.ResumeActivation();
    return ps;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.RunFrame(0.1);
  }
};

TEST_F(ParticleFixture, RateEmitsPerSecondAndParticlesDieAtTheirLifetime) {
  ParticleSystem* ps = Make(false);
  ps->rateOverTime = 10;
  ps->duration = 100;
  ps->startLifetime = {0.95f, 0.95f};
  world.ActivateTree(ps->gameObject());
  ps->Play();
  Run(5);  // 0.5 s
  EXPECT_EQ(ps->particleCount(), 5);
  Run(10);  // 1.5 s: the oldest half second has died
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());  // until the emitted ones are gone
  Run(11);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, BurstFiresOncePerLoopAndCyclesRepeat) {
  ParticleSystem* ps = Make(false);
  ps->looping = false;
  ps->duration = 1;
  ps->startLifetime = {10, 10};
  ps->bursts = {{0, 30, 1, 0}, {0.45f, 5, 2, 0.2f}};
  world.ActivateTree(ps->gameObject());
  ps->Play();
  Run(1);
  EXPECT_EQ(ps->particleCount(), 30);
  Run(4);  // 0.5 s: the second burst's first cycle
  EXPECT_EQ(ps->particleCount(), 35);
  Run(2);  // 0.7 s: its second cycle at 0.65
  EXPECT_EQ(ps->particleCount(), 40);
  Run(10);  // past the duration: not looping, nothing more
  EXPECT_EQ(ps->particleCount(), 40);
  EXPECT_FALSE(ps->isEmitting());
}

TEST_F(ParticleFixture, LoopingRepeatsBurstsAndTimeScaleZeroFreezes) {
  ParticleSystem* ps = Make(true);
  ps->looping = true;
  ps->duration = 0.5f;
  ps->startLifetime = {10, 10};
  ps->bursts = {{0, 4, 1, 0}};
  world.ActivateTree(ps->gameObject());
  EXPECT_TRUE(ps->isPlaying());
  Run(1);
  EXPECT_EQ(ps->particleCount(), 4);
  Run(5);  // one more loop started at 0.5 s
  EXPECT_EQ(ps->particleCount(), 8);
  world.time().timeScale = 0;
  const Vector3 before = ps->particles()[0].position;
  Run(10);
  EXPECT_EQ(ps->particleCount(), 8);
  EXPECT_EQ(ps->particles()[0].position, before);
}

TEST_F(ParticleFixture, EmitClearAndStopAndClear) {
  ParticleSystem* ps = Make(false);
  world.ActivateTree(ps->gameObject());
  ps->Emit(7);
  EXPECT_EQ(ps->particleCount(), 7);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->maxParticles = 3;
  ps->Emit(10);
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Play();
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, GravityAndWorldSpaceMoveParticles) {
  ParticleSystem* ps = Make(false);
  ps->simulationSpace = ParticleSimulationSpace::World;
  ps->shape = ParticleShape::Box;
  ps->shapeBoxSize = Vector3(0);
  ps->startSpeed = {0, 0};
  ps->gravityModifier = 1;
  ps->transform()->SetPosition({10, 5, 0});
  world.ActivateTree(ps->gameObject());
  ps->Emit(1);
  ps->transform()->SetPosition({0, 0, 0});  // world-space particles stay where they were born
  Run(1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.x, 10, 1e-4);
  EXPECT_LT(p.position.y, 5);
  EXPECT_NEAR(p.velocity.y, -0.981f, 1e-3);
}

}  // namespace
}  // namespace vexo
