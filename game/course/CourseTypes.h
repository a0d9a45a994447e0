#pragma once

namespace vexo {

// Names the course elements and the sound components for scene files.
void RegisterCourseTypes();

// Routes the car's effect sounds (skills) through the sound service; without
// a SoundManager in the run they stay silent. Call once at start-up.
void ConnectCourseSound();

}  // namespace vexo
