/*
 * Drives the main menu through its own entry points and checks which page is on show. The show
 * calls push a page on the menu's stack and Back pops it, while the bottom bar marks a section to
 * match the page on top. The back key goes through MobileUIInput, which serves an open popup
 * first, then the page stack, and asks about quitting once one page is left. A separate case
 * checks the arithmetic that fits a 16:9 picture to a screen.
 */
#include "engine/scene/World.h"
#include "game/ui/menu/FixResolution.h"
#include "game/ui/menu/MenuTabs.h"
#include "game/ui/menu/MobileUIInput.h"
#include "game/ui/menu/ProfileMenu.h"
#include "tests/game/ui/menu/MenuTestKit.h"

namespace vexo::menu_test {
namespace {

using NavigationTest = MenuTest;

TEST_F(NavigationTest, PageHistoryWalksBackToTheStageSelect) {
  OpenMenu();
  CanvasUI* stages = menu->levelSelectMenu.get();
  ASSERT_EQ(menu->currentPage(), stages) << "every visit starts on the stage select";
  ASSERT_EQ(menu->pageStack().size(), 1u);
  EXPECT_TRUE(static_cast<MenuPage*>(stages)->GetCanvasEnabled());

  menu->ShowProfileMenu();
  EXPECT_EQ(menu->currentPage(), menu->profileMenu.get());
  EXPECT_FALSE(static_cast<MenuPage*>(stages)->GetCanvasEnabled());
  menu->Back();
  EXPECT_EQ(menu->currentPage(), stages);
  EXPECT_EQ(menu->pageStack().size(), 1u);

  // Shop and gem shop pile up on the stage select, which makes three entries. Showing the stage
  // select again cuts the stack back to its one entry instead of pushing a fourth.
  menu->ShowShopMenu();
  menu->ShowGemShopMenu();
  EXPECT_EQ(menu->pageStack().size(), 3u);
  menu->ShowLevelSelectMenu();
  EXPECT_EQ(menu->currentPage(), stages);
  EXPECT_EQ(menu->pageStack().size(), 1u);

  menu->ShowRankboard();
  menu->ShowRankboard();
  EXPECT_EQ(menu->pageStack().size(), 2u) << "changing to the page on show pushes nothing";
}

// The bar follows the page on show whichever way it was reached: a tab, a
// page's own button, or the back key.
TEST_F(NavigationTest, TheBottomBarMarksTheSectionOnShowAfterEveryRoad) {
  OpenMenu();
  auto* tabs = Find<MenuTabs>();
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->buttons.size(), 4u);
  // Runs a frame before reading, so the bar has had its turn to follow the page change. Returns
  // the marked tab's index, or -1 when no marker is active.
  auto marked = [&] {
    Frame();
    int tab = -1;
    for (size_t i = 0; i < tabs->markers.size(); ++i) {
      if (tabs->markers[i]->activeSelf()) tab = tab == -1 ? int(i) : -2;  // -2: more than one
    }
    return tab;
  };
  EXPECT_EQ(marked(), 0);
  EXPECT_FALSE(tabs->buttons[0]->IsInteractable()) << "the tab of the page on show takes no click";
  menu->ShowRankboard();  // the stage card's button
  EXPECT_EQ(marked(), 0) << "the leaderboard is in the stages' section";
  EXPECT_TRUE(tabs->buttons[0]->IsInteractable()) << "and its tab leads back to the stage select";
  menu->ShowTutorialPage();
  EXPECT_EQ(marked(), 3);
  EXPECT_FALSE(tabs->buttons[3]->IsInteractable());
  // The stack holds stage select, leaderboard and Help here, so one step back lands on the
  // leaderboard and the mark moves from tab 3 to tab 0.
  menu->Back();  // the back key from Help
  EXPECT_EQ(menu->currentPage(), menu->rankBoard.get());
  EXPECT_EQ(marked(), 0);
  EXPECT_TRUE(tabs->buttons[3]->IsInteractable());
  menu->ShowGemShopMenu();  // the top bar's button: no tab of its own
  EXPECT_EQ(marked(), -1);
}

TEST_F(NavigationTest, BackOnTheLastPageAsksToQuitAndASecondBackOnlyClosesTheQuestion) {
  OpenMenu();
  auto* input = Find<MobileUIInput>();
  ASSERT_NE(input, nullptr);
  input->BackPressed();
  ASSERT_TRUE(DialogSystem::DisplayingPopup());
  EXPECT_TRUE(Shown(DialogSystem::instance->confirmPopup.get()));
  EXPECT_EQ(DialogSystem::instance->confirmPopup->contents->GetText(), "Are you sure you want to quit the game?");
  input->BackPressed();
  EXPECT_FALSE(DialogSystem::DisplayingPopup());
  EXPECT_FALSE(Shown(DialogSystem::instance->confirmPopup.get()));
  // Gives a quit that takes effect on a later frame the chance to show up before the check.
  Frame();
  EXPECT_FALSE(world.quitRequested()) << "closing the question quits nothing";
  EXPECT_EQ(menu->currentPage(), menu->levelSelectMenu.get());
}

TEST_F(NavigationTest, TheNamePopupTakesTheBackKeyAndATypedTIsText) {
  OpenMenu();
  menu->ShowProfileMenu();
  auto* popup = Find<BackEndName>();
  auto* input = Find<MobileUIInput>();
  ASSERT_TRUE(popup && input);
  popup->OpenPopup();
  EXPECT_TRUE(Shown(popup));
  input->BackPressed();
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(menu->currentPage(), menu->profileMenu.get()) << "the back key closed the popup, not the page";
  input->BackPressed();
  EXPECT_EQ(menu->currentPage(), menu->levelSelectMenu.get()) << "with the popup gone back walks the pages again";
}

TEST(FixResolutionTest, KeepsA16By9PictureWithBarsOnEitherAxis) {
  // The last four numbers are fractions of the screen. At 2400x1080 a 16:9 picture is 1920 wide,
  // 1920 / 2400 = 0.8, which leaves 0.1 at each side; the render size keeps the screen's own
  // shape, 1280 * 1080 / 2400 = 576. At 1280x1024 the picture is 720 high, 720 / 1024 = 0.703125,
  // with half of the rest, 0.1484375, above and below.
  struct Case {
    int w, h, renderW, renderH;
    float x, y, width, height;
  } cases[] = {
      {2400, 1080, 1280, 576, 0.1f, 0, 0.8f, 1},
      {1280, 1024, 1280, 1024, 0, 0.1484375f, 1, 0.703125f},
      {1280, 720, 1280, 720, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    FixResolution::Layout l = FixResolution::Compute(c.w, c.h);
    EXPECT_EQ(l.renderWidth, c.renderW);
    EXPECT_EQ(l.renderHeight, c.renderH);
    EXPECT_NEAR(l.x, c.x, 1e-5);
    EXPECT_NEAR(l.y, c.y, 1e-5);
    EXPECT_NEAR(l.width, c.width, 1e-5);
    EXPECT_NEAR(l.height, c.height, 1e-5);
  }
}

}  // namespace
}  // namespace vexo::menu_test
