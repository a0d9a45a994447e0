#pragma once
// The win screen: the lap time and the crown, then the stage rewards line by
// line while gems fly into the wallet display. The level manager credits the
// rewards before it opens the screen; the screen only shows and counts.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/race/RaceScreens.h"

namespace vexo {

class GemAnimator;
class UIParticles;

class WinGameScreen : public RaceWinScreen {
 public:
  static void Reflect(FieldTable<WinGameScreen>& t);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // Called once at the finish with the lap time text, the crown grade and the rewards.
  void DisplayScreen(const std::string& record, int cIndex, int crownReward, int cubeReward) override;
  // Leaves the stage for the menu.
  void ExitLevel();
  // Plays the stage again (the current stage's scene, behind the loading
  // screen) when a spanner is left; else the notice says so and the screen stays.
  void ReloadScene();
  void LightEnabled(bool enabled);

  // The reward lines' texts for the current crown and rewards.
  std::string CrownLineText() const;
  std::string CubeLineText() const;
  // The reveal sequence is running.
  bool Revealing() const { return revealing_; }

  // --- authored
  Ref<Image> fade;
  Ref<Image> topBackground;
  std::vector<Ref<Image>> pointLight;
  Ref<Image> crown;
  Ref<Text> recordTMP;
  Ref<RectTransform> bottomButton;
  Ref<UIParticles> confetti;
  Ref<CanvasGroup> rewardFade;
  Ref<Text> rewardTMP;
  Ref<Image> gemIcon;
  std::shared_ptr<const AudioClip> victorySFX;
  Ref<GemAnimator> gemAnimator;  // the stage's wallet display
  std::array<std::string, 4> crownTextKey{"frPerfectCrownText", "frGreatCrownText", "frGoodCrownText",
                                          "frBadCrownText"};
  std::string crownStringForamtKey = "frCrownStringForamt";
  std::string cubeStringForamtKey = "frCubeStringForamt";
  std::string menuSceneName = "Main";  // where an exit goes
  Ref<Button> retryButton;  // ReloadScene
  Ref<Button> menuButton;   // ExitLevel
  // Where each reward stays listed once its line has faded (hidden until then),
  // so the rewards can still be read after the sequence: the row's first text
  // gets the line's text.
  Ref<GameObject> crownRewardRow;
  Ref<GameObject> cubeRewardRow;
  // --- runtime
  Ref<Canvas> mCanvas;
  int crownIndex = 0;
  int clearCrownReward = 0;
  int clearCubeReward = 0;
  Vector2 animateGemSpawnPosition{0};

 private:
  Routine Reveal();
  // The reward line rises 40 into its resting place while fading in.
  void ShowRewardLine(const std::string& text, float y0);
  void HideRewardLine();
  static void ListReward(GameObject* row, const std::string& text);
  bool revealing_ = false;
  ScopedConnection retryConn_, menuConn_;
};

}  // namespace vexo
