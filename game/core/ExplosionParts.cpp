/*
 * Flings loose rigid bodies apart from a standstill, so earlier motion does not add to the kick.
 */
#include "game/core/ExplosionParts.h"

#include <cmath>

#include "engine/core/Random.h"

namespace vexo {

void BlowApart(const std::vector<Ref<Rigidbody>>& parts, float force, float torque) {
  for (const Ref<Rigidbody>& part : parts) {
    Rigidbody* rb = part.get();
    if (!rb) continue;
    rb->SetVelocity(Vec3::zero);
    rb->SetAngularVelocity(Vec3::zero);
    // Upward or sideways, never into the ground.
    Vector3 d = Random::onUnitSphere();
    // For example (0.6, -0.8, 0) becomes (0.6, 1.6, 0), then about (0.35, 0.94, 0) once
    // normalized.
    d.y = 2 * std::abs(d.y);
    d = Vec3::Normalized(d);
    rb->AddForce(d * force, ForceMode::Impulse);
    rb->AddTorque(Random::onUnitSphere() * torque, ForceMode::Force);
  }
}

}  // namespace vexo
