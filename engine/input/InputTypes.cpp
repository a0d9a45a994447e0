/*
 * Clears the flag that DeriveTouches reads at each poll.
 */
#include "engine/input/InputTypes.h"

#include "engine/input/Input.h"

namespace vexo {
void RegisterInputTypes() { Input::SetSimulateMouseWithTouches(false); }
}  // namespace vexo
