/*
 * Each event is a function-local static, built on first use.
 */
#include "game/race/AdvertSignals.h"

namespace vexo::AdvertSignals {

Event<>& onAdOpening() {
  static Event<> e;
  return e;
}

Event<>& onAdClosed() {
  static Event<> e;
  return e;
}

}  // namespace vexo::AdvertSignals
