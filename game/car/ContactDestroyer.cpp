#include "game/car/ContactDestroyer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/car/NiboCarController.h"

namespace vexo {

void ContactDestroyer::Reflect(FieldTable<ContactDestroyer>& t) {
  t.Field("carController", &ContactDestroyer::carController).Field("yDestroyPoint", &ContactDestroyer::yDestroyPoint);
}

namespace {
// The car the level manager cloned into the stage, once it is there.
NiboCarController* FindStageCar() {
  World* world = World::Current();
  if (!world) return nullptr;
  // The car in play is active; a hidden copy with a controller is not it.
  for (const auto& object : world->objects()) {
    if (!object->activeInHierarchy()) continue;
    if (auto* car = object->GetComponent<NiboCarController>()) return car;
  }
  return nullptr;
}
}  // namespace

void ContactDestroyer::Update() {
  if (!carController) carController.Reset(FindStageCar());
  NiboCarController* car = carController.get();
  // An exploded car's sphere is inactive, so this fires once per fall.
  if (!car || !car->gameObject()->activeSelf()) return;
  if (car->transform()->position().y <= yDestroyPoint) car->Fall();
}

}  // namespace vexo
