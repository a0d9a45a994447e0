#pragma once
// Effect sounds of the stage screens, through the sound service when one is
// running; without it nothing plays.
#include <memory>

namespace vexo {

class AudioClip;

// Plays `clip` as a one-shot effect at pitch 1; an empty clip plays nothing.
void SafetyPlayEffect(const std::shared_ptr<const AudioClip>& clip);

}  // namespace vexo
