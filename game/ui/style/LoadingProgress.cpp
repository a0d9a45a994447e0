/*
 * Maps the pending scene load to a fill amount and a percentage, both drawn from one eased value
 * that restarts at zero on each enable.
 */
#include "game/ui/style/LoadingProgress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/time/Time.h"

namespace vexo {

void LoadingProgress::Reflect(FieldTable<LoadingProgress>& t) {
  t.Field("fill", &LoadingProgress::fill).Field("percent", &LoadingProgress::percent);
}

void LoadingProgress::OnEnable() {
  shown_ = target_ = 0;
  Show();
}

void LoadingProgress::Update() {
  // Progress 0.45 gives a target of 0.5; the maximum keeps a lower reading from pulling the bar
  // back.
  if (auto op = SceneManager::PendingLoad()) {
    // The file is read and checked up to 0.9; activation is the last step.
    target_ = std::max(target_, std::clamp(op->progress() / 0.9f, 0.0f, 1.0f));
  }
  float k = 1 - std::exp(-12 * Time::unscaledDeltaTime());
  shown_ += (target_ - shown_) * k;
  // Exponential easing only approaches its target, so the last 0.2 percent is snapped.
  if (target_ - shown_ < 0.002f) shown_ = target_;
  Show();
}

void LoadingProgress::Show() {
  if (fill) fill->SetFillAmount(shown_);
  if (percent) percent->SetText(std::to_string(int(std::lround(shown_ * 100))) + "%");
}

}  // namespace vexo
