#pragma once

namespace vexo {

// Names the stage flow's components for scene files.
void RegisterStageTypes();

}  // namespace vexo
