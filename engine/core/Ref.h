#pragma once
// Weak handle to an Object (game object or component). Tests false once the
// target is destroyed; never dangles. Copy freely; compare by target.
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace vexo {

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.get());
  }

  void Reset(T* target = nullptr) {
    if (target) {
      life_ = static_cast<const Object*>(target)->lifeToken();
      ptr_ = target;
    } else {
      life_.reset();
      ptr_ = nullptr;
    }
  }

  T* get() const { return (life_ && life_->target) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  template <typename U>
  bool operator==(const Ref<U>& other) const {
    return get() == other.get();
  }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  std::shared_ptr<LifeToken> life_;
  T* ptr_ = nullptr;
};

}  // namespace vexo
