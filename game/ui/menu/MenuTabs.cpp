/*
 * Keeps a tab bar in step with the main menu: it polls the current page each frame and touches
 * markers and buttons only when that page changes.
 */
#include "game/ui/menu/MenuTabs.h"

#include "game/ui/menu/MainMenu.h"

namespace vexo {

void MenuTabs::Reflect(FieldTable<MenuTabs>& t) {
  t.Field("buttons", &MenuTabs::buttons)
      .Field("pages", &MenuTabs::pages)
      .Field("markers", &MenuTabs::markers)
      .Field("extraPages", &MenuTabs::extraPages)
      .Field("extraTabs", &MenuTabs::extraTabs);
}

int MenuTabs::TabOf(const CanvasUI* page) const {
  if (!page) return -1;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].get() == page) return int(i);
  }
  // The lists pair by index: with extraTabs {2, 0}, the second extra page belongs to tab 0.
  // Entries without a partner are ignored.
  for (size_t k = 0; k < extraPages.size() && k < extraTabs.size(); ++k) {
    if (extraPages[k].get() == page) return extraTabs[k];
  }
  return -1;
}

void MenuTabs::Update() {
  const CanvasUI* page = MainMenu::instanceExists ? MainMenu::instance->currentPage() : nullptr;
  if (applied_ && page == shown_) return;
  applied_ = true;
  shown_ = page;
  const int tab = TabOf(page);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i < markers.size() && markers[i]) markers[i]->SetActive(int(i) == tab);
    // An extra page marks its tab but leaves the button usable, so the tab's own page can still be
    // opened.
    const bool here = page && i < pages.size() && pages[i].get() == page;
    if (buttons[i]) buttons[i]->SetInteractable(!here);
  }
}

}  // namespace vexo
