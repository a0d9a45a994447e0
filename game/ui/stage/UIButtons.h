#pragma once
// Binding an authored button's click to a screen's operation.
#include <functional>

#include "engine/ui/Selectable.h"

namespace vexo {

// Subscribes `fn` to the button's click for as long as the returned connection
// lives; an unset button gives an empty connection.
inline ScopedConnection OnClick(const Ref<Button>& button, Component* owner, std::function<void()> fn) {
  if (!button) return {};
  return button->onClick.Connect(owner, std::move(fn));
}

}  // namespace vexo
