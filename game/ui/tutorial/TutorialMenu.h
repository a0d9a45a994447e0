#pragma once
// The tutorial stage's instruction pages, read one after the other; the last
// page's next button hands the stage back to the tutorial manager.
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/race/RaceTutorial.h"

namespace vexo {

class TutorialPage;

class TutorialMenu : public RaceTutorialMenu {
 public:
  static void Reflect(FieldTable<TutorialMenu>& t);
  void OnEnable() override;
  void OnDisable() override;
  // Return, Space or the right arrow turn the page once its next button shows.
  void Update() override;

  // Activates or deactivates the menu's object and canvas; opening starts at page 0.
  void CanvasEnabled(bool enabled) override;
  void ShowTutorial();
  // The pages' next button.
  void NextPage();

  // --- authored
  std::vector<Ref<TutorialPage>> page;  // in reading order
  Ref<Image> block;                     // behind the pages
  // --- runtime
  int currentPage = 0;

 private:
  void Open(int index);
  std::vector<ScopedConnection> nextConns_;
};

}  // namespace vexo
