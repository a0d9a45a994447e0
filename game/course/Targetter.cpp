#include "game/course/Targetter.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/car/NiboCarController.h"

namespace vexo {

void Targetter::OnTriggerEnter(Collider& other) {
  auto* car = other.gameObject()->GetComponent<NiboCarController>();
  if (!car) return;
  target.Reset(car);
  acquiredTarget.Invoke(car);
}

void Targetter::OnTriggerExit(Collider&) {
  target.Reset();
  lostTarget.Invoke();
}

}  // namespace vexo
