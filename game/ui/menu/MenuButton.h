#pragma once
// Binds a button in a scene to one named action of a menu component (the
// scene files cannot hold code): {"type": "MenuButton", "fields": {"target":
// {"ref": 12}, "action": "ShowShopMenu"}}. An action the target does not
// have is reported when the button wakes, naming the object.
#include <string>

#include "engine/scene/Reflect.h"
#include "engine/ui/Selectable.h"

namespace vexo {

class MenuButton : public Behaviour {
 public:
  static void Reflect(FieldTable<MenuButton>& t);
  void Awake() override;
  // Runs the action; false when the target cannot do it.
  bool Run();

  // --- authored
  Ref<Component> target;
  std::string action;

 private:
  ScopedConnection click_;
};

}  // namespace vexo
