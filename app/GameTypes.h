#pragma once

namespace vexo {

// Registers the component, data-asset and animation-property types of every
// engine and game module: what scene and prefab files may name. The game's
// start-up and the tests that load the game's own assets call this one list.
void RegisterGameTypes();

}  // namespace vexo
