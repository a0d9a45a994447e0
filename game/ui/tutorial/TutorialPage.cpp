/*
 * Runs one page: DisplayPage restarts the entrance clip and a timer for the next button, and the
 * clip's event starts the demonstration through PlayVideo.
 */
#include "game/ui/tutorial/TutorialPage.h"

#include "engine/scene/GameObject.h"
#include "game/ui/tutorial/TutorialVideo.h"

namespace vexo {

void TutorialPage::Reflect(FieldTable<TutorialPage>& t) {
  t.Field("pageAnim", &TutorialPage::pageAnim)
      .Field("video", &TutorialPage::video)
      .Field("nextButton", &TutorialPage::nextButton)
      .Field("nextButtonDelay", &TutorialPage::nextButtonDelay);
}

void TutorialPage::RegisterAnimationEvents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterAnimationEvent<TutorialPage>("PlayVideo", &TutorialPage::PlayVideo);
}

void TutorialPage::DisplayPage() {
  // A page shown again starts over: its button waits again.
  CancelInvoke();
  if (nextButton) nextButton->gameObject()->SetActive(false);
  if (pageAnim) {
    pageAnim->Stop();
    pageAnim->Play();
  }
  // The delay counts from this call, not from the end of the entrance clip: by default the button
  // appears 2.5 s after the page opens.
  Invoke(
      [this] {
        if (nextButton) nextButton->gameObject()->SetActive(true);
      },
      nextButtonDelay);
}

void TutorialPage::PlayVideo() {
  if (video) video->PlayVideo();
}

void TutorialPage::StopVideo() {
  if (video) video->StopVideo();
}

// Tests the whole hierarchy, so a button on an inactive page counts as not shown.
bool TutorialPage::NextButtonShown() const { return nextButton && nextButton->gameObject()->activeInHierarchy(); }

}  // namespace vexo
