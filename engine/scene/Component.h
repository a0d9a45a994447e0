#pragma once
// Component: a piece of behaviour or data attached to a GameObject.
// Hooks are virtual and optional; the world calls them as a mature engine does:
//   Awake      once, when the object is first active in the hierarchy
//   OnEnable   every time the component becomes active and enabled
//   Start      once, before its first Update (at the next frame start or
//              before the Update phase of the frame it was enabled in)
//   Update / FixedUpdate / LateUpdate   while active and enabled (opt-in)
//   OnDisable  when it stops being active and enabled (also before OnDestroy)
//   OnDestroy  when it is destroyed (only if it was awoken)
// Physics messages (trigger/collision) go to every awoken component of the
// object, enabled or not, as a mature engine does.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/TypeInfo.h"
#include "engine/time/Routine.h"

namespace vexo {

class GameObject;
class Transform;
class Collider;
struct Collision;
class World;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;
  const TypeInfo* typeInfo() const { return type_; }

  // Enabled state; plain components are always enabled.
  virtual bool enabled() const { return true; }
  // Active in the hierarchy and enabled, and not destroyed.
  bool isActiveAndEnabled() const { return enabledCalled_; }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics messages.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

  // Routines and delayed calls; they belong to this component and stop when
  // its object is deactivated or destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  void Invoke(std::function<void()> fn, float delay);
  void InvokeRepeating(std::function<void()> fn, float delay, float repeatRate);
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  friend class GameObject;
  friend class World;
  friend class Behaviour;

  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  bool pendingStart_ = false;
  std::uint64_t sequence_ = 0;  // creation order, ties in execution order
  int tickSlot_[3] = {-1, -1, -1};
};

// A component that can be switched on and off.
class Behaviour : public Component {
 public:
  bool enabled() const override { return enabled_; }
  void SetEnabled(bool value);
  // Lets authored data decide the start state without callbacks (loader only).
  void SetEnabledSilently(bool value) { enabled_ = value; }

 private:
  bool enabled_ = true;
};

using MonoBehaviour = Behaviour;

}  // namespace vexo
