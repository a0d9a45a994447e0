/*
 * Flies pooled gems into the wallet icon and counts the label up. OnFirstFrame fills gemQueue;
 * PlayGemAnimation sets the start and target points and starts GemAnimate, which takes gems from
 * the front of the queue and tweens them one after another. Arrive puts each landed gem at the
 * back again, and the landing of the first launched gem starts GemCounter. The two points are
 * shared members, so a second call during spawning also redirects the gems the first run has yet
 * to launch.
 */
#include "game/ui/stage/GemAnimator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/Poolable.h"
#include "game/core/Utility.h"
#include "game/ui/stage/UISound.h"

namespace vexo {

void GemAnimator::Reflect(FieldTable<GemAnimator>& t) {
  t.Base<Gem>()
      .Field("gemIcon", &GemAnimator::gemIcon)
      .Field("gemTemplate", &GemAnimator::gemTemplate)
      .Field("burstTemplate", &GemAnimator::burstTemplate)
      .Field("gemContainer", &GemAnimator::gemContainer)
      .Field("spawnTerm", &GemAnimator::spawnTerm)
      .Field("spread", &GemAnimator::spread)
      .Field("gemMinScale", &GemAnimator::gemMinScale)
      .Field("gemMaxScale", &GemAnimator::gemMaxScale)
      .Field("animationMinDuration", &GemAnimator::animationMinDuration)
      .Field("animationMaxDuration", &GemAnimator::animationMaxDuration)
      .Field("minGemAmount", &GemAnimator::minGemAmount)
      .Field("maxGemAmount", &GemAnimator::maxGemAmount)
      .Field("spawnSound", &GemAnimator::spawnSound)
      .Field("earnSound", &GemAnimator::earnSound)
      .Field("gemCapacity", &GemAnimator::gemCapacity);
}

int GemAnimator::SpawnAmount(int reward, int minAmount, int maxAmount) {
  // With the default limits of 2 and 5, a reward of 100 gives 2.5, rounded up to 3 gems; 10 gives
  // 1, raised to 2; 1000 gives 25, cut to 5.
  const int perForty = int(std::ceil(double(reward) / 40.0));
  // std::clamp needs its upper bound to be no less than its lower one, so a maximum authored below
  // the minimum is lifted to it.
  return std::clamp(perForty, minAmount, std::max(minAmount, maxAmount));
}

void GemAnimator::OnFirstFrame() {
  Gem::OnFirstFrame();
  if (gemIcon) targetPosition = gemIcon->transform()->position() + Vector3(0, 0, 5);
  if (!gemTemplate) return;
  // Flights create no gems of their own, so gemCapacity limits how many can be in the air at once.
  for (int i = 0; i < gemCapacity; ++i) {
    GameObject* gem = Instantiate(*gemTemplate, gemContainer.get());
    gem->SetActive(false);
    gemQueue.emplace_back(gem);
  }
}

void GemAnimator::PlayGemAnimation(int reward, Vector3 from) {
  spawnPosition = from;
  // Aimed at the icon as it is now: the first frame can come before the
  // wallet's canvas is laid out (the icon then reads as the screen's corner),
  // and the wallet panel slides.
  if (gemIcon) targetPosition = gemIcon->transform()->position() + Vector3(0, 0, 5);
  SafetyPlayEffect(spawnSound);
  StartRoutine(GemAnimate(reward));
}

void GemAnimator::StopGemAnimation() { StopAllRoutines(); }

Routine GemAnimator::GemAnimate(int reward) {
  const int spawnAmount = SpawnAmount(reward, minGemAmount, maxGemAmount);
  for (int i = 0; i < spawnAmount; ++i) {
    // A gem object that went with its scene is skipped, not flown.
    while (!gemQueue.empty() && !gemQueue.front()) gemQueue.pop_front();
    // An empty pool ends the spawning early. Once the first gem has launched this costs only
    // visible gems, since that gem carries the whole reward to the counter.
    if (gemQueue.empty()) co_return;
    Ref<GameObject> gem = gemQueue.front();
    gemQueue.pop_front();
    gem->SetActive(true);
    Transform* t = gem->transform();
    t->SetPosition(spawnPosition + Vector3(Random::Range(-spread, spread), 0, 0));
    const float s = Random::Range(gemMinScale, gemMaxScale);
    t->SetLocalScale(Vector3(s));
    t->SetLocalEulerAngles(Vector3(0, 0, float(Random::Range(-45, 45))));
    // Means first launched, not first landed: with the default times a gem launched 0.1 s later
    // and flying 0.2 s lands before a first one that takes 0.4 s.
    const bool first = i == 0;
    Ref<GemAnimator> self(this);
    Tweens::Move(t, targetPosition, Random::Range(animationMinDuration, animationMaxDuration))
        .SetEase(Ease::InOutSine)
        .OnComplete([self, gem, first, reward, spawnAmount] {
          if (self) self->Arrive(gem, first, reward, spawnAmount);
        });
    co_await WaitForSeconds(spawnTerm);
  }
}

void GemAnimator::Arrive(Ref<GameObject> gem, bool startCounter, int reward, int spawnAmount) {
  if (!earnSound.empty()) SafetyPlayEffect(earnSound[size_t(Random::Range(0, int(earnSound.size())))]);
  if (gem) {
    gem->SetActive(false);
    gemQueue.push_back(gem);
  }
  if (gemIcon) {
    Transform* icon = gemIcon->transform();
    // Gems can land closer together than one punch lasts. Stopping the old punch and resetting the
    // scale keeps a half-finished one from becoming the base size of the next.
    Tweens::Kill(icon);
    icon->SetLocalScale(Vector3(1));
    Ref<Transform> iconRef(icon);
    Tweens::PunchScale(icon, Vector3(0.15f), 0.1f, 10, 1).OnComplete([iconRef] {
      if (iconRef) iconRef->SetLocalScale(Vector3(1));
    });
  }
  if (burstTemplate) {
    if (GameObject* burst = Poolable::TryGetPoolable(burstTemplate)) {
      // Drawn only under a canvas: a pooled or fresh instance comes back elsewhere.
      burst->transform()->SetParent(gemContainer ? gemContainer.get() : transform(), false);
      burst->transform()->SetPosition(targetPosition);
      burst->transform()->SetLocalEulerAngles(Vector3(0, 0, Random::Range(0.0f, 180.0f)));
    }
  }
  // Started by one gem per run, because each counter adds the full reward to the label.
  if (startCounter) StartRoutine(GemCounter(reward, spawnAmount));
}

Routine GemAnimator::GemCounter(int reward, int spawnAmount) {
  const float duration = spawnTerm * float(spawnAmount);
  // Counts from the value on the label now; the sum saturates instead of overflowing int.
  const int start = displayGemAmount;
  const int target = Utility::SaturatingAdd(start, reward);
  float timer = 0;
  while (timer < duration) {
    co_await NextFrame();
    timer += Time::deltaTime();
    // The clamp makes a last frame that overshoots land on the target exactly. From 50 with a
    // reward of 100 over 0.3 s, a timer of 0.15 shows 100 and anything from 0.3 on shows 150.
    const float f = duration > 0 ? std::clamp(timer / duration, 0.0f, 1.0f) : 1.0f;
    displayGemAmount = int(double(start) + (double(target) - double(start)) * f);
    UpdateDisplayText();
  }
}

}  // namespace vexo
