/*
 * Registers the course's component types under fixed names, together with the path types, turret
 * animation events and projectile types that have registration functions of their own. It also
 * supplies the RaceEffects implementation that sends race sounds to the SoundManager, so code that
 * plays an effect through that interface needs no direct knowledge of the sound service.
 */
#include "game/course/CourseTypes.h"

#include "engine/path/PathCreator.h"
#include "engine/scene/Reflect.h"
#include "game/course/AttackAffector.h"
#include "game/course/BGMPlayer.h"
#include "game/course/BombOnHit.h"
#include "game/course/BoosterFloor.h"
#include "game/course/Damager.h"
#include "game/course/DecorativeMovers.h"
#include "game/course/Destructible.h"
#include "game/course/DestructibleObstacle.h"
#include "game/course/ExplosiveBodies.h"
#include "game/course/HealthBar3D.h"
#include "game/course/ForceRotateFloor.h"
#include "game/course/KeyFloor.h"
#include "game/course/ObjectActiveFloor.h"
#include "game/course/PlatformMovement.h"
#include "game/course/PathFollower.h"
#include "game/course/PhaseSwitch.h"
#include "game/course/PlatformRotate.h"
#include "game/course/SFXObject.h"
#include "game/course/SoundManager.h"
#include "game/course/SwitchObject.h"
#include "game/course/Targetable.h"
#include "game/course/Targetter.h"
#include "game/course/TeleportFloor.h"
#include "game/course/TurretParts.h"
#include "game/projectile/ProjectileTypes.h"
#include "game/race/RaceServices.h"

namespace vexo {

void RegisterCourseTypes() {
  RegisterPathTypes();  // paths are authored beside the elements that follow them
  // The string is separate from the C++ class name and does not follow when a class is renamed. A
  // new course component needs its own line here to be registered by this function.
  RegisterComponent<SoundManager>("SoundManager");
  RegisterComponent<BGMPlayer>("BGMPlayer");
  RegisterComponent<BGMStageMusic>("BGMStageMusic");
  RegisterComponent<SFXObject>("SFXObject");
  RegisterComponent<SwitchObject>("SwitchObject");
  RegisterComponent<BoosterFloor>("BoosterFloor");
  RegisterComponent<ForceRotateFloor>("ForceRotateFloor");
  RegisterComponent<KeyFloor>("KeyFloor");
  RegisterComponent<ObjectActiveFloor>("ObjectActiveFloor");
  RegisterComponent<TeleportFloor>("TeleportFloor");
  RegisterComponent<PlatformMovement>("PlatformMovement");
  RegisterComponent<PlatformRotate>("PlatformRotate");
  // SimpleRotate and SimpleRotation are two distinct types despite the close names, so each keeps
  // its own entry.
  RegisterComponent<SimpleRotate>("SimpleRotate");
  RegisterComponent<SimpleRotation>("SimpleRotation");
  RegisterComponent<SimpleCloud>("SimpleCloud");
  RegisterComponent<Targetable>("Targetable");
  RegisterComponent<Damager>("Damager");
  RegisterComponent<HealthBar3D>("HealthBar3D");
  RegisterComponent<HPCube>("HPCube");
  RegisterComponent<PhaseSwitch>("PhaseSwitch");
  RegisterComponent<Destructible>("Destructible");
  RegisterComponent<DestructiblePiece>("DestructiblePiece");
  RegisterComponent<DestructibleObstacle>("DestructibleObstacle");
  RegisterComponent<EnemyExplosiveBody>("EnemyExplosiveBody");
  RegisterComponent<SimpleExplosiveBody>("SimpleExplosiveBody");
  RegisterComponent<PathFollower>("PathFollower");
  RegisterComponent<Targetter>("Targetter");
  RegisterComponent<AnimationController>("AnimationController");
  RegisterComponent<EForwardLauncher>("EForwardLauncher");
  RegisterComponent<AttackAffector>("AttackAffector");
  RegisterComponent<BombOnHit>("BombOnHit");
  RegisterTurretAnimationEvents();
  projectile::RegisterProjectileTypes();
}

namespace {
// Holds no state of its own: clip and pitch pass straight through, and the sound kind is fixed to
// Effect.
class SoundManagerEffects final : public RaceEffects {
 public:
  void PlayEffect(const std::shared_ptr<const AudioClip>& clip, float pitch) override {
    // Checked for each effect, so this object can be handed out before a SoundManager wakes and
    // stays usable after one is destroyed; an effect requested while there is none is dropped
    // silently.
    if (SoundManager::instanceExists) SoundManager::instance->Play(clip, SoundManager::Sound::Effect, pitch);
  }
};
}  // namespace

RaceEffects& SoundManagerRaceEffects() {
  // Built on the first call and shared by later ones, so the returned reference stays valid until
  // static objects are torn down at exit and the caller must not delete it.
  static SoundManagerEffects effects;
  return effects;
}

}  // namespace vexo
