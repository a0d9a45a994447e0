#pragma once

namespace vexo {

// The reset protocol's components (ResetContainer, Respawner, ResetTransform).
void RegisterRaceTypes();

}  // namespace vexo
