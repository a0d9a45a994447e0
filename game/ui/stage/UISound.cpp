#include "game/ui/stage/UISound.h"

#include "game/car/CarStage.h"

namespace vexo {

void SafetyPlayEffect(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  if (auto& play = CarStage::services().playEffect) play(clip, 1.0f);
}

}  // namespace vexo
