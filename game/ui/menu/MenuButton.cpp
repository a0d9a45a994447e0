/*
 * Turns a button click into a named call on a menu component. Waking connects the click to Run,
 * which finds the target's type by casting and then compares the action string with the names
 * listed for that type. Names are compared only when Run executes, so a wrong one shows up as a
 * logged error at the press.
 */
#include "game/ui/menu/MenuButton.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/menu/LevelSelectScreen.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/menu/MobileUIInput.h"
#include "game/ui/menu/ProfileMenu.h"
#include "game/ui/menu/ShopMenu.h"
#include "game/services/ADTrigger.h"

namespace vexo {

void MenuButton::Reflect(FieldTable<MenuButton>& t) {
  t.Field("target", &MenuButton::target).Field("action", &MenuButton::action);
}

void MenuButton::Awake() {
  // Without a Button on the same object nothing is connected; Run can still be called directly.
  if (auto* button = gameObject()->GetComponent<Button>()) {
    click_ = button->onClick.Connect(this, [this] { Run(); });
  }
}

// True means the call was made, not that it succeeded: the comma discards any result of the
// method. An unset target fails every cast, and a name its type does not list falls through the
// remaining blocks; both end at the error.
bool MenuButton::Run() {
  const std::string& a = action;
  Component* c = target.get();
  if (auto* ad = dynamic_cast<ADTrigger*>(c)) {
    if (a == "TryShowAD") return ad->TryShowAD(), true;
  }
  if (auto* m = dynamic_cast<MainMenu*>(c)) {
    // Unwinds the page history through MainMenu::Back, while the actions below go through
    // ChangePage.
    if (a == "ShowLevelSelectMenu") return m->ShowLevelSelectMenu(), true;
    if (a == "ShowProfileMenu") return m->ShowProfileMenu(), true;
    if (a == "ShowShopMenu") return m->ShowShopMenu(), true;
    if (a == "ShowSpannerShopMenu") return m->ShowSpannerShopMenu(), true;
    if (a == "ShowGemShopMenu") return m->ShowGemShopMenu(), true;
    if (a == "ShowRankboard") return m->ShowRankboard(), true;
    if (a == "ShowTutorialPage") return m->ShowTutorialPage(), true;
  }
  // "Back" is matched only for this type; with a MainMenu as target it ends at the error.
  if (auto* input = dynamic_cast<MobileUIInput*>(c)) {
    if (a == "Back") return input->BackPressed(), true;
  }
  if (auto* s = dynamic_cast<LevelSelectScreen*>(c)) {
    if (a == "MoveLeft") return s->MoveLeft(), true;
    if (a == "MoveRight") return s->MoveRight(), true;
  }
  if (auto* card = dynamic_cast<LevelSelectButton*>(c)) {
    if (a == "ButtonClicked") return card->ButtonClicked(), true;
    if (a == "ShowLeaderboard") return card->ShowLeaderboard(), true;
  }
  if (auto* p = dynamic_cast<ProfileMenu*>(c)) {
    if (a == "MoveLeft") return p->MoveLeft(), true;
    if (a == "MoveRight") return p->MoveRight(), true;
    if (a == "OnSelect") return p->OnSelect(), true;
  }
  if (auto* n = dynamic_cast<BackEndName*>(c)) {
    if (a == "OpenPopup") return n->OpenPopup(), true;
    if (a == "TryConfirmName") return n->TryConfirmName(), true;
    if (a == "ClosePopup") return n->ClosePopup(), true;
  }
  if (auto* item = dynamic_cast<ShopItem*>(c)) {
    if (a == "TryPurchase") return item->TryPurchase(true), true;
  }
  Log::Error("button '" + gameObject()->name() + "': no action '" + a + "' on its target");
  return false;
}

}  // namespace vexo
