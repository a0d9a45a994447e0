#pragma once

namespace vexo {

class RaceEffects;

// Names the course elements and the sound components for scene files.
void RegisterCourseTypes();

// The sound service's effect channel as the race's effect sound (the car's
// skills); silent while the run has no SoundManager. The app installs it.
RaceEffects& SoundManagerRaceEffects();

}  // namespace vexo
