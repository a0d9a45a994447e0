#pragma once
// The race clock: lap time on scaled game time, the time text and score, the
// crown grade against the stage's thresholds, and the split-time banner.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace vexo {

// The split-time banner shown when the car passes a checkpoint.
class DisplayLapTime : public Behaviour {
 public:
  static void Reflect(FieldTable<DisplayLapTime>& t);

  // Fades the banner in with `time` (and, when there is a personal best to
  // compare with, the difference to its split here), holds it 3 s, fades it
  // out. A second call while one runs starts another run; both play to their end.
  void DisplayTime(const std::string& time, std::optional<float> bestDelta = std::nullopt);
  // "−0.42" in green when ahead, "+1.07" in red when behind (rich text).
  static std::string DeltaText(float delta);

  void Awake() override;

  // --- authored
  Ref<Text> timeTMP;
  Ref<Transform> leftLine;
  Ref<Transform> rightLine;
  float lineStartX = 220;
  float lineEndX = 20;
  // --- runtime
  std::string timeText;  // what the banner's label shows

  // The banner's fade (the fade group's alpha).
  float Alpha() const { return fadeGroup ? fadeGroup->alpha : alpha_; }

 private:
  std::string lapTime;
  Ref<CanvasGroup> fadeGroup;  // on this object, found on Awake
  void SetAlpha(float a);
  Routine Show();
  float alpha_ = 0;  // stands in for the fade group when there is none
};

class Timer : public Behaviour {
 public:
  static void Reflect(FieldTable<Timer>& t);

  // Raised by the level manager and the checkpoints; every active clock runs
  // ResetTiemer, PlayTimer, StopTimer and ShowLapTime respectively.
  static Event<> OnResetTimer;
  static Event<> OnPlayTimer;
  static Event<> OnStopTimer;
  static Event<> OnDisplayLapTime;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  bool IsActive() const { return isActive; }
  std::string getCurrentTimeString() const { return GetTimeString(currentTime); }
  int getCurrentTimeScore() const { return GetTimeScore(currentTime); }
  int TimeLimitIndex() const { return timeLimitIndex; }
  int GetCrown() const { return timeLimitIndex; }

  // Clears the time and the grade; a running clock keeps running.
  void ResetTiemer();
  void PlayTimer();
  // Stops the clock and grades the final time against every threshold it has
  // passed, so the grade read at the finish matches the time read with it.
  void StopTimer();
  // Hands the current time to the split-time banner (a DisplayLapTime).
  void ShowLapTime();
  // Appends the stage's thresholds (seconds, ascending).
  void SetTimeLimits(const std::vector<float>& limits);

  // One grading step: at most one grade is lost per call. Returns whether it moved.
  bool EvaluateCrown();
  void CanvasEnabled(bool enabled);

  // "mm:ss:cc"; minutes keep counting past 59.
  static std::string GetTimeString(float time);
  // -(mm*10000 + ss*100 + cc): a faster time has a greater score.
  static int GetTimeScore(float time);

  // --- authored
  Ref<Text> timerTMP;
  Ref<DisplayLapTime> displayLapTime;
  Ref<Image> crown;
  // --- runtime
  float currentTime = 0;
  std::vector<float> timeLimits;
  float updateTime = 0.01f;
  float count = 0;
  std::string timerText;  // what the clock's label shows (kept without a label too)
  Color crownTint;        // colour of the crown icon
  bool canvasEnabled = true;  // the clock's canvas (on this object) is shown

 private:
  int timeLimitIndex = 0;
  bool isActive = false;
  void ApplyCrownColor();
  void SetTimerText(std::string text);
  ScopedConnection resetConn_, playConn_, stopConn_, lapConn_;
};

}  // namespace vexo
