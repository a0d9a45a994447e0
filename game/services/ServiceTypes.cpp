/*
 * Ties each service component type to the name it is registered under, so the strings must stay
 * stable.
 */
#include "game/services/ServiceTypes.h"

#include "game/services/ADManager.h"
#include "game/services/ADTrigger.h"
#include "game/services/BackendManager.h"

namespace vexo {

void RegisterServiceTypes() {
  RegisterComponent<BackendManager>("BackendManager");
  RegisterComponent<ADManager>("ADManager");
  RegisterComponent<ADTrigger>("ADTrigger");
}

}  // namespace vexo
