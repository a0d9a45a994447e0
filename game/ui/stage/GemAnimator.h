#pragma once
// The stage's gem wallet display with the win screen's reward animation:
// a handful of gems fly from a start point into the wallet's gem icon, and the
// number on the label counts up from the shown value to the credited one
// while they arrive. The saved count is already final when it starts.
#include <deque>
#include <memory>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Graphic.h"
#include "game/core/PoolTemplate.h"
#include "game/wallet/Spanner.h"

namespace vexo {

class GemAnimator : public Gem {
 public:
  static void Reflect(FieldTable<GemAnimator>& t);

  // Gems flown for `reward`: one per 40 gems, rounded up, within [minAmount, maxAmount].
  static int SpawnAmount(int reward, int minAmount, int maxAmount);

  void OnFirstFrame() override;

  // Flies gems for `reward` from `spawnPosition` (world) into the icon and counts the label up.
  void PlayGemAnimation(int reward, Vector3 spawnPosition);
  // Ends the running animation's spawning and counting; gems in flight land.
  void StopGemAnimation();

  // --- authored
  Ref<Image> gemIcon;
  std::shared_ptr<const Prefab> gemTemplate;  // one flying gem
  PoolTemplate burstTemplate;                 // shown where each gem lands
  Ref<Transform> gemContainer;
  float spawnTerm = 0.1f;
  float spread = 0.5f;
  float gemMinScale = 0.3f;
  float gemMaxScale = 0.7f;
  float animationMinDuration = 0.2f;
  float animationMaxDuration = 0.4f;
  int minGemAmount = 2;
  int maxGemAmount = 5;
  std::shared_ptr<const AudioClip> spawnSound;
  std::vector<std::shared_ptr<const AudioClip>> earnSound;
  int gemCapacity = 10;
  // --- runtime
  Vector3 targetPosition{0};
  Vector3 spawnPosition{0};
  std::deque<Ref<GameObject>> gemQueue;

 private:
  Routine GemAnimate(int reward);
  Routine GemCounter(int reward, int spawnAmount);
  void Arrive(Ref<GameObject> gem, bool startCounter, int reward, int spawnAmount);
};

}  // namespace vexo
