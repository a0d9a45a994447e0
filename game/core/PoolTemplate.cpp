/*
 * Identifies, names, clones and serializes a pool's template, held as a prefab or as a handle to a
 * live object. Lookups, cloning and writing test the prefab first, and reading fills at most one
 * of the two.
 */
#include "game/core/PoolTemplate.h"

#include <stdexcept>

namespace vexo {

PoolTemplate::Key PoolTemplate::key() const {
  // Uses the address of the shared data, not of the Prefab handle, so copies of one handle give
  // equal keys.
  if (prefab_) return {&prefab_->sceneTemplate(), 0};
  if (GameObject* go = object_.get()) return {nullptr, go->GetInstanceID()};
  // Empty and destroyed templates share this default key.
  return {};
}

std::string PoolTemplate::name() const {
  if (prefab_) return prefab_->name();
  if (GameObject* go = object_.get()) return go->name();
  return {};
}

GameObject* PoolTemplate::Instantiate() const {
  if (prefab_) return vexo::Instantiate(*prefab_);
  GameObject* go = object_.get();
  if (!go) throw std::invalid_argument("cannot clone an empty or destroyed template");
  return vexo::Instantiate(go);
}

void Codec<PoolTemplate>::Read(const Json& j, PoolTemplate& v, LoadContext& ctx) {
  // An old prefab left in place would hide a newly read object, and null must leave the template
  // empty.
  v.prefab_.reset();
  v.object_.Reset();
  if (j.is_null()) return;
  if (j.is_object() && j.contains("asset")) {
    Codec<std::shared_ptr<const Prefab>>::Read(j, v.prefab_, ctx);
    return;
  }
  if (j.is_object() && (j.contains("ref") || j.contains("live"))) {
    Codec<Ref<GameObject>>::Read(j, v.object_, ctx);
    return;
  }
  throw FieldError("expected a template {\"asset\": \"path\"} or {\"ref\": id}, got " + codec_detail::TypeName(j));
}

Json Codec<PoolTemplate>::Write(const PoolTemplate& v, SaveContext& ctx) {
  if (v.prefab_) return Codec<std::shared_ptr<const Prefab>>::Write(v.prefab_, ctx);
  return Codec<Ref<GameObject>>::Write(v.object_, ctx);
}

}  // namespace vexo
