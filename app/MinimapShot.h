#pragma once
// `vexo --scene NAME --minimap FILE`: the stage seen from straight above, its
// road (every solid collider on the Ground layer) framed and turned so the
// longest stretch runs across the picture, the start on the left. The menus'
// canvases are hidden and the fog is lifted; the runner writes the last frame
// to FILE. `make minimaps` runs it for every stage of the catalogue.
#include "engine/app/Runner.h"

namespace vexo {

// Adds the overhead camera to the first scene once it has loaded.
void UseMinimapShot(Runner& runner);

}  // namespace vexo
