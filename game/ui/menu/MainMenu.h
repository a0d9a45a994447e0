#pragma once
// The main menu: one page on show at a time, with a history stack that the
// back action walks; on the last page back asks whether to quit the game.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "game/core/CanvasUI.h"
#include "game/core/Singleton.h"

namespace vexo {

class MainMenu : public Singleton<MainMenu> {
 public:
  static void Reflect(FieldTable<MainMenu>& t);

  void Start() override;

  void ActivateCurrentPage(CanvasUI* page);
  void DeactivateCurrentPage();
  void ChangePage(CanvasUI* page);
  // Pops until `page` itself has been popped (or the stack is empty), then shows it.
  void Back(CanvasUI* page);
  void SafeBack(CanvasUI* page);
  // The back key: the page below, else (with no popup open) the exit question.
  void Back();
  void ExitGame();
  // After the opening animation: the stage select, alone on the stack.
  void DisplayDefaultMenu();

  void ShowLevelSelectMenu() { Back(levelSelectMenu.get()); }
  void ShowProfileMenu() { ChangePage(profileMenu.get()); }
  void ShowShopMenu() { ChangePage(shopMenu.get()); }
  void ShowSpannerShopMenu() { ChangePage(spannerShopMenu.get()); }
  void ShowGemShopMenu() { ChangePage(gemShopMenu.get()); }
  void ShowRankboard() { ChangePage(rankBoard.get()); }
  void ShowTutorialPage() { ChangePage(tutorialMenu.get()); }

  CanvasUI* currentPage() const { return mCurrentPage.get(); }
  const std::vector<Ref<CanvasUI>>& pageStack() const { return mPageStack; }
  // True once the opening animation is over and the pages take input.
  bool interactive() const { return interactive_; }
  // Raised once, when the menu first takes input.
  static Event<>& onInteractive();

  // --- authored
  Ref<CanvasUI> levelSelectMenu;
  Ref<CanvasUI> profileMenu;
  Ref<CanvasUI> shopMenu;
  Ref<CanvasUI> spannerShopMenu;
  Ref<CanvasUI> gemShopMenu;
  Ref<CanvasUI> rankBoard;
  Ref<CanvasUI> tutorialMenu;
  // Elements that drop into place when the menu opens (jump 100 up, slide back over 1 s).
  std::vector<Ref<RectTransform>> moveUI;
  Ref<Graphic> block;  // full-screen input blocker during the opening
  std::string exitGameConfirmTextKey = "exitGameConfirmText";

  // --- runtime
  Ref<CanvasUI> mCurrentPage;
  std::vector<Ref<CanvasUI>> mPageStack;

 private:
  bool interactive_ = false;
};

}  // namespace vexo
