// bench_course [--json FILE] [--seconds S]: the cost per frame of a busy
// stage's course elements: 40 moving platforms (30 shuttles, 10 turntables),
// 10 turrets firing at the car, 200 pooled effects a minute and 60 trigger
// floors, at 60 frames a second. The same stage without its course elements
// is run as the baseline; course_ms_per_frame is the difference.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "app/GameTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"
#include "game/core/PoolManager.h"
#include "game/core/Poolable.h"
#include "game/course/AttackAffector.h"
#include "game/course/BoosterFloor.h"
#include "game/course/PlatformMovement.h"
#include "game/course/PlatformRotate.h"
#include "game/race/RaceCarMotion.h"

using namespace vexo;

namespace {

// Sends out the stage's pooled effects at a steady rate.
class EffectSpawner : public Behaviour {
 public:
  // Collects frame time and sends one effect for each full interval in it, keeping the remainder
  // so that the rate holds at any frame length. With an interval of 0.3, a frame of 0.7 s sends
  // two and leaves 0.1 on the clock.
  void Update() override {
    clock += Time::deltaTime();
    while (clock >= interval) {
      clock -= interval;
      GameObject* spark = Poolable::TryGetPoolable(effect);
      spark->transform()->SetPosition({Random::Range(-30.f, 30.f), 1, Random::Range(-30.f, 30.f)});
    }
  }
  // Has to be set before the first Update. Build gives it the same template that it lists in the
  // pool manager's poolables.
  PoolTemplate effect;
  // Must stay above zero, or the loop in Update would never end.
  float interval = 0.3f;  // 200 a minute
  float clock = 0;
};

// Fills the world with the ground and the car and, if withCourse is set, with the course elements.
// Both variants share the first part, so subtracting their frame times leaves the cost of the
// elements.
void Build(World& world, bool withCourse) {
  // GameObject::Create and Instantiate below are not told which world to use, so this one has to
  // be made current first.
  world.MakeCurrent();
  InstallPhysics(world);
  InstallAudio(world, true);
  InstallTweens(world);
  GameObject* ground = GameObject::Create("Ground");
  // A box 1 high centred at -0.5 has its top at y = 0, the height the course is laid out on.
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
  GameObject* root = Instantiate(*Prefab::Load("prefabs/cars/test_car"));
  RaceCarMotion* car = root->GetComponent<NiboCarVisuals>()->carController.get();
  car->transform()->SetPosition({0, 1, 0});
  // Shells hit it all the time: it stays whole so that the turrets keep firing.
  car->OnInvisible(1e9f);
  // The baseline ends here: no pools, platforms, turrets, floors or effects.
  if (!withCourse) return;

  // The pools are set up before the turrets and the spawner that come after them, and hold the
  // shell, the spark and the debris.
  auto* pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
  pools->transform()->SetPosition({0, -60, 0});
  const PoolTemplate spark(Prefab::Load("prefabs/course/hit_spark"));
  pools->poolables = {PoolTemplate(Prefab::Load("prefabs/course/turret_shell")), spark,
                      PoolTemplate(Prefab::Load("prefabs/course/debris_cube"))};

  // A fixed seed puts the platforms and floors in the same places in every run, so that figures
  // from different runs can be compared.
  RandomSource rng(7);
  for (int i = 0; i < 30; ++i) {
    GameObject* p = Instantiate(*Prefab::Load("prefabs/course/moving_platform"));
    // The shuttles lie at z -90 to -20 and the turntables below at z 20 to 90, which leaves a
    // strip free round the car at the origin.
    p->transform()->SetPosition({rng.Range(-90.f, 90.f), 0.3f, rng.Range(-90.f, -20.f)});
  }
  for (int i = 0; i < 10; ++i) {
    GameObject* p = Instantiate(*Prefab::Load("prefabs/course/rotating_platform"));
    p->transform()->SetPosition({rng.Range(-90.f, 90.f), 0.3f, rng.Range(20.f, 90.f)});
  }
  // Ten turrets round the car, all in range of it.
  for (int i = 0; i < 10; ++i) {
    GameObject* t = Instantiate(*Prefab::Load("prefabs/course/turret"));
    // 0.628 is about a tenth of a full turn in radians, so ten steps go once round the circle of
    // radius 9: turret 5 stands at 3.14, near (-9, 0, 0).
    const float a = float(i) * 0.628f;
    t->transform()->SetPosition({std::cos(a) * 9, 0, std::sin(a) * 9});
  }
  for (int i = 0; i < 60; ++i) {
    GameObject* floor = GameObject::Create("Booster");
    floor->SetLayer(LayerMask::NameToLayer("Trigger"));
    // Odd floors are moved by 40 and even ones by -40, so 30 lie at z 25 to 55 and 30 at z -55 to
    // -25.
    floor->transform()->SetPosition({rng.Range(-90.f, 90.f), 0.5f, rng.Range(-15.f, 15.f) + (i % 2 ? 40.f : -40.f)});
    auto* box = floor->AddComponent<BoxCollider>();
    box->SetSize({4, 1, 4});
    box->SetIsTrigger(true);
    floor->AddComponent<BoosterFloor>()->startSwitchState = true;
  }
  auto* spawner = GameObject::Create("Effects")->AddComponent<EffectSpawner>();
  spawner->effect = spark;
}

// Milliseconds per frame over `frames` frames after a second of warm-up.
double Measure(bool withCourse, int frames, int* shotsOut) {
  // A world of its own for each call, gone on return, so nothing from the baseline is left in the
  // busy run.
  World world;
  Build(world, withCourse);
  // Game time per frame is fixed, whatever a frame costs in real time. The frames run back to back
  // with no wait, so the wall time is all work, and the 60 untimed ones make up the second of
  // warm-up.
  constexpr double dt = 1.0 / 60;
  for (int i = 0; i < 60; ++i) world.RunFrame(dt);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) world.RunFrame(dt);
  const auto t1 = std::chrono::steady_clock::now();
  // Counted after t1 so that the walk over all objects is not timed. It adds up the turrets'
  // mProjectiles lists as they stand at the end of the run.
  if (shotsOut) {
    *shotsOut = 0;
    for (const auto& go : world.objects()) {
      if (auto* turret = go->GetComponent<AttackAffector>()) *shotsOut += int(turret->mProjectiles.size());
    }
  }
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  float seconds = 60;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--json") && i + 1 < argc) jsonPath = argv[++i];
    // At least one second, so that Measure never divides by zero frames. Text that is not a number
    // reads as 0 and becomes 1 as well.
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::max(1.0f, float(std::atof(argv[++i])));
  }
  AssetDatabase::SetRoot(VEXO_ASSETS_DIR);
  RegisterGameTypes();
  LoadPhysicsSettings();

  // The default of 60 seconds gives 3600 frames, and both runs use the same count.
  const int frames = int(seconds * 60);
  const double baseline = Measure(false, frames, nullptr);
  int shots = 0;
  const double busy = Measure(true, frames, &shots);
  // When the course costs less than the noise between two runs, the difference can fall below
  // zero: 0.38 busy against 0.40 baseline is reported as 0.
  const double course = std::max(0.0, busy - baseline);
  std::printf("course_ms_per_frame %.4f  (stage %.4f ms, without its course %.4f ms; %d shots fired)\n", course, busy,
              baseline, shots);
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << "{\"course_ms_per_frame\": " << course << "}\n";
    // A file that could not be opened leaves the stream in a failed state, which makes the program
    // return 1. The figure has already been printed by then.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
      return 1;
    }
  }
  return 0;
}
