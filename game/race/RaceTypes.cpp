/*
 * Registers the reset components and the racing line by name; ResetObject is abstract and has no
 * entry.
 */
#include "game/race/RaceTypes.h"

#include "engine/scene/Reflect.h"
#include "game/race/RacingLine.h"
#include "game/race/ResetObject.h"

namespace vexo {

void RegisterRaceTypes() {
  RegisterComponent<ResetContainer>("ResetContainer");
  RegisterComponent<Respawner>("Respawner");
  RegisterComponent<ResetTransform>("ResetTransform");
  RegisterComponent<RacingLine>("RacingLine");
}

}  // namespace vexo
