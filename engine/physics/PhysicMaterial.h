#pragma once
// Surface properties of a collider. When two colliders touch, their friction
// and their bounciness are each combined by a mode; if the two colliders ask
// for different modes, the one of higher priority wins
// (Maximum > Multiply > Minimum > Average).
//
// Bullet has a single friction coefficient per contact; it is made from the
// dynamic friction values. Static friction is kept for authored data.
#include <memory>

#include "engine/scene/Reflect.h"

namespace vexo {

enum class PhysicMaterialCombine { Average = 0, Minimum = 2, Multiply = 1, Maximum = 3 };
VEXO_ENUM(PhysicMaterialCombine, {PhysicMaterialCombine::Average, "Average"},
          {PhysicMaterialCombine::Minimum, "Minimum"}, {PhysicMaterialCombine::Multiply, "Multiply"},
          {PhysicMaterialCombine::Maximum, "Maximum"})

struct PhysicMaterial {
  static void Reflect(FieldTable<PhysicMaterial>& t);

  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  // The material of colliders that have none.
  static const PhysicMaterial& Default();
  // Combines two values by the mode that wins between `a` and `b`.
  static float Combine(float x, PhysicMaterialCombine a, float y, PhysicMaterialCombine b);
};

}  // namespace vexo
