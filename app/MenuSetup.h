#pragma once
#include "game/ui/menu/MenuServices.h"

namespace vexo {

// The front end's pages' real services: the scene loader, the sound service,
// the backend client and the advert manager.
MenuServices RealMenuServices();

}  // namespace vexo
