#pragma once
// Base of everything that lives in a world and can be referred to weakly:
// game objects and components. A destroyed object flips its life token so
// every Ref<T> to it tests false from then on.
#include <cstdint>
#include <memory>
#include <string>

namespace vexo {

struct LifeToken {
  void* target = nullptr;  // null once the object is destroyed
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::uint64_t GetInstanceID() const { return instanceId_; }

  // Destroyed objects still exist in memory until the world frees them at the
  // end of the frame, but refs already test false from the moment of destruction.
  bool IsAlive() const { return life_->target != nullptr; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 protected:
  void MarkDestroyed() { life_->target = nullptr; }

 private:
  std::string name_;
  std::uint64_t instanceId_;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace vexo
