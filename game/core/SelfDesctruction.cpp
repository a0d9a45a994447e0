#include "game/core/SelfDesctruction.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/Poolable.h"

namespace vexo {

void SelfDesctruction::Reflect(FieldTable<SelfDesctruction>& t) { t.Field("time", &SelfDesctruction::time); }

void SelfDesctruction::OnEnable() {
  Invoke([this] { TryDestroy(); }, time);
}

void SelfDesctruction::OnDisable() { CancelInvoke(); }

void SelfDesctruction::TryDestroy() {
  // Delayed calls run outside any hook guard, so a misused pool is reported here
  // rather than ending the frame.
  try {
    // A Poolable instance that has no pool to go back to (a plain clone made
    // without a pool manager, or one whose pool left with its scene) is
    // destroyed: switched off, nothing would ever take it again.
    Poolable::TryPool(gameObject(), true);
  } catch (const std::exception& e) {
    Log::Error("SelfDesctruction on '" + gameObject()->name() + "' failed: " + e.what());
  }
}

}  // namespace vexo
