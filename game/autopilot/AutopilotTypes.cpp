/*
 * Ties the scene name "RacingLine" to its component type.
 */
#include "game/autopilot/AutopilotTypes.h"

#include "game/autopilot/RacingLine.h"

namespace vexo {

void RegisterAutopilotTypes() { RegisterComponent<RacingLine>("RacingLine"); }

}  // namespace vexo
