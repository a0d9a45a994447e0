/*
 * Passes a component's calls on to its owner: lookups go to the GameObject, timed work to the
 * world's routines, and enable switches to the world, which handles the hooks. The owner is null
 * until the component is attached, so calls that don't test it, such as tag() or Invoke, don't
 * belong in a constructor.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace vexo {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& t) const { return gameObject_->CompareTag(t); }

RoutineId Component::StartRoutine(Routine routine) {
  // 0 means nothing was started. Being disabled is no obstacle here, only being unattached,
  // inactive or destroyed.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return 0;
  return gameObject_->world()->routines().Start(std::move(routine), this);
}
void Component::StopRoutine(RoutineId id) { gameObject_->world()->routines().Stop(id); }
void Component::StopAllRoutines() { gameObject_->world()->routines().StopAll(this); }
void Component::Invoke(std::function<void()> fn, float delay) {
  gameObject_->world()->routines().Invoke(this, std::move(fn), delay);
}
void Component::InvokeRepeating(std::function<void()> fn, float delay, float repeatRate) {
  gameObject_->world()->routines().Invoke(this, std::move(fn), delay, repeatRate);
}
void Component::CancelInvoke() { gameObject_->world()->routines().CancelInvoke(this); }
bool Component::IsInvoking() const { return gameObject_->world()->routines().IsInvoking(this); }

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  GameObject* go = gameObject();
  // The flag is already stored, so a switch made before Awake or while inactive still counts
  // later, without hooks now.
  if (!go || destroyed_ || !awoken_ || !go->activeInHierarchy()) return;
  if (value) {
    go->world()->EnableComponent(*this);
  } else {
    go->world()->DisableComponent(*this);
  }
}

}  // namespace vexo
