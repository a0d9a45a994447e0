#pragma once
// The stage select: one stage card at a time with arrows through the
// catalogue. The stage on show is saved, so the menu reopens on it.
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/data/LevelList.h"
#include "game/ui/menu/MenuPage.h"

namespace vexo {

class GameManager;
class SelectionButton;

// The stage card: its normal or tutorial face, the saved cubes, crown and best time.
class LevelSelectButton : public Behaviour {
 public:
  static void Reflect(FieldTable<LevelSelectButton>& t);
  void Initialize(const LevelList::Item& item);
  void ButtonClicked();
  void ShowLeaderboard();

  // --- authored
  Ref<Canvas> normalCanavs;
  Ref<Canvas> tutorialCanvas;
  Ref<Text> levelName;
  Ref<Text> cubeEarned;
  Ref<Image> map;
  Ref<Image> crown;
  Ref<Text> record;
  Ref<Button> selectButton;
  // --- runtime
  LevelList::Item mItem;
};

class LevelSelectScreen : public MenuPage {
 public:
  static void Reflect(FieldTable<LevelSelectScreen>& t);
  void Start() override;
  void MoveSelection(int sign);
  void MoveLeft() { MoveSelection(-1); }
  void MoveRight() { MoveSelection(1); }

  // --- authored
  Ref<LevelSelectButton> selection;
  Ref<SelectionButton> rightButton;
  Ref<SelectionButton> leftButton;
  // --- runtime
  std::shared_ptr<const LevelList> mLevelList;
  int currentIndex = 0;
  int levelAmount = 0;
  Ref<GameManager> mGameManager;

 private:
  void UpdateArrows();
};

}  // namespace vexo
