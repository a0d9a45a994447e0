/*
 * Tests the stage select: moving between stages, what the card shows for each, and starting one. A
 * single card is refilled on every move, so several tests go to a second stage and look for
 * leftovers of the first. The chosen index and the stage results live in the game manager, which
 * is why saved values are put there before the menu is opened.
 */
#include "game/data/VexoData.h"
#include "game/ui/menu/LevelSelectScreen.h"
#include "game/ui/menu/SelectionButton.h"
#include "tests/game/ui/menu/MenuTestKit.h"

namespace vexo::menu_test {
namespace {

class StageSelectTest : public MenuTest {
 protected:
  void Open(std::vector<LevelItem> stages) {
    // The manager comes first, or OpenMenu would make one with its own three stages.
    MakeGameManager(std::move(stages));
    OpenMenu();
    page = Find<LevelSelectScreen>();
    ASSERT_TRUE(page && page->selection && page->leftButton && page->rightButton);
  }
  bool LeftShown() const { return page->leftButton->gameObject()->activeSelf(); }
  bool RightShown() const { return page->rightButton->gameObject()->activeSelf(); }
  LevelSelectScreen* page = nullptr;
};

TEST_F(StageSelectTest, ArrowsStopAtBothEndsAndTheIndexIsRemembered) {
  Open({Stage("1"), Stage("2"), Stage("3"), Stage("4")});
  EXPECT_EQ(page->currentIndex, 0);
  EXPECT_FALSE(LeftShown());
  EXPECT_TRUE(RightShown());
  page->MoveSelection(-1);
  EXPECT_EQ(page->currentIndex, 0) << "a hidden arrow's direction changes nothing";

  page->MoveSelection(1);
  EXPECT_TRUE(LeftShown());
  EXPECT_TRUE(page->rightButton->playing()) << "leaving the first stage nudges the right arrow";
  page->MoveSelection(1);
  page->MoveSelection(1);
  EXPECT_EQ(page->currentIndex, 3);
  EXPECT_FALSE(RightShown());
  page->MoveSelection(1);
  EXPECT_EQ(page->currentIndex, 3);
  EXPECT_EQ(page->selection->levelName->GetText(), "Stage 4");

  page->MoveSelection(-1);
  EXPECT_EQ(gm->GetIndexPlayedStage(), 2) << "saved on every move";
  // Leaving the menu and coming back reopens on the third stage.
  SceneManager::LoadSceneNow(world, "Main");
  // The opening runs again after the reload. The old page went with its scene, so the screen has
  // to be looked up anew.
  Run(1.2);
  auto* again = Find<LevelSelectScreen>();
  EXPECT_EQ(again->currentIndex, 2);
  EXPECT_EQ(again->selection->levelName->GetText(), "Stage 3");
}

TEST_F(StageSelectTest, AStageWithoutAPictureShowsNoneRatherThanTheLastOne) {
  LevelItem pictured = Stage("1");
  // Only the first stage gets a picture. On the second the image is switched off, since the shared
  // card would otherwise go on showing the podium.
  pictured.minimap = AssetLink<Sprite>("ui/podium");
  Open({pictured, Stage("2")});
  Image* map = page->selection->map.get();
  EXPECT_TRUE(map->enabled());
  EXPECT_EQ(AssetDatabase::PathOf(map->sprite.get()), "ui/podium");
  page->MoveSelection(1);
  EXPECT_FALSE(map->enabled());
  page->MoveSelection(-1);
  EXPECT_TRUE(map->enabled());
}

TEST_F(StageSelectTest, ASavedIndexBeyondAShrunkCatalogueShowsTheLastStage) {
  MakeGameManager({Stage("1"), Stage("2")});
  // Index 7 with two stages is brought down to 1, the last valid one. It is set between making the
  // manager and loading the menu, so Open cannot be used here.
  gm->SetIndexPlayedStage(7, true);  // saved when the catalogue was longer
  OpenMenu();
  page = Find<LevelSelectScreen>();
  EXPECT_EQ(page->currentIndex, 1);
  EXPECT_EQ(page->selection->levelName->GetText(), "Stage 2");
  EXPECT_FALSE(RightShown());
}

TEST_F(StageSelectTest, AnUnfinishedStageShowsNoTimeAFaintCrownAndItsSavedCubes) {
  MakeGameManager({Stage("1"), Stage("2")});
  // Two of three cubes are set, so the card reads "x2" although the stage was never completed.
  gm->GetLevelSave("1")->earnedBlueCube = {true, false, true};
  StageSaveState* second = gm->GetLevelSave("2");
  second->isCompleted = true;
  // The digits are read in pairs, 01:23:45. They are not a count of hundredths, which would come
  // to 02:03:45.
  second->score = -12345;
  second->crown = 1;
  OpenMenu();
  page = Find<LevelSelectScreen>();
  LevelSelectButton* card = page->selection.get();
  EXPECT_EQ(card->record->GetText(), "--:--:--");
  EXPECT_EQ(card->cubeEarned->GetText(), "x2");
  EXPECT_EQ(card->crown->GetColor(), Color(1, 1, 1, 0.39f));
  page->MoveSelection(1);
  EXPECT_EQ(card->record->GetText(), "01:23:45");
  EXPECT_EQ(card->crown->GetColor(), VexoData::CrownColor(1));
}

TEST_F(StageSelectTest, WithoutSpannersOnlyTheTutorialStarts) {
  Open({Stage("1"), Stage("2", true)});
  gm->SetSpannerAmount(0, true);
  LevelSelectButton* card = page->selection.get();
  card->ButtonClicked();
  EXPECT_EQ(NoticeText(), "Not enough spanner.");
  EXPECT_TRUE(loaded.empty());
  // A refused press leaves the button usable; a press that starts a stage locks it.
  EXPECT_TRUE(card->selectButton->IsInteractable());
  DialogSystem::HideNotice();

  // The second stage is the tutorial. The card swaps its canvases and starts it with no spanners
  // left.
  page->MoveSelection(1);
  EXPECT_FALSE(card->normalCanavs->enabled());
  EXPECT_TRUE(card->tutorialCanvas->enabled());
  card->ButtonClicked();
  EXPECT_EQ(loaded, std::vector<std::string>{"Stage2"});
  // Exactly one stop also shows that the refused press left the music playing.
  EXPECT_EQ(bgmStops, 1);
  EXPECT_FALSE(card->selectButton->IsInteractable()) << "no second press";
}

}  // namespace
}  // namespace vexo::menu_test
