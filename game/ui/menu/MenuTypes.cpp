/*
 * Ties each menu component class to the string that scene data uses for it, spelled the same as
 * the class. Several classes share a header, such as RankBox with RankBoard and BackEndName with
 * ProfileMenu, so there are more registrations than includes.
 */
#include "game/ui/menu/MenuTypes.h"

#include "engine/scene/Reflect.h"
#include "game/ui/menu/FixResolution.h"
#include "game/ui/menu/LevelSelectScreen.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/MenuButton.h"
#include "game/ui/menu/MenuTabs.h"
#include "game/ui/menu/MobileUIInput.h"
#include "game/ui/menu/ProfileMenu.h"
#include "game/ui/menu/RankBoard.h"
#include "game/ui/menu/SelectionButton.h"
#include "game/ui/menu/ShopMenu.h"
#include "game/ui/menu/SkillPanel.h"
#include "game/ui/menu/TitleScreen.h"

namespace vexo {

// A scene that names one of these components relies on its line here, so the call has to come
// before such a scene is loaded. Changing a string breaks the scenes already saved with the old
// one, even when the class itself is untouched.
void RegisterMenuTypes() {
  RegisterComponent<MenuPage>("MenuPage");
  RegisterComponent<MainMenu>("MainMenu");
  RegisterComponent<MobileUIInput>("MobileUIInput");
  RegisterComponent<TitleScreen>("TitleScreen");
  RegisterComponent<FixResolution>("FixResolution");
  RegisterComponent<SelectionButton>("SelectionButton");
  RegisterComponent<LevelSelectScreen>("LevelSelectScreen");
  RegisterComponent<LevelSelectButton>("LevelSelectButton");
  RegisterComponent<ShopMenu>("ShopMenu");
  RegisterComponent<ShopItem>("ShopItem");
  RegisterComponent<RequirementBox>("RequirementBox");
  RegisterComponent<SkillPanel>("SkillPanel");
  RegisterComponent<SubShopMenu>("SubShopMenu");
  RegisterComponent<ProfileMenu>("ProfileMenu");
  RegisterComponent<BackEndName>("BackEndName");
  RegisterComponent<RankBoard>("RankBoard");
  RegisterComponent<RankBox>("RankBox");
  RegisterComponent<MenuButton>("MenuButton");
  RegisterComponent<MenuTabs>("MenuTabs");
}

}  // namespace vexo
