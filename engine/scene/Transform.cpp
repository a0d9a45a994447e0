/*
 * Keeps a tree of local positions, rotations and scales and works out world values only when
 * asked. Setters of the pose change the local fields and call MarkDirty, which flags the subtree
 * and notifies listeners; world getters go through UpdateCache, which refreshes the ancestors
 * first. World setters turn their input into local values through the parent. World scale is a
 * plain per-axis product, so the skew a rotated child gets under an unevenly scaled parent is not
 * represented.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace vexo {

void Transform::MarkDirty() {
  // Invariant: a dirty transform's descendants are all dirty, so an already
  // dirty subtree needs no walk (its versions were bumped when it became dirty).
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    // The starting transform is exempt, so its version rises and its listener is told on every
    // call, even if nobody read the pose since the last change.
    if (t->dirty_ && t != this) continue;
    // Set before the callbacks, so one that reads position() gets a fresh value and not the old
    // cache.
    t->dirty_ = true;
    ++t->version_;
    t->OnTransformChanged();
    if (t->listener_) t->listener_->TransformChanged(*t);
    for (Transform* c : t->children_) stack.push_back(c);
  }
}

// Cleans from the topmost dirty ancestor down, so a clean transform never has a dirty ancestor.
// That is what makes the early return correct and keeps the invariant MarkDirty relies on.
void Transform::UpdateCache() const {
  if (!dirty_) return;
  if (parent_) {
    parent_->UpdateCache();
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    worldScale_ = parent_->worldScale_ * localScale_;
    // Scale, then rotate, then offset: with an unrotated parent at x = 10 and scale 2, local x = 1
    // lands at 10 + 2 * 1 = 12.
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  GameObject* go = gameObject();
  bool wasActive = go->activeInHierarchy();
  // The world pose must be read before parent_ changes, since these getters compute it through the
  // parent.
  Vector3 p = position();
  Quaternion r = rotation();
  Vector3 s = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    // A child lives in its parent's scene.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->gameObject()->scene_ = parent_->gameObject()->scene_;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  }
  if (worldPositionStays) {
    if (parent_) {
      Quaternion pr = parent_->rotation();
      Vector3 ps = parent_->lossyScale();
      localRotation_ = glm::normalize(glm::inverse(pr) * r);
      localPosition_ = parent_->InverseTransformPoint(p);
      // Divides the parent's scale out: world 6 under a parent of 2 becomes 3. An axis the parent
      // flattens to 0 can't be recovered and gets 0.
      localScale_ = Vector3(ps.x != 0 ? s.x / ps.x : 0, ps.y != 0 ? s.y / ps.y : 0, ps.z != 0 ? s.z / ps.z : 0);
    } else {
      localPosition_ = p;
      localRotation_ = r;
      localScale_ = s;
    }
  }
  // Needed even when the local values stay, because the world pose now depends on another parent.
  MarkDirty();
  bool nowActive = go->activeInHierarchy();
  // A new parent can switch the object on or off in the hierarchy, so a change is passed on unless
  // the world has activation suspended.
  if (wasActive != nowActive && !go->world()->activationSuspended()) {
    go->world()->PropagateActivation(go, nowActive);
  }
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return int(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& kids = parent_->children_;
  std::erase(kids, this);
  // Clamped against the list without this child, so index is the final place: moving A to 2 in A,
  // B, C leaves B, C, then inserts at 2 for B, C, A.
  index = std::clamp(index, 0, int(kids.size()));
  kids.insert(kids.begin() + index, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Each path part is matched against direct children only, and the first child with that name is
// taken without going back to try another. "Arm/Hand" finds Hand under the first Arm, or null.
Transform* Transform::Find(const std::string& path) const {
  const Transform* current = this;
  size_t start = 0;
  while (current && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : current->children_) {
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    }
    current = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(current == this ? nullptr : current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

void Transform::DetachChildren() {
  // Works on a copy, because SetParent erases each child from children_ during the loop.
  auto kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}
Vector3 Transform::localEulerAngles() const { return Quat::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quat::Euler(e)); }

Vector3 Transform::position() const {
  UpdateCache();
  return worldPosition_;
}
Quaternion Transform::rotation() const {
  UpdateCache();
  return worldRotation_;
}
Vector3 Transform::lossyScale() const {
  UpdateCache();
  return worldScale_;
}
void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}
void Transform::SetRotation(const Quaternion& q) {
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  MarkDirty();
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  // One call after both fields are set, so listeners hear of a single change.
  MarkDirty();
}
Vector3 Transform::eulerAngles() const { return Quat::ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e)); }

Vector3 Transform::forward() const { return rotation() * Vec3::forward; }
Vector3 Transform::right() const { return rotation() * Vec3::right; }
Vector3 Transform::up() const { return rotation() * Vec3::up; }
void Transform::SetForward(const Vector3& f) { SetRotation(Quat::LookRotation(f, Vec3::up)); }
void Transform::SetUp(const Vector3& u) { SetRotation(Quat::FromToRotation(Vec3::up, u)); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  UpdateCache();
  return worldPosition_ + worldRotation_ * (worldScale_ * p);
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  UpdateCache();
  Vector3 local = glm::inverse(worldRotation_) * (p - worldPosition_);
  // Undoes TransformPoint in reverse order: with the parent at x = 10 and scale 2, world 12 gives
  // (12 - 10) / 2 = 1. A zero scale gives 0 instead of a division by zero.
  return {worldScale_.x != 0 ? local.x / worldScale_.x : 0, worldScale_.y != 0 ? local.y / worldScale_.y : 0,
          worldScale_.z != 0 ? local.z / worldScale_.z : 0};
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  UpdateCache();
  return worldRotation_ * (worldScale_ * v);
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  UpdateCache();
  Vector3 local = glm::inverse(worldRotation_) * v;
  return {worldScale_.x != 0 ? local.x / worldScale_.x : 0, worldScale_.y != 0 ? local.y / worldScale_.y : 0,
          worldScale_.z != 0 ? local.z / worldScale_.z : 0};
}
Matrix4x4 Transform::localToWorldMatrix() const {
  UpdateCache();
  Matrix4x4 m = glm::mat4_cast(worldRotation_);
  // Scaling the rotation's columns equals rotation times scale, so the matrix agrees with
  // TransformPoint.
  m[0] *= worldScale_.x;
  m[1] *= worldScale_.y;
  m[2] *= worldScale_.z;
  m[3] = Vector4(worldPosition_, 1);
  return m;
}
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::Translate(const Vector3& delta, Space space) {
  // TransformDirection only rotates, so a Self move keeps its length in world units whatever the
  // scale.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}
void Transform::Rotate(const Vector3& eulers, Space space) {
  Quaternion q = Quat::Euler(eulers);
  if (space == Space::Self) {
    // Multiplying on the right turns about the transform's own axes; the other branch multiplies
    // on the left to turn about the world's.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}
void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  Quaternion q = Quat::AngleAxis(degrees, axis);
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quat::AngleAxis(degrees, axis);
  // Rotates the offset from the point: at x = 3, half a turn about the up axis through x = 1 turns
  // offset 2 into -2 and ends at x = -1.
  Vector3 p = point + q * (position() - point);
  SetPositionAndRotation(p, q * rotation());
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
  if (Vec3::SqrMagnitude(d) < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, worldUp));
}

}  // namespace vexo
