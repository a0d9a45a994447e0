/*
 * Turns a button press into one advert request, and that advert's outcome into a wallet payout or
 * a notice. TryShowAD picks the advert by rewardType and hands the manager two handlers, which
 * lead back to EarnReward and FailedShowAD.
 */
#include "game/services/ADTrigger.h"

#include "game/data/VexoData.h"
#include "game/services/ADManager.h"
#include "game/services/ServiceNotices.h"
#include "game/wallet/Spanner.h"

namespace vexo {

void ADTrigger::Reflect(FieldTable<ADTrigger>& t) { t.Field("rewardType", &ADTrigger::rewardType); }

void ADTrigger::TryShowAD() {
  if (!ADManager::instanceExists) {
    FailedShowAD();
    return;
  }
  // Only Spanner and Gem get past this check, so the else branch below can stand for Spanner.
  if (rewardType != ADRewardType::Spanner && rewardType != ADRewardType::Gem) return;
  // The handlers belong to this request only, and skip a trigger destroyed meanwhile.
  Ref<ADTrigger> self(this);
  auto failed = [self] {
    if (self) self->FailedShowAD();
  };
  auto earned = [self] {
    if (self) self->EarnReward();
  };
  if (rewardType == ADRewardType::Gem) {
    ADManager::instance->ShowGemAd(failed, earned);
  } else {
    ADManager::instance->ShowSpannerAd(failed, earned);
  }
}

void ADTrigger::EarnReward() {
  if (rewardType == ADRewardType::Gem) {
    Gem::onEarnGem(VexoData::getAdGemAmount, true);
  } else if (rewardType == ADRewardType::Spanner) {
    Spanner::onEarnSpanner(VexoData::getAdSpannerAmount);
  }
}

void ADTrigger::FailedShowAD() { ServiceNotices::Show("failedShowAD"); }

}  // namespace vexo
