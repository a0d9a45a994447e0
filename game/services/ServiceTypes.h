#pragma once

namespace vexo {

// Registers the services' component types (BackendManager, ADManager, ADTrigger).
void RegisterServiceTypes();

}  // namespace vexo
