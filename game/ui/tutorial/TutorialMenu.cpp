/*
 * Walks the player through a list of pages. CanvasEnabled(true) leads through ShowTutorial to
 * Open(0); from there clicks and keys both end in NextPage, which closes the current page and
 * opens the following one, or after the last hides the block and has the race host close the
 * tutorial. currentPage is the position they all share.
 */
#include "game/ui/tutorial/TutorialMenu.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "game/ui/stage/UIButtons.h"
#include "game/ui/tutorial/TutorialPage.h"

namespace vexo {

void TutorialMenu::Reflect(FieldTable<TutorialMenu>& t) {
  t.Base<CanvasUI>().Field("page", &TutorialMenu::page).Field("block", &TutorialMenu::block);
}

void TutorialMenu::OnEnable() {
  nextConns_.clear();
  for (const Ref<TutorialPage>& p : page) {
    if (!p || !p->nextButton) continue;
    nextConns_.push_back(OnClick(p->nextButton->gameObject()->GetComponent<Button>(), this, [this] { NextPage(); }));
  }
}

void TutorialMenu::OnDisable() { nextConns_.clear(); }

void TutorialMenu::Update() {
  if (currentPage < 0 || size_t(currentPage) >= page.size()) return;
  TutorialPage* current = page[size_t(currentPage)].get();
  if (!current || !current->gameObject()->activeInHierarchy() || !current->NextButtonShown()) return;
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space) ||
      Input::GetKeyDown(KeyCode::RightArrow)) {
    NextPage();
  }
}

void TutorialMenu::CanvasEnabled(bool enabled) {
  gameObject()->SetActive(enabled);
  CanvasUI::CanvasEnabled(enabled);
  if (enabled) ShowTutorial();
}

void TutorialMenu::ShowTutorial() {
  // Pages left open by an earlier reading are closed first.
  for (size_t i = 1; i < page.size(); ++i) {
    // Page 0 is left out because Open(0) activates it right after.
    if (page[i]) page[i]->gameObject()->SetActive(false);
  }
  Open(0);
}

void TutorialMenu::Open(int index) {
  currentPage = index;
  if (size_t(index) >= page.size() || !page[size_t(index)]) return;
  TutorialPage& p = *page[size_t(index)];
  p.gameObject()->SetActive(true);
  p.DisplayPage();
}

void TutorialMenu::NextPage() {
  if (currentPage < 0 || size_t(currentPage) >= page.size()) return;
  if (TutorialPage* current = page[size_t(currentPage)].get()) {
    // Stopped while the page is still active, so its demonstration is at rest when the page opens
    // again.
    current->StopVideo();
    current->gameObject()->SetActive(false);
  }
  // With three pages, currentPage 1 gives 2 < 3 and opens page 2; from there 3 < 3 fails and the
  // tutorial ends.
  if (size_t(currentPage) + 1 < page.size()) {
    Open(currentPage + 1);
    return;
  }
  if (block) block->gameObject()->SetActive(false);
  if (RaceTutorialHost* host = RaceTutorialHost::Current()) host->CloseTutorial();
}

}  // namespace vexo
