#include "game/car/ContactDestroyer.h"

#include "engine/scene/Reflect.h"
#include "game/car/NiboCarController.h"

namespace vexo {

void ContactDestroyer::Reflect(FieldTable<ContactDestroyer>& t) {
  t.Field("carController", &ContactDestroyer::carController).Field("yDestroyPoint", &ContactDestroyer::yDestroyPoint);
}

void ContactDestroyer::Update() {
  NiboCarController* car = carController.get();
  // An exploded car's sphere is inactive, so this fires once per fall.
  if (!car || !car->gameObject()->activeSelf()) return;
  if (car->transform()->position().y <= yDestroyPoint) car->Bomb();
}

}  // namespace vexo
