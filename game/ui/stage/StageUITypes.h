#pragma once

namespace vexo {

class RacePause;

// The stage screens' component types, for scenes and prefabs.
void RegisterStageUITypes();
// The pause screen's OnPause as the race's pause service: the driving page's
// pause key opens the pause screen. The app installs it.
RacePause& PauseScreenRacePause();

}  // namespace vexo
