#pragma once
// The rewarded-video advert network as the game sees it: rewarded adverts
// per unit id that load, report whether they are loaded, and show, with the
// network's events. Everything runs on the main thread; the network is
// advanced once per frame with real (unscaled) time.
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace vexo {

class RewardedAd {
 public:
  explicit RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}
  virtual ~RewardedAd() = default;

  virtual void LoadAd() = 0;
  virtual bool IsLoaded() const = 0;
  // Shows a loaded advert (full screen); it is used up afterwards. Raises
  // OnAdOpening, later OnUserEarnedReward when watched long enough, and
  // OnAdClosed; OnAdFailedToShow instead when it cannot show.
  virtual void Show() = 0;
  const std::string& unitId() const { return unitId_; }

  Event<> OnAdLoaded;
  Event<> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<> OnAdFailedToShow;
  Event<> OnUserEarnedReward;
  Event<> OnAdClosed;

 private:
  std::string unitId_;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) = 0;
  // Advances loading and showing adverts by `unscaledSeconds`.
  virtual void Tick(float unscaledSeconds) = 0;
};

// The network the advert manager uses: the built-in test network unless the
// app chose another with UseAdNetwork.
AdNetwork& CurrentAdNetwork();
void UseAdNetwork(std::shared_ptr<AdNetwork> network);

}  // namespace vexo
