#pragma once
// The one owner of the rewarded adverts: keeps one advert for spanners and
// one for gems, shows them on request and re-publishes the network's events
// as the game's notifications (the music, the menus and the driving controls
// listen to them). Lives in the title scene and survives scene changes.
//
// Each show request carries its own handlers: its reward handler runs at most
// once, only for the showing it asked for, and both handlers are dropped when
// that advert closes or fails. The notifications themselves carry no request.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/core/Singleton.h"
#include "game/services/AdNetwork.h"

namespace vexo {

class ADManager : public Singleton<ADManager> {
 public:
  static void Reflect(FieldTable<ADManager>& t);

  // --- authored
  bool debugMode = false;  // load the network's test unit instead of the real units
  std::string spannerId = "vexo-spanner-rewarded";
  std::string gemId = "vexo-gem-rewarded";
  std::string spannerSampleId = "vexo-test-rewarded";
  std::string gemSampleId = "vexo-test-rewarded";

  // --- notifications (static: they reach every listener in the process)
  static inline Event<> OnAdOpeningEvent;
  static inline Event<> OnAdFailedToShowEvent;
  static inline Event<> OnUserEarnedRewardEvent;
  static inline Event<> OnAdClosedEvent;

  // --- runtime
  std::shared_ptr<RewardedAd> spannerAd;
  std::shared_ptr<RewardedAd> gemAd;

  void Awake() override;
  // First frame: picks the units (debugMode) and starts loading both adverts.
  void Start() override;
  // Advances the network with real time.
  void Update() override;
  void OnDestroy() override;

  // A new advert for the unit, wired to the notifications, already loading.
  std::shared_ptr<RewardedAd> CreateAndLoadRewardedAd(const std::string& adUnitId);
  // Shows the spanner advert when it is loaded; otherwise `failedCallback`.
  // `rewardCallback` runs once if this showing earns its reward.
  void ShowSpannerAd(std::function<void()> failedCallback, std::function<void()> rewardCallback = {});
  void ShowGemAd(std::function<void()> failedCallback, std::function<void()> rewardCallback = {});
  // Replaces each advert that is not loaded with a new one of its unit.
  void ReloadAd();

  // The units chosen on the first frame.
  const std::string& spannerUnit() const { return spannerUnit_; }
  const std::string& gemUnit() const { return gemUnit_; }
  // True while an advert of this manager is on screen.
  bool showingAd() const { return request_.active; }

 private:
  struct Request {
    bool active = false;
    RewardedAd* ad = nullptr;
    std::function<void()> onFailed;
    std::function<void()> onReward;
  };
  void Show(const std::shared_ptr<RewardedAd>& ad, std::function<void()> failedCallback,
            std::function<void()> rewardCallback);
  void AdFailedToShow(RewardedAd* ad);
  void AdEarnedReward(RewardedAd* ad);
  void AdClosed(RewardedAd* ad);

  std::string spannerUnit_;
  std::string gemUnit_;
  Request request_;
  bool reloadAfterClose_ = false;  // a closed advert is replaced on the next frame
};

}  // namespace vexo
