/*
 * Switches a page's canvas through CanvasUI and restarts the fade from alpha 0 on each show;
 * hiding has no fade.
 */
#include "game/ui/menu/MenuPage.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UITweens.h"

namespace vexo {

void MenuPage::Reflect(FieldTable<MenuPage>& t) {
  t.Base<CanvasUI>();
  t.Field("fade", &MenuPage::fade);
}

void MenuPage::Awake() {
  // A canvas that is already set is kept; otherwise the object's own is used.
  if (!mCanvas) mCanvas = gameObject()->GetComponent<Canvas>();
}

bool MenuPage::GetCanvasEnabled() const { return mCanvas && mCanvas->enabled(); }

void MenuPage::CanvasEnabled(bool enabled) {
  CanvasUI::CanvasEnabled(enabled);
  if (enabled && fade) {
    fade->SetAlpha(0);
    Tweens::Fade(fade.get(), 1, 0.35f);
  }
}

void SetShown(Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

}  // namespace vexo
