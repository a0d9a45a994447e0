/*
 * Accumulates frame time into a clock, formats it as text and a sortable score, and moves a grade
 * index up as thresholds are passed. Static events drive the clock: an enabled Timer is subscribed
 * to them, and Update does nothing until the play event sets the active flag. While active, Update
 * adds time every frame but refreshes the label and grade at a throttled pace, so stopping has to
 * finish the grading. A split takes the current time, gets a difference from RunRecorder and
 * passes both to DisplayLapTime, whose coroutine animates the banner.
 */
#include "game/stage/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/tween/Tween.h"
#include "game/data/VexoData.h"
#include "game/stage/RunRecorder.h"

namespace vexo {

Event<> Timer::OnResetTimer;
Event<> Timer::OnPlayTimer;
Event<> Timer::OnStopTimer;
Event<> Timer::OnDisplayLapTime;

namespace {
struct TimeParts {
  int minutes, seconds, hundredths;
};

// Truncates rather than rounds: 83.456 gives 1 minute, 23 seconds and 45 hundredths. Expects a
// time of zero or more.
TimeParts Split(float t) {
  const int whole = int(t);
  // Remainder in floating point so 59.999 stays in its own second; capped so it never shows 100.
  const int hundredths = std::min(99, int(std::fmod(t * 100.0f, 100.0f)));
  return {whole / 60, whole % 60, hundredths};
}
}  // namespace

std::string Timer::GetTimeString(float time) {
  const TimeParts p = Split(time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.minutes, p.seconds, p.hundredths);
  return text;
}

int Timer::GetTimeScore(float time) {
  const TimeParts p = Split(time);
  // The digits line up as mmsscc, so 1:23:45 scores -12345, and times that display alike score
  // alike.
  return -(p.minutes * 10000 + p.seconds * 100 + p.hundredths);
}

void Timer::Reflect(FieldTable<Timer>& t) {
  t.Field("timerTMP", &Timer::timerTMP)
      .Field("displayLapTime", &Timer::displayLapTime)
      .Field("crown", &Timer::crown)
      .Field("updateTime", &Timer::updateTime);
}

void Timer::OnEnable() {
  resetConn_ = OnResetTimer.Connect(this, [this] { ResetTiemer(); });
  playConn_ = OnPlayTimer.Connect(this, [this] { PlayTimer(); });
  stopConn_ = OnStopTimer.Connect(this, [this] { StopTimer(); });
  lapConn_ = OnDisplayLapTime.Connect(this, [this] { ShowLapTime(); });
}

void Timer::OnDisable() {
  resetConn_.Disconnect();
  playConn_.Disconnect();
  stopConn_.Disconnect();
  lapConn_.Disconnect();
}

void Timer::Start() { SetTimerText("00:00:00"); }

void Timer::Update() {
  if (!isActive) return;
  const float dt = Time::deltaTime();
  currentTime += dt;
  // The frame that uses up the count does not refresh; the next one does. With 0.01 s and 16 ms
  // frames, the label changes every second frame.
  if (count > 0) {
    count -= dt;
  } else {
    SetTimerText(GetTimeString(currentTime));
    EvaluateCrown();
    count = updateTime;
  }
}

bool Timer::EvaluateCrown() {
  // A time exactly on a threshold keeps its grade. The size check also ends the catch-up loop in
  // StopTimer: with limits 60, 75 and 90, a time of 80 stops at index 2.
  if (timeLimitIndex < int(timeLimits.size()) && currentTime > timeLimits[size_t(timeLimitIndex)]) {
    ++timeLimitIndex;
    ApplyCrownColor();
    return true;
  }
  return false;
}

void Timer::ApplyCrownColor() {
  // The index can reach the number of thresholds, so it is capped to the last available colour.
  crownTint = VexoData::CrownColor(std::min(timeLimitIndex, VexoData::crownLength - 1));
  if (crown) crown->SetColor(crownTint);
}

void Timer::SetTimerText(std::string text) {
  timerText = std::move(text);
  if (timerTMP) timerTMP->SetText(timerText);
}

void Timer::ResetTiemer() {
  // Zero makes the next active Update refresh at once.
  count = 0;
  SetTimerText("00:00:00");
  timeLimitIndex = 0;
  currentTime = 0;
  ApplyCrownColor();
}

void Timer::PlayTimer() { isActive = true; }

void Timer::StopTimer() {
  isActive = false;
  // The display refresh grades at most one threshold per 0.01 s and may not
  // have run since the last frames of the lap: catch up with the final time.
  while (EvaluateCrown()) {
  }
}

void Timer::ShowLapTime() {
  // Asked before the banner is checked, so the recorder gets the split even on a clock without
  // one.
  const std::optional<float> delta = RunRecorder::Instance().Split(currentTime);
  if (displayLapTime) displayLapTime->DisplayTime(GetTimeString(currentTime), delta);
}

std::string DisplayLapTime::DeltaText(float delta) {
  // Ahead in green, behind in red, and "+0.00" for a tie.
  const int hundredths = int(std::lround(std::fabs(delta) * 100));
  char text[64];
  // The sign and colour follow the rounded value: -0.004 rounds to 0 and shows as +0.00 in the
  // second colour, while -0.42 keeps its minus.
  std::snprintf(text, sizeof text, "<color=%s>%s%d.%02d</color>", delta < 0 && hundredths > 0 ? "#37D67A" : "#FF5A4E",
                delta < 0 && hundredths > 0 ? "-" : "+", hundredths / 100, hundredths % 100);
  return text;
}

void Timer::SetTimeLimits(const std::vector<float>& limits) {
  // Grading tests only the entry at the current index, so the combined list must stay ascending
  // across calls.
  timeLimits.insert(timeLimits.end(), limits.begin(), limits.end());
}

void Timer::CanvasEnabled(bool enabled) {
  canvasEnabled = enabled;
  if (auto* canvas = GetComponent<Canvas>()) canvas->SetEnabled(enabled);
}

// ---------------------------------------------------------------------------

void DisplayLapTime::Reflect(FieldTable<DisplayLapTime>& t) {
  t.Field("timeTMP", &DisplayLapTime::timeTMP)
      .Field("leftLine", &DisplayLapTime::leftLine)
      .Field("rightLine", &DisplayLapTime::rightLine)
      .Field("lineStartX", &DisplayLapTime::lineStartX)
      .Field("lineEndX", &DisplayLapTime::lineEndX);
}

void DisplayLapTime::Awake() { fadeGroup = GetComponent<CanvasGroup>(); }

void DisplayLapTime::SetAlpha(float a) {
  if (fadeGroup) {
    fadeGroup->SetAlpha(a);
  } else {
    alpha_ = a;
  }
}

void DisplayLapTime::DisplayTime(const std::string& time, std::optional<float> bestDelta) {
  lapTime = bestDelta ? time + "  " + DeltaText(*bestDelta) : time;
  StartRoutine(Show());
}

Routine DisplayLapTime::Show() {
  auto placeLine = [](Transform* line, float x) {
    if (!line) return;
    Vector3 p = line->localPosition();
    p.x = x;
    line->SetLocalPosition(p);
  };
  auto fade = [this](float to) {
    Tweens::To([this] { return Alpha(); }, [this](float a) { SetAlpha(a); }, to, 1.1f, this);
  };
  auto slide = [](Transform* line, float to) {
    if (line) Tweens::LocalMoveX(line, to, 1.1f).SetEase(Ease::OutQuad);
  };

  // Start values are set before the tweens, which are given only their targets; an earlier run may
  // have left the lines elsewhere.
  SetAlpha(0);
  placeLine(leftLine.get(), -lineStartX);
  placeLine(rightLine.get(), lineStartX);
  timeText = lapTime;
  if (timeTMP) timeTMP->SetText(timeText);

  fade(1);
  slide(leftLine.get(), -lineEndX);
  slide(rightLine.get(), lineEndX);
  // The tweens are not awaited, so these 3 s include the 1.1 s fade-in, leaving about 1.9 s at
  // full opacity.
  co_await WaitForSeconds(3);
  fade(0);
  slide(leftLine.get(), -lineStartX);
  slide(rightLine.get(), lineStartX);
}

}  // namespace vexo
