/*
 * Fills one stage card from a catalogue entry and its saved result, and steps that card through
 * the catalogue. Start takes the list, its length and the saved index from the game manager, and
 * the moves and arrows then work on those three. A move refills the same card through Initialize,
 * which keeps the entry in mItem, so the card's own buttons act on the stage on show.
 */
#include "game/ui/menu/LevelSelectScreen.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "game/data/GameManager.h"
#include "game/data/VexoData.h"
#include "game/services/BackendConfig.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/menu/RankBoard.h"
#include "game/ui/menu/SelectionButton.h"

namespace vexo {

void LevelSelectButton::Reflect(FieldTable<LevelSelectButton>& t) {
  t.Field("normalCanavs", &LevelSelectButton::normalCanavs)
      .Field("tutorialCanvas", &LevelSelectButton::tutorialCanvas)
      .Field("levelName", &LevelSelectButton::levelName)
      .Field("cubeEarned", &LevelSelectButton::cubeEarned)
      .Field("map", &LevelSelectButton::map)
      .Field("crown", &LevelSelectButton::crown)
      .Field("record", &LevelSelectButton::record)
      .Field("selectButton", &LevelSelectButton::selectButton);
}

void LevelSelectButton::Initialize(const LevelList::Item& item) {
  mItem = item;
  if (!item) return;
  if (levelName) levelName->SetText(item->name.GetLocalizeContent(LocalizationManager::mLanguage));
  if (map) {
    // A stage without a picture shows the card's frame (and what is drawn on
    // it), never a blank image or the picture of the stage shown before.
    map->SetEnabled(bool(item->minimap));
    if (item->minimap) map->SetSprite(item->minimap.Get());
  }
  if (normalCanavs) normalCanavs->SetEnabled(!item->tutorial);
  if (tutorialCanvas) tutorialCanvas->SetEnabled(item->tutorial);
  // The save is not read for a tutorial; the cube, crown and record widgets are left as they are.
  if (item->tutorial) return;
  if (!GameManager::instanceExists) return;
  const StageSaveState* save = GameManager::instance->GetLevelSave(item->id);
  if (!save) return;
  // The cubes are stored as one flag each, so the number shown is the count of set flags: {true,
  // false, true} gives "x2".
  int cubes = int(std::count(save->earnedBlueCube.begin(), save->earnedBlueCube.end(), true));
  if (cubeEarned) cubeEarned->SetText("x" + std::to_string(cubes));
  if (crown) {
    // A negative value means no crown and gives a faint white; 0 and up are grades with a colour
    // of their own.
    crown->SetColor(save->crown < 0 ? Color(1, 1, 1, 0.39f) : VexoData::CrownColor(save->crown));
  }
  if (record) record->SetText(save->isCompleted ? BackendConfig::ScoreToRecordTime(save->score) : "--:--:--");
}

void LevelSelectButton::ButtonClicked() {
  if (!mItem) return;
  // Tutorials start without a spanner. For other stages the amount is only checked here, not
  // spent.
  if (!mItem->tutorial && GameManager::instanceExists && GameManager::instance->GetSpannerAmount() == 0) {
    DialogSystem::Notice(LocalizationManager::GetDynamicText("notEnoughSpanner"));
    return;
  }
  MenuServices::Sound().StopBGM();
  // The scene loads asynchronously, so the button is switched off first to keep a second click
  // from starting another load.
  if (selectButton) selectButton->SetInteractable(false);
  MenuServices::Scenes().LoadLevelScene(mItem->sceneName);
}

void LevelSelectButton::ShowLeaderboard() {
  if (!MainMenu::instanceExists) return;
  MainMenu::instance->ChangePage(MainMenu::instance->rankBoard.get());
  // Sent after the page change, and it carries this card's stage to whoever listens for the board.
  RankBoard::onDisplayLeaderboard().Invoke(mItem);
}

void LevelSelectScreen::Reflect(FieldTable<LevelSelectScreen>& t) {
  t.Base<MenuPage>();
  t.Field("selection", &LevelSelectScreen::selection)
      .Field("rightButton", &LevelSelectScreen::rightButton)
      .Field("leftButton", &LevelSelectScreen::leftButton);
}

void LevelSelectScreen::Start() {
  if (!GameManager::instanceExists) return;
  mGameManager = GameManager::instance.get();
  mLevelList = mGameManager->levelList;
  levelAmount = mLevelList ? mLevelList->Count() : 0;
  if (levelAmount == 0) return;
  // A saved index from a longer catalogue (or a damaged save) shows the
  // nearest stage that still exists instead of reading past the end.
  currentIndex = std::clamp(mGameManager->GetIndexPlayedStage(), 0, levelAmount - 1);
  if (selection) selection->Initialize((*mLevelList)[currentIndex]);
  UpdateArrows();
}

void LevelSelectScreen::UpdateArrows() {
  if (leftButton) leftButton->gameObject()->SetActive(currentIndex > 0);
  if (rightButton) rightButton->gameObject()->SetActive(currentIndex < levelAmount - 1);
}

void LevelSelectScreen::MoveSelection(int sign) {
  // The count stays 0 until Start finds a filled list, so this test also guards the use of
  // mLevelList below.
  if (levelAmount == 0 || (sign != 1 && sign != -1)) return;
  const int last = levelAmount - 1;
  if ((sign == -1 && currentIndex == 0) || (sign == 1 && currentIndex == last)) return;
  // Both tests read the index before the step and must stay above the change to it. With 5 stages,
  // a right move from 0 replays the right arrow and a left move from 4 the left one.
  if (sign == 1 && currentIndex == 0 && rightButton) rightButton->RePlay();
  if (sign == -1 && currentIndex == last && leftButton) leftButton->RePlay();
  currentIndex += sign;
  if (selection) selection->Initialize((*mLevelList)[currentIndex]);
  UpdateArrows();
  if (mGameManager) mGameManager->SetIndexPlayedStage(currentIndex, true);
}

}  // namespace vexo
