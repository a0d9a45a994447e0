/*
 * Keeps the current race host as a raw pointer, beside a Ref to its owning component that tells
 * whether the pointer may still be used.
 */
#include "game/race/RaceHost.h"

#include "engine/core/Ref.h"

namespace vexo {

namespace {
Ref<Component> gOwner;
RaceHost* gHost = nullptr;
}  // namespace

void RaceHost::Register(Component* owner, RaceHost* host) {
  gOwner.Reset(owner);
  gHost = host;
}

void RaceHost::Unregister(const Component* owner) {
  // A late call from an earlier owner must not remove its successor.
  if (gOwner.get() == owner) {
    gOwner.Reset();
    gHost = nullptr;
  }
}

RaceHost* RaceHost::Current() { return gOwner ? gHost : nullptr; }

bool RaceHost::RaceRunningOrNoStage() {
  RaceHost* host = Current();
  return !host || host->CurrentGameState() == GameState::Play;
}

}  // namespace vexo
