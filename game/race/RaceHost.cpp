/*
 * Keeps the process-wide race host and driver tap as borrowed pointers for callers to look up.
 */
#include "game/race/RaceHost.h"

#include "engine/core/Ref.h"
#include "game/race/RaceDriver.h"

namespace vexo {

namespace {
Ref<Component> gOwner;
RaceHost* gHost = nullptr;
RaceDriverTap* gDriverTap = nullptr;
}  // namespace

void RaceDriverTap::Install(RaceDriverTap* tap) { gDriverTap = tap; }
RaceDriverTap* RaceDriverTap::Current() { return gDriverTap; }

void RaceHost::Register(Component* owner, RaceHost* host) {
  gOwner.Reset(owner);
  gHost = host;
}

void RaceHost::Unregister(const Component* owner) {
  // An owner that was already replaced by a later Register must not clear the newer host.
  if (gOwner.get() == owner) {
    gOwner.Reset();
    gHost = nullptr;
  }
}

// gHost is a raw pointer, so the owner's Ref decides whether it may still be used.
RaceHost* RaceHost::Current() { return gOwner ? gHost : nullptr; }

bool RaceHost::RaceRunningOrNoStage() {
  RaceHost* host = Current();
  return !host || host->CurrentGameState() == GameState::Play;
}

}  // namespace vexo
