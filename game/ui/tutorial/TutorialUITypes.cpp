/*
 * Makes the tutorial components known by name and adds the handlers that their animation clips
 * call.
 */
#include "game/ui/tutorial/TutorialUITypes.h"

#include "engine/scene/Reflect.h"
#include "game/ui/tutorial/TutorialButton.h"
#include "game/ui/tutorial/TutorialMenu.h"
#include "game/ui/tutorial/TutorialPage.h"
#include "game/ui/tutorial/TutorialVideo.h"

namespace vexo {

void RegisterTutorialUITypes() {
  RegisterComponent<TutorialMenu>("TutorialMenu");
  RegisterComponent<TutorialPage>("TutorialPage");
  RegisterComponent<TutorialVideo>("TutorialVideo");
  RegisterComponent<TutorialButton>("TutorialButton");
  // Both functions keep a static flag, so a repeated call adds no second handler.
  TutorialPage::RegisterAnimationEvents();
  TutorialVideo::RegisterAnimationEvents();
}

}  // namespace vexo
