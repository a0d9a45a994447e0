#pragma once
// An advert button's component (spanner and gem pages): asks the advert
// manager for one advert of its kind and pays that advert's reward.
#include "engine/scene/Reflect.h"
namespace vexo {

enum class ADRewardType { None, Spanner, Gem };
VEXO_ENUM(ADRewardType, {ADRewardType::None, "None"}, {ADRewardType::Spanner, "Spanner"}, {ADRewardType::Gem, "Gem"})

class ADTrigger : public Behaviour {
 public:
  static void Reflect(FieldTable<ADTrigger>& t);

  // --- authored
  ADRewardType rewardType = ADRewardType::None;

  // Bound to the button. Without an advert manager: the failure notice; for
  // the type None: nothing.
  void TryShowAD();
  // This request's reward: 3 spanners, or 40 gems with the display updated.
  void EarnReward();
  // This request could not show: the failedShowAD notice.
  void FailedShowAD();
};

}  // namespace vexo
