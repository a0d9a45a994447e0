#include "game/services/ADManager.h"

#include "engine/time/Time.h"
#include "game/services/TestAdNetwork.h"

namespace vexo {

namespace {
std::shared_ptr<AdNetwork>& Network() {
  static std::shared_ptr<AdNetwork> network;
  return network;
}
}  // namespace

AdNetwork& CurrentAdNetwork() {
  if (!Network()) Network() = std::make_shared<TestAdNetwork>();
  return *Network();
}

void UseAdNetwork(std::shared_ptr<AdNetwork> network) { Network() = std::move(network); }

void ADManager::Reflect(FieldTable<ADManager>& t) {
  t.Field("debugMode", &ADManager::debugMode)
      .Field("spannerId", &ADManager::spannerId)
      .Field("gemId", &ADManager::gemId)
      .Field("spannerSampleId", &ADManager::spannerSampleId)
      .Field("gemSampleId", &ADManager::gemSampleId);
}

void ADManager::Awake() {
  Singleton::Awake();
  if (isInstance()) DontDestroyOnLoad(gameObject());
}

void ADManager::Start() {
  spannerUnit_ = debugMode ? spannerSampleId : spannerId;
  gemUnit_ = debugMode ? gemSampleId : gemId;
  spannerAd = CreateAndLoadRewardedAd(spannerUnit_);
  gemAd = CreateAndLoadRewardedAd(gemUnit_);
}

void ADManager::Update() {
  // A shown advert is used up: load the next one of its kind, here rather
  // than in the close handler, which runs inside the closed advert's event,
  // and only once nothing shows (a showing advert does not count as loaded).
  if (reloadAfterClose_ && !request_.active) {
    reloadAfterClose_ = false;
    ReloadAd();
  }
  CurrentAdNetwork().Tick(Time::unscaledDeltaTime());
}

void ADManager::OnDestroy() {
  request_ = {};
  spannerAd.reset();
  gemAd.reset();
  Singleton::OnDestroy();
}

std::shared_ptr<RewardedAd> ADManager::CreateAndLoadRewardedAd(const std::string& adUnitId) {
  std::shared_ptr<RewardedAd> ad = CurrentAdNetwork().CreateRewardedAd(adUnitId);
  RewardedAd* raw = ad.get();
  // Owned by this manager: the handlers die with it.
  ad->OnAdOpening.Subscribe(this, [] { OnAdOpeningEvent(); });
  ad->OnAdFailedToShow.Subscribe(this, [this, raw] { AdFailedToShow(raw); });
  ad->OnUserEarnedReward.Subscribe(this, [this, raw] { AdEarnedReward(raw); });
  ad->OnAdClosed.Subscribe(this, [this, raw] { AdClosed(raw); });
  ad->LoadAd();
  return ad;
}

void ADManager::ShowSpannerAd(std::function<void()> failedCallback, std::function<void()> rewardCallback) {
  Show(spannerAd, std::move(failedCallback), std::move(rewardCallback));
}

void ADManager::ShowGemAd(std::function<void()> failedCallback, std::function<void()> rewardCallback) {
  Show(gemAd, std::move(failedCallback), std::move(rewardCallback));
}

void ADManager::Show(const std::shared_ptr<RewardedAd>& ad, std::function<void()> failedCallback,
                     std::function<void()> rewardCallback) {
  // One advert at a time: a second request while one shows fails like an unloaded advert.
  if (!ad || !ad->IsLoaded() || request_.active) {
    if (failedCallback) failedCallback();
    return;
  }
  request_ = Request{true, ad.get(), std::move(failedCallback), std::move(rewardCallback)};
  ad->Show();
}

void ADManager::AdFailedToShow(RewardedAd* ad) {
  OnAdFailedToShowEvent();
  if (!request_.active || request_.ad != ad) return;
  auto onFailed = std::move(request_.onFailed);
  request_ = {};
  if (onFailed) onFailed();
}

void ADManager::AdEarnedReward(RewardedAd* ad) {
  OnUserEarnedRewardEvent();
  if (!request_.active || request_.ad != ad) return;
  // Taken out first: the reward pays once even if the network reports it twice.
  auto onReward = std::move(request_.onReward);
  request_.onReward = nullptr;
  if (onReward) onReward();
}

void ADManager::AdClosed(RewardedAd* ad) {
  if (request_.active && request_.ad == ad) request_ = {};
  reloadAfterClose_ = true;
  OnAdClosedEvent();
}

void ADManager::ReloadAd() {
  if (!spannerAd || !spannerAd->IsLoaded()) spannerAd = CreateAndLoadRewardedAd(spannerUnit_);
  if (!gemAd || !gemAd->IsLoaded()) gemAd = CreateAndLoadRewardedAd(gemUnit_);
}

}  // namespace vexo
