#pragma once
// The stage's kill height: blows the car up once it falls to `yDestroyPoint`.
// A stage cannot point at the car it is given at run time, so a destroyer
// authored without a car watches the one car controller in the world.
#include "engine/scene/Reflect.h"

namespace vexo {

class NiboCarController;

class ContactDestroyer : public Behaviour {
 public:
  static void Reflect(FieldTable<ContactDestroyer>& t);
  void Update() override;

  // --- authored
  Ref<NiboCarController> carController;
  float yDestroyPoint = -2;
};

}  // namespace vexo
