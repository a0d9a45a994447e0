#pragma once
// Raised by the advert service when a rewarded advert opens and closes: the
// driving page and the music go quiet while it plays.
#include "engine/core/Event.h"

namespace vexo::AdvertSignals {

Event<>& onAdOpening();
Event<>& onAdClosed();

}  // namespace vexo::AdvertSignals
