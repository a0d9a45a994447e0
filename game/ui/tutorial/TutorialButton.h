#pragma once
// A stage button that opens the tutorial pages again, from the first page.
#include "engine/ui/Selectable.h"

namespace vexo {

class TutorialButton : public Behaviour {
 public:
  static void Reflect(FieldTable<TutorialButton>& t);
  void OnEnable() override;
  void OnDisable() override;
  // Only while the car waits or drives: not during a pause, an explosion or the pages.
  void Press();

  // --- authored
  Ref<Button> button;       // the button on this object when unset
  Ref<GameObject> block;    // shown again behind the pages

 private:
  ScopedConnection clickConn_;
};

}  // namespace vexo
