/*
 * Moves a tinted, translucent copy of a car model along a recorded run's poses, at whatever time
 * its clock function returns. Spawn builds the copy and hands it the poses and the clock; from
 * then on Update settles whether it shows, and LateUpdate places it and passes that choice to its
 * renderers. The choice is shared by all ghosts.
 */
#include "game/stage/RunGhost.h"

#include <algorithm>

#include "engine/assets/Prefab.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/core/Utility.h"

namespace vexo {

namespace {
constexpr const char* kGhostKey = "GhostVisible";
bool shownWithoutSave = true;  // the choice when no save is open (tests, --validate-assets)
}  // namespace

bool RunGhost::Enabled() {
  return PlayerPrefs::IsOpen() ? PlayerPrefs::GetInt(kGhostKey, 1) != 0 : shownWithoutSave;
}

void RunGhost::SetEnabled(bool enabled) {
  // Written whether or not a save is open, so the last choice still holds once the prefs are
  // closed.
  shownWithoutSave = enabled;
  if (PlayerPrefs::IsOpen()) PlayerPrefs::SetInt(kGhostKey, enabled ? 1 : 0);
}

RunGhost* RunGhost::Spawn(const Prefab& model, const RunRecording& best, std::function<float()> clock) {
  if (best.poses.empty()) return nullptr;
  GameObject* object = Instantiate(model);
  object->SetName("PersonalBestGhost");
  // A lighter, see-through copy: the player reads it as "the best run", not as a rival car.
  for (MeshRenderer* renderer : object->GetComponentsInChildren<MeshRenderer>(true)) {
    for (Material* m : renderer->materials()) {
      Color c = m->color();
      // Keeps 35% of the model's colour and adds 65% of a light blue (0.55, 0.85, 1): black turns
      // into about (0.36, 0.55, 0.65).
      c = Color(c.r * 0.35f + 0.65f * 0.55f, c.g * 0.35f + 0.65f * 0.85f, c.b * 0.35f + 0.65f, kAlpha);
      m->SetColor(c);
      Utility::SetupMaterialWithBlendMode(m, Utility::BlendMode::Transparent);
    }
  }
  RunGhost* ghost = object->AddComponent<RunGhost>();
  for (MeshRenderer* renderer : object->GetComponentsInChildren<MeshRenderer>(true)) ghost->renderers_.emplace_back(renderer);
  ghost->poses_ = best.poses;
  ghost->clock_ = std::move(clock);
  ghost->shown_ = Enabled();
  object->SetActive(true);
  // Places the ghost and applies the show choice at once, instead of leaving it at the model's own
  // position until the next frame.
  ghost->LateUpdate();
  return ghost;
}

RunPose RunGhost::PoseAt(const std::vector<RunPose>& poses, float seconds) {
  if (poses.empty()) return {};
  // Needs poses sorted by time. Finds the first pose strictly later than `seconds`, so with poses
  // at 1.0 and 1.5 and a time of 1.2, k is 0.4.
  auto later = std::upper_bound(poses.begin(), poses.end(), seconds, [](float t, const RunPose& p) { return t < p.time; });
  if (later == poses.begin()) return poses.front();
  if (later == poses.end()) return poses.back();
  const RunPose& a = *(later - 1);
  const RunPose& b = *later;
  const float span = b.time - a.time;
  const float k = span > 0 ? (seconds - a.time) / span : 1.0f;
  RunPose p;
  p.x = a.x + (b.x - a.x) * k;
  p.y = a.y + (b.y - a.y) * k;
  p.z = a.z + (b.z - a.z) * k;
  // From 350 to 10 degrees the raw difference is -340, which becomes 20, so halfway gives 360 and
  // not 180.
  float turn = b.yaw - a.yaw;  // the short way round
  while (turn > 180) turn -= 360;
  while (turn < -180) turn += 360;
  p.yaw = a.yaw + turn * k;
  p.time = seconds;
  return p;
}

void RunGhost::Update() {
  // G shows and hides ghosts, and the choice is kept.
  if (Input::GetKeyDown(KeyCode::G)) SetEnabled(!shown_);
  // The pause screen's switch may have changed it too.
  shown_ = Enabled();
}

void RunGhost::LateUpdate() {
  const RunPose p = PoseAt(poses_, clock_ ? clock_() : 0.0f);
  transform()->SetPosition(Vector3(p.x, p.y, p.z));
  transform()->SetRotation(Quat::Euler(0, p.yaw, 0));
  for (Ref<MeshRenderer>& renderer : renderers_) {
    // Only the renderers are switched; the object stays active, so Update keeps running and can
    // see the key that brings the ghost back.
    if (renderer && renderer->enabled() != shown_) renderer->SetEnabled(shown_);
  }
}

}  // namespace vexo
