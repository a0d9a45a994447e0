/*
 * Keeps one process-wide set of borrowed service pointers. Install overwrites the whole set, so a
 * null member in the new set also clears the service installed before it. The accessors read the
 * set afresh on each call and pass the pointer through RequiredService, while Missing looks only
 * at the set it is given.
 */
#include "game/race/RaceServices.h"

#include "game/core/RequiredService.h"

namespace vexo {

namespace {
RaceServices::Set& installed() {
  static RaceServices::Set set;
  return set;
}
}  // namespace

std::vector<std::string> RaceServices::Missing(const Set& set) {
  std::vector<std::string> names;
  if (!set.dialogs) names.emplace_back("dialogs");
  if (!set.texts) names.emplace_back("texts");
  if (!set.pause) names.emplace_back("pause");
  if (!set.effects) names.emplace_back("effects");
  return names;
}

void RaceServices::Install(const Set& set) { installed() = set; }
const RaceServices::Set& RaceServices::Installed() { return installed(); }

RaceDialogs& RaceServices::Dialogs() { return RequiredService(installed().dialogs, "dialogs"); }
RaceTexts& RaceServices::Texts() { return RequiredService(installed().texts, "texts"); }
RacePause& RaceServices::Pause() { return RequiredService(installed().pause, "pause"); }
RaceEffects& RaceServices::Effects() { return RequiredService(installed().effects, "effects"); }

}  // namespace vexo
