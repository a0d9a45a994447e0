#pragma once
// The personal best's ghost: a see-through copy of the car's model that drives
// the best run's track beside the player, by the race clock. It is only a
// picture (no collider, no physics): it follows the poses stored with the
// recording, so it costs no second simulation and never touches the player.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "game/recording/RunRecording.h"

namespace vexo {

class MeshRenderer;
class Prefab;

class RunGhost : public Behaviour {
 public:
  // The ghost of `best`, drawn with `model` (a car's menu model), placed by `clock`.
  static RunGhost* Spawn(const Prefab& model, const RunRecording& best, std::function<float()> clock);
  // Whether players see ghosts; remembered in the save.
  static bool Enabled();
  static void SetEnabled(bool enabled);

  void Update() override;
  void LateUpdate() override;
  bool Shown() const { return shown_; }

  // The pose at race time `seconds` (between the stored ones; the first before
  // the start, the last after the best's finish).
  static RunPose PoseAt(const std::vector<RunPose>& poses, float seconds);

  // How see-through the ghost is (0 invisible, 1 solid).
  static constexpr float kAlpha = 0.38f;

 private:
  std::vector<RunPose> poses_;
  std::vector<Ref<MeshRenderer>> renderers_;
  std::function<float()> clock_;
  bool shown_ = true;
};

}  // namespace vexo
