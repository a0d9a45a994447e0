/*
 * Guards the race effect service so callers may pass an empty clip pointer.
 */
#include "game/ui/stage/UISound.h"

#include "game/race/RaceServices.h"

namespace vexo {

void SafetyPlayEffect(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  RaceServices::Effects().PlayEffect(clip, 1.0f);
}

}  // namespace vexo
