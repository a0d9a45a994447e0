#pragma once
// Queries and settings of the current world's physics (World::Current()).
// The first use installs the physics system if the world has none.
//
// Queries see the world as of the last step; colliders enabled or disabled
// since show at once, transforms moved by hand from the next step (which
// brings them in, as it does for the simulation). Rays and sphere casts
// ignore colliders they start inside, so a probe may start inside its own body.
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Layers.h"

namespace vexo {

class Collider;
class PhysicsWorld;
class World;

namespace Physics {

// Layers seen by queries that name none: everything but "Ignore Raycast".
inline constexpr LayerMask DefaultRaycastLayers{~(1u << 2)};
inline constexpr LayerMask AllLayers{0xFFFFFFFFu};
// Rays without a limit stop here (world units).
inline constexpr float MaxRayDistance = 10000.0f;

Vector3 gravity();
void SetGravity(const Vector3& g);
// What QueryTriggerInteraction::UseGlobal means (true: queries hit triggers).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool value);

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = MaxRayDistance, LayerMask layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = MaxRayDistance,
             LayerMask layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Sweeps a sphere of `radius` from `origin` along `direction`; the first
// collider it touches. hit.point is on that collider's surface.
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = MaxRayDistance, LayerMask layerMask = DefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Colliders overlapping the volume, in a repeatable order.
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                  const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                                  LayerMask layerMask = AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// OverlapBox narrowed to the solid colliders of moving (non-kinematic) bodies:
// the static world and kinematic bodies are passed over before any shape test,
// which keeps a per-frame search for loose bodies cheap in a busy level.
std::vector<Collider*> OverlapBoxMovingBodies(const Vector3& center, const Vector3& halfExtents,
                                              const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                                              LayerMask layerMask = AllLayers);

// Trigger bookkeeping that, unlike OnTriggerExit, also reflects a trigger
// being disabled, deactivated or destroyed while something is inside: true
// while `a` and `b` overlap as a trigger pair (either of them the trigger),
// as of the last step; false at once after either leaves the simulation.
bool IsOverlapping(const Collider& a, const Collider& b);

// The physics of `world` (installed if missing).
PhysicsWorld& Of(World& world);

}  // namespace Physics
}  // namespace vexo
