// What the driver sees and hears of the car: contact report, visuals,
// speedometer, engine sound and the blend-mode helper.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Material.h"
#include "engine/ui/UIModule.h"
#include "game/car/EngineAudio.h"
#include "game/car/NiboCarVisuals.h"
#include "game/car/SpeedPanel.h"
#include "game/core/Utility.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

// Puts a car with its visuals on a floor. Tests hang effects or renderers on the model, change the
// car's motion, and step the world so that the controller and then the visuals can react before
// anything is checked.
class FeedbackTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    floor = MakeFloor();
    car = MakeCar();
    visuals = car.root->AddComponent<NiboCarVisuals>();
    visuals->carController.Reset(car.controller);
    visuals->vehicleContainer.Reset(car.model->transform());
  }
  // Play-on-awake is off, so an effect found playing later was started by the car's visuals and
  // not by its own creation.
  ParticleSystem* Effect(const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(car.model->transform());
    auto* p = go->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    return p;
  }
  GameObject* floor = nullptr;
  TestCar car;
  NiboCarVisuals* visuals = nullptr;
};

// Two phases: a head-on hit that must be reported with force and place, then a slide along the
// same wall that must count as continuing contact.
TEST_F(FeedbackTest, WallHitAndScrapingAreReportedFromContacts) {
  ParticleSystem* hit = Effect("SideHit");
  ParticleSystem* scrape = Effect("Scrape");
  visuals->particlesSideCollision.Reset(hit);
  visuals->particlesSideFriction.Reset(scrape);
  MakeGround("Wall", {0, 3, 10.5f}, {40, 6, 1});  // its face at z = 10
  Step();
  car.controller->setMotor(1);
  car.body->SetVelocity({0, 0, 25});
  bool sawHit = false, sawScrape = false;
  float force = 0;
  Vector3 where{0};
  // Stops at the first step that reports a hit above 10 and reads force and position in that same
  // step, before a later contact can change them.
  for (int i = 0; i < 40 && !sawHit; ++i) {
    Step();
    if (car.controller->hasHitSide(10)) {
      sawHit = true;
      force = car.controller->getSideHitForce();
      where = car.controller->getSideHitPosition();
    }
  }
  // Fatal, because without a hit the force and position below would still hold their initial
  // zeros.
  ASSERT_TRUE(sawHit);
  EXPECT_GT(force, 10);
  EXPECT_NEAR(where.z, 10, 0.2f);
  EXPECT_TRUE(hit->isPlaying());
  // Keep pushing while steering along the wall: an ongoing side contact.
  for (int i = 0; i < 10; ++i) {
    // Set again before each step, since the contact changes the velocity: 15 along the wall and 5
    // into it keep the car pressed against it.
    car.body->SetVelocity({15, 0, 5});
    Step();
    // One step with side contact is enough; the contact need not last through all ten.
    sawScrape |= car.controller->isHittingSide();
  }
  EXPECT_TRUE(sawScrape);
  EXPECT_TRUE(scrape->isPlaying());
}

// Drops the car from a height of 30 and takes the first landing reported above the threshold of
// 20. If none comes within 120 steps, landed stays 0 and the lower bound fails.
TEST_F(FeedbackTest, LandingReportsTheDownwardSpeed) {
  ParticleSystem* landing = Effect("Landing");
  visuals->particlesLanding.Reset(landing);
  Step();
  car.sphere->transform()->SetPosition({0, 30, 0});
  Step();
  float landed = 0;
  for (int i = 0; i < 120 && landed == 0; ++i) {
    Step();
    if (car.controller->hasHitGround(20)) landed = car.controller->getGroundHitForce();
  }
  EXPECT_GE(landed, 20);
  EXPECT_LE(landed, 50.0f + 1e-3f);  // gravity adds nothing beyond maxGravity
  EXPECT_TRUE(landing->isPlaying());
}

// Checks the whole round trip on one material: see-through while the effect lasts, then back to
// opaque once its time is over.
TEST_F(FeedbackTest, InvisibilityTurnsTheModelSeeThroughAndBack) {
  GameObject* body = GameObject::Create("Body");
  body->transform()->SetParent(car.model->transform());
  auto* renderer = body->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(std::make_shared<Material>());
  Step();
  car.controller->OnInvisible(0.1f);
  Step();
  // Taken once and kept, so the later checks show that this very material was restored.
  Material* m = renderer->material();
  EXPECT_TRUE(visuals->invisibleMode);
  EXPECT_FLOAT_EQ(m->color().a, 0.3f);
  EXPECT_EQ(m->renderQueue(), 3000);
  EXPECT_TRUE(m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
  // Six steps outlast the 0.1 s of invisibility.
  Step(6);
  EXPECT_FALSE(visuals->invisibleMode);
  EXPECT_FLOAT_EQ(m->color().a, 1);
  // Reads the raw queue, where -1 is the value that opaque mode leaves, as in the blend-mode test
  // at the end.
  EXPECT_EQ(m->rawRenderQueue(), -1);
  EXPECT_FALSE(m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
}

TEST_F(FeedbackTest, DriftBoostAndAirPitch) {
  ParticleSystem* drift = Effect("Drift");
  ParticleSystem* boost = Effect("Boost");
  visuals->particlesDrifting.Reset(drift);
  visuals->particlesBoost.Reset(boost);
  Step();
  // The car faces along z, so this velocity is purely sideways, with no forward part to hide the
  // slip.
  car.body->SetVelocity({-15, 0, 0});  // sliding to its left at 15
  Step();
  EXPECT_TRUE(visuals->IsDrifting());
  EXPECT_TRUE(drift->isPlaying());
  car.controller->OnBooster(1, 2);
  Step();
  EXPECT_TRUE(boost->isPlaying());
  car.controller->StopBooster();
  // The first argument is the same as before; only the second drops from 2 to 1, and with that
  // value the effect must stay off. StopBooster ends the first boost beforehand, so it can't keep
  // the effect going.
  car.controller->OnBooster(1, 1);
  Step();
  EXPECT_FALSE(boost->isPlaying());
  // In the air the nose rises towards 45 degrees at rate 1 per second.
  car.sphere->transform()->SetPosition({0, 200, 0});
  Step();
  const float first = visuals->pitchModifier;
  // One step of 0.02 s at rate 1 covers 0.02 of the 45 degrees, which is 0.9.
  EXPECT_NEAR(first, 45 * 0.02f, 0.05f);
  // A car in the air must not count as drifting, even after the sideways slide above.
  EXPECT_FALSE(visuals->IsDrifting());
}

TEST_F(FeedbackTest, WheelsSpinWithSpeedAndSteerSmoothly) {
  GameObject* front = GameObject::Create("FrontWheel");
  front->transform()->SetParent(car.model->transform());
  visuals->wheelsFront.emplace_back(front->transform());
  Step();
  car.controller->setSteering(1);
  // Called directly, not through Step, so exactly one update with a known time is measured. Full
  // steering aims at 45 degrees and one call covers a fifth of the way: 45 * 0.2 = 9, which the
  // front wheel must show as its y angle.
  visuals->RotateWheel(0.02f);
  EXPECT_NEAR(visuals->wheelRotation, 45 * 0.2f, 1e-4f);
  EXPECT_NEAR(front->transform()->localEulerAngles().y, 9, 1e-3f);
}

// The negative case tells truncation from rounding down: -3.7 gives -3, where floor would give -4.
TEST(SpeedPanelFormat, TruncatesTowardsZero) {
  EXPECT_EQ(SpeedPanel::Format(12.9f), "12<size=20>km/h</size>");
  EXPECT_EQ(SpeedPanel::Format(-3.7f), "-3<size=20>km/h</size>");
  EXPECT_EQ(SpeedPanel::Format(0.4f), "0<size=20>km/h</size>");
}

TEST_F(FeedbackTest, SpeedPanelShowsTheForwardSpeedEveryFrame) {
  RegisterUITypes();
  GameObject* go = GameObject::Create("Speed");
  go->SetTransformType<RectTransform>();
  auto* text = go->AddComponent<Text>();
  auto* panel = go->AddComponent<SpeedPanel>();
  panel->speedTMP.Reset(text);
  panel->Initalize(car.controller);
  car.body->SetVelocity({0, 0, 12.95f});
  Step();
  // Compared with the controller's own speed after the step, not with a fixed 12, because the step
  // may change the velocity that was set.
  EXPECT_EQ(text->GetText(), SpeedPanel::Format(car.controller->forwardVelocity));
  const std::string shown = text->GetText();
  panel->StopPanel();
  // A clearly different speed, so a panel that still updated would show another text.
  car.body->SetVelocity({0, 0, 30});
  Step(2);
  EXPECT_EQ(text->GetText(), shown);
}

// Adds engine sound to the feedback car. All five sources share one clip, which is enough because
// the tests look at volume, pitch and play state, never at the sound itself. The surface pointer
// is kept so that tests can change or remove what the car stands on.
class EngineAudioTest : public FeedbackTest {
 protected:
  void SetUp() override {
    FeedbackTest::SetUp();
    RegisterAudioTypes();
    InstallAudio(world, true);
    surface = AddSurface(floor, SurfaceType::Base);
    const std::vector<float> samples(8000, 0.1f);
    auto clip = AudioClip::FromFloat("hum", samples, 1, 8000, true);
    GameObject* go = GameObject::Create("Engine");
    go->transform()->SetParent(car.root->transform());
    auto source = [&](const char* name) {
      GameObject* s = GameObject::Create(name);
      s->transform()->SetParent(go->transform());
      auto* src = s->AddComponent<AudioSource>();
      src->clip = clip;
      src->loop = true;
      src->Play();
      return src;
    };
    audio = go->AddComponent<EngineAudio>();
    audio->idleSound.Reset(source("idle"));
    audio->runningSoundSnow.Reset(source("snow"));
    audio->runningSoundIce.Reset(source("ice"));
    audio->drift.Reset(source("drift"));
    audio->explosion.Reset(source("blast"));
    // The helper starts every source, so the blast is stopped again; otherwise the explosion test
    // would find it playing without a bomb.
    audio->explosion->Stop();
    Step();
  }
  EngineAudio* audio = nullptr;
  NiboCarSurface* surface = nullptr;
};

// Starts from the standstill mix, then drives, then changes the ground. On the Base surface the
// snow source carries the running note.
TEST_F(EngineAudioTest, VolumesFollowTheSpeedAndTheSurface) {
  Step();
  EXPECT_FLOAT_EQ(audio->idleSound->volume, 0.6f);
  EXPECT_FLOAT_EQ(audio->runningSoundSnow->volume, 0.1f);
  EXPECT_GE(audio->runningSoundSnow->pitch, 0.3f);
  EXPECT_LE(audio->runningSoundSnow->pitch, 0.37f);
  EXPECT_FLOAT_EQ(audio->runningSoundIce->volume, 0);

  car.controller->setMotor(1);
  car.body->SetVelocity({0, 0, 10});  // a quarter of the top speed, still speeding up
  Step();
  EXPECT_FLOAT_EQ(audio->idleSound->volume, 0);
  EXPECT_GT(audio->runningSoundSnow->volume, 0.1f);

  // Only the surface type changes, while motor and speed setup stay, so one step must move the
  // running note from snow to ice.
  surface->parameters.surfaceType = SurfaceType::Ice;
  Step();
  EXPECT_GT(audio->runningSoundIce->volume, 0.1f);
  EXPECT_FLOAT_EQ(audio->runningSoundSnow->volume, 0);
}

// Ground without a surface component keeps the last mix; a car that starts
// there must start from the standstill mix, not the sources' authored volume.
TEST_F(EngineAudioTest, CarStartingOnGroundWithoutASurfaceHearsTheStandstillMix) {
  // Removed at once, so no later step can find a surface under the car.
  DestroyImmediate(surface);
  GameObject* go = GameObject::Create("Engine2");
  go->transform()->SetParent(car.root->transform());
  // The existing component has already run on a surface during SetUp, so a new one is needed to
  // see the mix a car starts with.
  auto* fresh = go->AddComponent<EngineAudio>();
  for (auto [field, source] : {std::pair{&fresh->idleSound, audio->idleSound.get()},
                               {&fresh->runningSoundSnow, audio->runningSoundSnow.get()},
                               {&fresh->runningSoundIce, audio->runningSoundIce.get()},
                               {&fresh->drift, audio->drift.get()}}) {
    // Full volume stands for the authored value; a source that the new component leaves alone
    // would still read 1 below.
    source->volume = 1;
    field->Reset(source);
  }
  // Both components hold the same sources, so the old one must not go on writing volumes to them.
  audio->SetEnabled(false);
  Step(3);
  // Makes sure the car really has no surface; with one, the volumes below would prove nothing
  // about this case.
  ASSERT_FALSE(car.controller->hitSurface);
  EXPECT_FLOAT_EQ(fresh->idleSound->volume, 0.6f);
  EXPECT_FLOAT_EQ(fresh->runningSoundSnow->volume, 0.1f);
  EXPECT_FLOAT_EQ(fresh->runningSoundIce->volume, 0);
  EXPECT_FLOAT_EQ(fresh->drift->volume, 0);
}

TEST_F(EngineAudioTest, PauseAndResumeAllFiveSources) {
  // SetUp left the blast stopped, and it has to be running for its pause to be tested.
  audio->explosion->Play();
  audio->PauseAudio();
  for (auto* s : {audio->idleSound.get(), audio->runningSoundSnow.get(), audio->runningSoundIce.get(),
                  audio->drift.get(), audio->explosion.get()}) {
    EXPECT_TRUE(s->isPaused()) << s->gameObject()->name();
  }
  audio->UnPauseAudio();
  for (auto* s : {audio->idleSound.get(), audio->runningSoundSnow.get(), audio->runningSoundIce.get(),
                  audio->drift.get(), audio->explosion.get()}) {
    EXPECT_FALSE(s->isPaused()) << s->gameObject()->name();
    // Being unpaused is not enough: a source that had been stopped instead of paused would fail
    // here.
    EXPECT_TRUE(s->isPlaying()) << s->gameObject()->name();
  }
}

// The snow volume is the telling check, since ice is already silent on the Base surface. The idle
// volume is recorded beforehand because the explosion must leave it as it was.
TEST_F(EngineAudioTest, ExplosionSilencesTheRunningNoteAndPlaysTheBlast) {
  Step();
  const float idle = audio->idleSound->volume;
  car.controller->Bomb();
  Step();
  EXPECT_TRUE(audio->explosion->isPlaying());
  EXPECT_FLOAT_EQ(audio->runningSoundSnow->volume, 0);
  EXPECT_FLOAT_EQ(audio->runningSoundIce->volume, 0);
  EXPECT_FLOAT_EQ(audio->idleSound->volume, idle);
  EXPECT_FALSE(audio->driftPlaying);
}

// Uses a single material throughout, so each opaque value has to undo what Fade set.
TEST(UtilityBlendMode, FadeThenOpaqueRestoresTheOpaqueSetup) {
  Material m;
  Utility::SetupMaterialWithBlendMode(&m, Utility::BlendMode::Fade);
  EXPECT_EQ(m.GetInt("_ZWrite"), 0);
  EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
  EXPECT_EQ(m.rawRenderQueue(), 3000);
  EXPECT_EQ(m.GetInt("_SrcBlend"), 5);
  Utility::SetupMaterialWithBlendMode(&m, Utility::BlendMode::Opaque);
  EXPECT_EQ(m.GetInt("_ZWrite"), 1);
  EXPECT_FALSE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
  EXPECT_EQ(m.rawRenderQueue(), -1);
  EXPECT_EQ(m.GetTag("RenderType"), "");
  // The material is opaque by now, so mode 7 must leave the queue at -1.
  Utility::SetupMaterialWithBlendMode(&m, Utility::BlendMode(7));
  EXPECT_EQ(m.rawRenderQueue(), -1);
}

}  // namespace
}  // namespace vexo::test
