/*
 * Switches between menu pages and keeps the way back on a stack. Start slides the moving elements
 * into place, and DisplayDefaultMenu then lifts the blocker and opens the stage select. A switch
 * hides the old page first, then ActivateCurrentPage shows the new one and pushes it.
 */
#include "game/ui/menu/MainMenu.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/UITweens.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"

namespace vexo {

void MainMenu::Reflect(FieldTable<MainMenu>& t) {
  t.Field("levelSelectMenu", &MainMenu::levelSelectMenu)
      .Field("profileMenu", &MainMenu::profileMenu)
      .Field("shopMenu", &MainMenu::shopMenu)
      .Field("spannerShopMenu", &MainMenu::spannerShopMenu)
      .Field("gemShopMenu", &MainMenu::gemShopMenu)
      .Field("rankBoard", &MainMenu::rankBoard)
      .Field("tutorialMenu", &MainMenu::tutorialMenu)
      .Field("moveUI", &MainMenu::moveUI)
      .Field("block", &MainMenu::block)
      .Field("exitGameConfirmTextKey", &MainMenu::exitGameConfirmTextKey);
}

Event<>& MainMenu::onInteractive() {
  static Event<> event;
  return event;
}

void MainMenu::Start() {
  for (auto& element : moveUI) {
    if (!element) continue;
    Vector2 home = element->anchoredPosition();
    element->SetAnchoredPosition(home + Vector2(0, 100));
    Tweens::AnchorPos(element.get(), home, 1.0f).SetEase(Ease::OutBack);
  }
  // Waits a little longer than the 1 s slide, so the pages open once it has ended.
  Invoke([this] { DisplayDefaultMenu(); }, 1.1f);
}

void MainMenu::DisplayDefaultMenu() {
  if (block) block->gameObject()->SetActive(false);
  Back(levelSelectMenu.get());
  if (!interactive_) {
    interactive_ = true;
    onInteractive().Invoke();
  }
}

void MainMenu::ActivateCurrentPage(CanvasUI* page) {
  mCurrentPage = page;
  if (!page) return;
  page->CanvasEnabled(true);
  mPageStack.emplace_back(page);
}

void MainMenu::DeactivateCurrentPage() {
  if (mCurrentPage) mCurrentPage->CanvasEnabled(false);
}

void MainMenu::ChangePage(CanvasUI* page) {
  if (page == mCurrentPage.get()) return;
  DeactivateCurrentPage();
  ActivateCurrentPage(page);
}

void MainMenu::Back(CanvasUI* page) {
  while (!mPageStack.empty()) {
    Ref<CanvasUI> top = mPageStack.back();
    mPageStack.pop_back();
    // The page is popped too because ActivateCurrentPage pushes it again: with [levels, shop,
    // gems], Back(shop) leaves [levels] and ends as [levels, shop]. A page not on the stack
    // empties it.
    if (top.get() == page) break;
  }
  DeactivateCurrentPage();
  ActivateCurrentPage(page);
}

void MainMenu::SafeBack(CanvasUI* page) {
  // Nothing is popped here: from [levels, shop], SafeBack(levels) gives [levels, shop, levels].
  DeactivateCurrentPage();
  ActivateCurrentPage(page);
}

void MainMenu::Back() {
  if (mPageStack.size() > 1) {
    DeactivateCurrentPage();
    mPageStack.pop_back();
    Ref<CanvasUI> below = mPageStack.back();
    // Popped as well, since showing it pushes it back.
    mPageStack.pop_back();
    ActivateCurrentPage(below.get());
    return;
  }
  if (DialogSystem::DisplayingPopup()) return;
  DialogSystem::Confirm(LocalizationManager::GetDynamicText(exitGameConfirmTextKey), [this] { ExitGame(); });
}

void MainMenu::ExitGame() {
  Log::Info("QuitGame!");
  Application::Quit();
}

}  // namespace vexo
