#pragma once
// What the stage flow needs from the player's car and the components around
// it. The car, its camera, the driving controls, the music player and the
// result screens belong to other modules: each derives from the matching
// interface here (or carries a small adapter component that does), and the
// stage scene points the level manager's fields at them.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace vexo {

class Transform;
struct NiboCarDataSet;

// The player's car as the level manager and the checkpoints see it: a
// component on the root of the cloned car template (the car's explosion body).
class StageCar : public Behaviour {
 public:
  // Raised once per explosion.
  Event<> OnExplode;

  // First set-up after cloning (the car visuals' initalize).
  virtual void initalize() {}
  // The checkpoint the car returns to (position, and rotation as heading).
  virtual void SetSpawnPoint(Transform* spawnPoint) = 0;
  // Where the car waits, hidden, while the course is restored.
  virtual void SetTempRestorePosition(const Vector3& position) = 0;
  // Places the car's controller (the physics sphere).
  virtual void PlaceController(const Vector3& position, const Quaternion& rotation) = 0;
  // Gathers the parts and parks the car, hidden, at the holding position.
  virtual void restore() = 0;
  // Shows the car at the spawn point.
  virtual void TransportToRestorePosition() = 0;
  // The transform the camera follows (the controller's).
  virtual Transform* FollowTarget() = 0;
};

// The car's engine sound, found among the car's children.
class StageEngineAudio : public Behaviour {
 public:
  virtual void PauseAudio() = 0;
  virtual void UnPauseAudio() = 0;
};

// The follow camera.
class StageCamera : public Behaviour {
 public:
  virtual void SetFollowCar(StageCar& car) = 0;
  virtual void SetFollowObject(bool follow) = 0;
  // Jumps to the car at once.
  virtual void FocusFollow() = 0;
};

// The touch driving controls.
class StageControls : public Behaviour {
 public:
  // Hands over the car and its catalogue record (for the two skills).
  virtual void LazyLoad(StageCar& car, const NiboCarDataSet& carData) = 0;
  virtual void FinishRace() = 0;
  // The car exploded: the controls switch off and wait for a new start.
  virtual void Explosived() = 0;
  virtual void Respawned() = 0;
  virtual void CanvasEnabled(bool enabled) = 0;
};

// The stage music.
class StageMusic : public Behaviour {
 public:
  // `first`: the first start of the scene (false after a restart).
  virtual void FadeInBgm(bool first = true) = 0;
  virtual void FadeOutBgm() = 0;
  virtual void PauseBgm() = 0;
  virtual void PlayBgm() = 0;
  virtual void StopBgm() = 0;
};

class StageWinScreen : public Behaviour {
 public:
  virtual void DisplayScreen(const std::string& record, int crown, int crownReward, int cubeReward) = 0;
};

class StageGameOverScreen : public Behaviour {
 public:
  // Called right after the screen's object has been activated.
  virtual void DisplayScreen() = 0;
};

// A piece that bursts where a blue cube was collected (the cube's destructible).
class StageBurst : public Behaviour {
 public:
  // Back to whole, ready to burst again (pooled pieces are reused).
  virtual void ResetPiece() = 0;
  virtual void Bomb() = 0;
};

}  // namespace vexo
