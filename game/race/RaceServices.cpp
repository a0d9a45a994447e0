#include "game/race/RaceServices.h"

#include <stdexcept>

namespace vexo {

namespace {
RaceServices::Set& installed() {
  static RaceServices::Set set;
  return set;
}

template <typename T>
T& Require(T* service, const char* name) {
  if (!service) throw std::logic_error(std::string("race service '") + name + "' is not installed");
  return *service;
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

RaceDialogs& RaceServices::Dialogs() { return Require(installed().dialogs, "dialogs"); }
RaceTexts& RaceServices::Texts() { return Require(installed().texts, "texts"); }
RacePause& RaceServices::Pause() { return Require(installed().pause, "pause"); }
RaceEffects& RaceServices::Effects() { return Require(installed().effects, "effects"); }

}  // namespace vexo
