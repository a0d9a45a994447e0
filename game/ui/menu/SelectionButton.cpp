/*
 * Plays a short nudge that scales the button up and back along half a sine wave.
 */
#include "game/ui/menu/SelectionButton.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace vexo {

void SelectionButton::Reflect(FieldTable<SelectionButton>& t) {
  t.Field("punch", &SelectionButton::punch).Field("duration", &SelectionButton::duration);
}

void SelectionButton::RePlay() {
  // Killing a running nudge can leave the scale part-way, so it goes back to 1 before the new one
  // starts.
  mAnimation.Kill();
  Transform* tr = transform();
  tr->SetLocalScale(Vector3(1));
  float amount = punch;
  mAnimation = Tweens::To([] { return 0.0f; },
                          [tr, amount](float t) {
                            // With punch 0.18, s rises from 1 to 1.18 at t = 0.5 and is back at
                            // about 1 at t = 1.
                            float s = 1 + amount * std::sin(t * 3.14159265f);
                            tr->SetLocalScale(Vector3(s, s, 1));
                          },
                          1.0f, duration)
                   .SetEase(Ease::Linear)
                   .SetTarget(this)
                   .SetUpdate(true);
}

}  // namespace vexo
