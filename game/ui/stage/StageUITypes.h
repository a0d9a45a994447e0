#pragma once

namespace vexo {

// The stage screens' component types, for scenes and prefabs.
void RegisterStageUITypes();
// The driving page's pause key opens the pause screen.
void ConnectStageUI();

}  // namespace vexo
