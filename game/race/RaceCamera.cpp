/*
 * Holds the one skip event that all cameras share.
 */
#include "game/race/RaceCamera.h"

namespace vexo {

Event<>& RaceCamera::skipFollowing() {
  static Event<> e;
  return e;
}

}  // namespace vexo
