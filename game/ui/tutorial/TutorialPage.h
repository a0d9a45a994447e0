#pragma once
// One instruction page: an entrance animation, a demonstration, and a next
// button that appears a moment after the page so it is read first.
#include "engine/render/Animator.h"
#include "engine/ui/Graphic.h"

namespace vexo {

class TutorialVideo;

class TutorialPage : public Behaviour {
 public:
  static void Reflect(FieldTable<TutorialPage>& t);
  // The entrance clip starts the demonstration with a "PlayVideo" event.
  static void RegisterAnimationEvents();

  // Plays the entrance and shows the next button `nextButtonDelay` s later.
  void DisplayPage();
  void PlayVideo();
  void StopVideo();
  bool NextButtonShown() const;

  // --- authored
  Ref<Animation> pageAnim;
  Ref<TutorialVideo> video;
  Ref<Image> nextButton;  // hidden until the delay has passed
  float nextButtonDelay = 2.5f;
};

}  // namespace vexo
