#pragma once
// The built-in advert network: every unit loads after `loadSeconds`; a shown
// advert covers the screen with a test picture, a countdown and a close
// button. Watching for `rewardSeconds` earns the reward; closing earlier
// earns nothing. It can be told to fail loading or showing.
#include <memory>
#include <string>
#include <vector>

#include "game/services/AdNetwork.h"

namespace vexo {

class GameObject;
class TestRewardedAd;

class TestAdNetwork final : public AdNetwork {
 public:
  // The network's published test unit.
  static constexpr const char* kTestUnitId = "vexo-test-rewarded";

  float loadSeconds = 1.5f;
  float rewardSeconds = 5;
  bool failLoading = false;
  bool failShowing = false;

  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) override;
  void Tick(float unscaledSeconds) override;

  // The advert on screen, or null.
  TestRewardedAd* showing() const;

 private:
  friend class TestRewardedAd;
  std::vector<std::weak_ptr<TestRewardedAd>> ads_;
};

class TestRewardedAd final : public RewardedAd, public std::enable_shared_from_this<TestRewardedAd> {
 public:
  enum class State { Idle, Loading, Loaded, Failed, Showing, Used };

  TestRewardedAd(TestAdNetwork& network, std::string unitId);
  ~TestRewardedAd() override;

  void LoadAd() override;
  bool IsLoaded() const override { return state_ == State::Loaded; }
  void Show() override;
  // The close button: ends the showing (with or without the reward earned).
  void Close();

  State state() const { return state_; }
  float secondsLeft() const { return secondsLeft_; }
  bool rewardEarned() const { return rewarded_; }
  // The overlay's root object while showing (its close button is "Close").
  GameObject* overlay() const;

 private:
  friend class TestAdNetwork;
  void Tick(float seconds);
  void BuildOverlay();
  void UpdateCountdown();

  TestAdNetwork& network_;
  State state_ = State::Idle;
  float loadLeft_ = 0;
  float secondsLeft_ = 0;
  bool rewarded_ = false;
  struct Overlay;
  std::unique_ptr<Overlay> overlay_;
};

}  // namespace vexo
