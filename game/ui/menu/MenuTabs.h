#pragma once
// The bottom bar's tabs follow the page on show, however it was reached (a
// tab, the back key, a button on a page): the tab of the page's section is
// marked, and the tab whose own page is on show takes no click (it would
// lead where the player already is).
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Selectable.h"
#include "game/core/CanvasUI.h"

namespace vexo {

class MenuTabs : public Behaviour {
 public:
  static void Reflect(FieldTable<MenuTabs>& t);
  void Update() override;

  // The tab index of `page`'s section, -1 for a page outside the tabs.
  int TabOf(const CanvasUI* page) const;

  // --- authored: tab i is buttons[i] leading to pages[i], marked by markers[i]
  std::vector<Ref<Button>> buttons;
  std::vector<Ref<CanvasUI>> pages;
  std::vector<Ref<GameObject>> markers;
  // Pages reached from inside a section: extraPages[k] belongs to tab extraTabs[k].
  std::vector<Ref<CanvasUI>> extraPages;
  std::vector<int> extraTabs;

 private:
  const CanvasUI* shown_ = nullptr;
  bool applied_ = false;
};

}  // namespace vexo
