/*
 * Lets callers query physics without holding a world, and keeps the material rules and project
 * settings that the simulation draws on. The query functions look up the current world, install
 * its physics if needed and forward their arguments unchanged. Project settings take another path:
 * LoadPhysicsSettings writes layer names and layer pairs into Layers, and gravity and the trigger
 * default into the object returned by Defaults(). Materials are combined by a ranking of modes
 * that is separate from the enum's stored values.
 */
#include "engine/physics/Physics.h"

#include <stdexcept>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/JsonAssetFile.h"
#include "engine/scene/Reflect.h"

namespace vexo {

namespace detail {
// Built on the first call, so it can be used during static initialisation too. Callers get a
// reference to the one instance, and what LoadPhysicsSettings writes is seen by later readers.
PhysicsDefaults& Defaults() {
  static PhysicsDefaults d;
  return d;
}
}  // namespace detail

// --- materials -------------------------------------------------------------------

void PhysicMaterial::Reflect(FieldTable<PhysicMaterial>& t) {
  t.Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
      .Field("staticFriction", &PhysicMaterial::staticFriction)
      .Field("bounciness", &PhysicMaterial::bounciness)
      .Field("frictionCombine", &PhysicMaterial::frictionCombine)
      .Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

// The shared instance keeps the member initialisers: friction 0.6, bounciness 0 and averaging for
// both modes. The reference stays valid for the rest of the program.
const PhysicMaterial& PhysicMaterial::Default() {
  static const PhysicMaterial m;
  return m;
}

namespace {
// The rank cannot be read from the enum's numbers: Multiply is 1 and Minimum is 2 there, yet
// Multiply must outrank Minimum.
int Priority(PhysicMaterialCombine c) {
  switch (c) {
    case PhysicMaterialCombine::Average: return 0;
    case PhysicMaterialCombine::Minimum: return 1;
    case PhysicMaterialCombine::Multiply: return 2;
    case PhysicMaterialCombine::Maximum: return 3;
  }
  // Reached for a number outside the enum, which then ranks like Average.
  return 0;
}
}  // namespace

// The two modes are ranked first and the winner is applied to both values. With 0.6 asking for
// Average and 0.5 asking for Multiply, Multiply wins and gives 0.3; swapping the two sides gives
// the same result.
float PhysicMaterial::Combine(float x, PhysicMaterialCombine a, float y, PhysicMaterialCombine b) {
  PhysicMaterialCombine mode = Priority(a) >= Priority(b) ? a : b;
  switch (mode) {
    case PhysicMaterialCombine::Average: return (x + y) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(x, y);
    case PhysicMaterialCombine::Multiply: return x * y;
    case PhysicMaterialCombine::Maximum: return std::max(x, y);
  }
  return (x + y) * 0.5f;
}

// --- hits ------------------------------------------------------------------------

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
// A default-constructed hit has no collider, so these accessors return null instead of
// dereferencing it.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

// --- the facade ------------------------------------------------------------------

namespace Physics {

PhysicsWorld& Of(World& world) { return InstallPhysics(world); }

namespace {
// Throws std::logic_error when there is no current world. Since it goes through Of, even a plain
// getter such as gravity() can install physics in the world.
PhysicsWorld& Current() {
  World* w = World::Current();
  if (!w) throw std::logic_error("physics query without a current world");
  return Of(*w);
}
}  // namespace

Vector3 gravity() { return Current().gravity(); }
void SetGravity(const Vector3& g) { Current().SetGravity(g); }
bool queriesHitTriggers() { return Current().queriesHitTriggers; }
void SetQueriesHitTriggers(bool value) { Current().queriesHitTriggers = value; }

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
             QueryTriggerInteraction triggers) {
  return Current().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
             QueryTriggerInteraction triggers) {
  // The world's Raycast needs somewhere to write its result; this overload drops it and keeps the
  // yes or no.
  RaycastHit hit;
  return Current().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                LayerMask layerMask, QueryTriggerInteraction triggers) {
  return Current().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                     QueryTriggerInteraction triggers) {
  return Current().OverlapSphere(center, radius, layerMask, triggers);
}
std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                  LayerMask layerMask, QueryTriggerInteraction triggers) {
  return Current().OverlapBox(center, halfExtents, orientation, layerMask, triggers);
}
std::vector<Collider*> OverlapBoxMovingBodies(const Vector3& center, const Vector3& halfExtents,
                                              const Quaternion& orientation, LayerMask layerMask) {
  return Current().OverlapBoxMovingBodies(center, halfExtents, orientation, layerMask);
}
bool IsOverlapping(const Collider& a, const Collider& b) { return Current().IsOverlapping(a, b); }

}  // namespace Physics

// --- registration and settings -------------------------------------------------------

void RegisterPhysicsTypes() {
  // One rigidbody per object keeps the lookup in NearestBody unambiguous. Colliders carry no such
  // limit, as a body can be built from several.
  RegisterComponent<Rigidbody>("Rigidbody").disallowMultiple = true;
  RegisterComponent<SphereCollider>("SphereCollider");
  RegisterComponent<BoxCollider>("BoxCollider");
  RegisterComponent<MeshCollider>("MeshCollider");
  RegisterDataAsset<PhysicMaterial>();
  RegisterDataAsset<CollisionMesh>();
}

void LoadPhysicsSettings(const std::string& assetPath) {
  const std::string label = JsonAssetLabel(assetPath);
  const Json j = ReadJsonAsset(assetPath);
  RequireJsonObject(j, label);
  // Always throws, so the code after a failed check never runs and may rely on the shape just
  // tested.
  auto fail = [&](const std::string& what) { throw AssetError(AssetFileMessage(label, "", what)); };
  // Names and pairs from an earlier load are dropped first. Gravity and queriesHitTriggers are not
  // reset: they keep their current values when the file leaves them out. Sections take effect as
  // they are read, so an error leaves the earlier ones applied.
  Layers::ResetDefaults();
  if (j.contains("layers")) {
    const Json& layers = j["layers"];
    if (!layers.is_object()) fail("'layers' must map layer numbers to names");
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      int index = -1;
      try {
        size_t used = 0;
        index = std::stoi(it.key(), &used);
        // std::stoi stops at the first character that is not a digit. For "8abc" it returns 8 with
        // used at 1 while the key has 4 characters, so the key is rejected.
        if (used != it.key().size()) index = -1;
      } catch (const std::exception&) {
        // Text that is no number and numbers too large for int both end here and share the range
        // error below.
        index = -1;
      }
      if (index < 0 || index > 31) fail("layer number '" + it.key() + "' is not 0..31");
      if (!it.value().is_string()) fail("layer " + it.key() + ": the name must be a string");
      Layers::SetName(index, it.value().get<std::string>());
    }
  }
  if (j.contains("ignoreCollisions")) {
    const Json& pairs = j["ignoreCollisions"];
    if (!pairs.is_array()) fail("'ignoreCollisions' must be a list of [layer, layer] pairs");
    for (const Json& p : pairs) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
        fail("'ignoreCollisions' entries are [\"LayerA\", \"LayerB\"], got " + p.dump());
      }
      // Pairs refer to layers by name, so this section must come after "layers" for names defined
      // in the same file to be known.
      int a = LayerMask::NameToLayer(p[0].get<std::string>());
      int b = LayerMask::NameToLayer(p[1].get<std::string>());
      if (a < 0) fail("unknown layer '" + p[0].get<std::string>() + "' in ignoreCollisions");
      if (b < 0) fail("unknown layer '" + p[1].get<std::string>() + "' in ignoreCollisions");
      Layers::SetCollide(a, b, false);
    }
  }
  if (j.contains("gravity")) {
    const Json& g = j["gravity"];
    if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() || !g[2].is_number()) {
      fail("'gravity' must be [x, y, z]");
    }
    detail::Defaults().gravity = Vector3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
  }
  if (j.contains("queriesHitTriggers")) {
    if (!j["queriesHitTriggers"].is_boolean()) fail("'queriesHitTriggers' must be true or false");
    detail::Defaults().queriesHitTriggers = j["queriesHitTriggers"].get<bool>();
  }
}

}  // namespace vexo
