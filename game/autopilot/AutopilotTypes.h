#pragma once

namespace vexo {

// Registers the racing line with the scene loader.
void RegisterAutopilotTypes();

}  // namespace vexo
