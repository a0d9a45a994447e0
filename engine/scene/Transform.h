#pragma once
// Placement of a GameObject: local position/rotation/scale relative to the
// parent, with world values computed on demand and cached. `version()` grows
// whenever the world placement of this transform changes (physics uses it to
// move static colliders that follow their transform).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace vexo {

template <typename T>
class FieldTable;
class Transform;

// An engine system that mirrors placements (physics for static colliders)
// hears of every world-placement change of the transforms it listens to.
class TransformListener {
 public:
  virtual void TransformChanged(Transform& t) = 0;

 protected:
  ~TransformListener() = default;
};

class Transform : public Component {
 public:
  static void Reflect(FieldTable<Transform>& table);

  Transform* parent() const { return parent_; }
  // worldPositionStays: keep the world placement (true) or the local values (false).
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(size_t(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Child by name; "a/b" walks down several levels.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* ancestor) const;
  void DetachChildren();

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& e);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& e);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  void SetForward(const Vector3& f);
  void SetUp(const Vector3& u);

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  enum class Space { Self, World };
  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulers, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vec3::up);
  void LookAt(const Transform& target, const Vector3& worldUp = Vec3::up) { LookAt(target.position(), worldUp); }

  std::uint32_t version() const { return version_; }
  // One listener per transform; called from the change walk (also for moves
  // of a parent). The listener must clear itself before the transform dies.
  void SetListener(TransformListener* listener) { listener_ = listener; }
  TransformListener* listener() const { return listener_; }
  // Called when the world placement changes (after the cache is invalidated).
  virtual void OnTransformChanged() {}

 protected:
  friend class GameObject;
  friend class World;
  void MarkDirty();

 private:
  void UpdateCache() const;

  Vector3 localPosition_{0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable bool dirty_ = true;
  mutable Vector3 worldPosition_{0};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable Vector3 worldScale_{1};
  std::uint32_t version_ = 1;
  TransformListener* listener_ = nullptr;
};

}  // namespace vexo
