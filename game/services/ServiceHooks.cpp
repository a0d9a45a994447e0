/*
 * Forwards calls from the services to functions held in one shared Hooks object, checking before
 * each call that the needed one is set.
 */
#include "game/services/ServiceHooks.h"

#include "engine/core/Log.h"

namespace vexo::ServiceHooks {

// Built on first use, so it is ready even for code that runs during static initialisation.
Hooks& hooks() {
  static Hooks instance;
  return instance;
}

namespace {
void Missing(const char* name) { Log::Error(std::string("services: the '") + name + "' hook was not installed"); }
}  // namespace

void ShowNotice(const std::string& textKey) {
  Hooks& h = hooks();
  if (!h.notice) return Missing("notice");
  if (!h.dynamicText) return Missing("dynamicText");
  h.notice(h.dynamicText(textKey));
}

void EarnSpanner(int amount) {
  if (!hooks().earnSpanner) return Missing("earnSpanner");
  hooks().earnSpanner(amount);
}

void EarnGem(int amount, bool updateDisplay) {
  if (!hooks().earnGem) return Missing("earnGem");
  hooks().earnGem(amount, updateDisplay);
}

}  // namespace vexo::ServiceHooks
