/*
 * Holds the current stage host, the service hooks and the advert events as program-wide state.
 */
#include "game/car/CarStage.h"

namespace vexo::CarStage {

namespace {
Ref<Component> gOwner;
CarStageHost* gHost = nullptr;
}  // namespace

void SetHost(Component* owner, CarStageHost* host) {
  gOwner.Reset(owner);
  gHost = host;
}

void ClearHost(const Component* owner) {
  // An old owner clearing late must not remove a host that a newer owner has registered.
  if (gOwner.get() == owner) {
    gOwner.Reset();
    gHost = nullptr;
  }
}

CarStageHost* Host() { return gOwner ? gHost : nullptr; }

bool RaceRunningOrNoStage() {
  CarStageHost* host = Host();
  return !host || host->CurrentGameState() == GameState::Play;
}

Services& services() {
  static Services s;
  return s;
}

Event<>& onAdOpening() {
  static Event<> e;
  return e;
}

Event<>& onAdClosed() {
  static Event<> e;
  return e;
}

}  // namespace vexo::CarStage
