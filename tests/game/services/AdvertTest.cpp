/*
 * Drives the advert manager and its triggers on a simulated network, from loading through showing
 * and reward to closing. Time passes only as the tests run frames, so load and countdown lengths
 * are exact. A trigger asks the manager for an advert; its reward arrives through the static
 * wallet events, which the fixture collects in lists, and a refused request arrives as a notice.
 * The network must be chosen before the manager is opened, and the manager must be destroyed
 * before the network is removed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UISystem.h"
#include "game/services/ADManager.h"
#include "game/services/ADTrigger.h"
#include "game/services/ServiceNotices.h"
#include "game/services/ServiceTypes.h"
#include "game/services/TestAdNetwork.h"
#include "game/wallet/Spanner.h"
#include "tests/game/services/NoticeLog.h"

namespace vexo {
namespace {

// The advert manager on the built-in test network (0.5 s to load, 2 s to the
// reward), the wallet payments and the notices recorded.
class AdvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUITypes();
    RegisterServiceTypes();
    InstallUI(world);
    world.GetOrAddSystem<UISystem>().SetScreenSize(1280, 720);
    network = std::make_shared<TestAdNetwork>();
    network->loadSeconds = 0.5f;
    network->rewardSeconds = 2;
    UseAdNetwork(network);
    ServiceNotices::Install(&noticeLog);
    spannerConn = ScopedConnection(Spanner::onEarnSpanner,
                                   Spanner::onEarnSpanner.Subscribe([this](int amount) { spanners.push_back(amount); }));
    // The flag keeps the value from the latest gem payment, so it means something only once gems
    // is not empty.
    gemConn = ScopedConnection(Gem::onEarnGem, Gem::onEarnGem.Subscribe([this](int amount, bool display) {
                                 gems.push_back(amount);
                                 gemDisplayUpdated = display;
                               }));
  }
  void TearDown() override {
    // A test may end without having opened a manager, hence the null check. The frame after it
    // runs while the network and the notices are still installed.
    if (manager) DestroyImmediate(manager->gameObject());
    Frames(1);
    ServiceNotices::Install(nullptr);
    UseAdNetwork(nullptr);
  }

  void OpenManager(bool debugMode = false) {
    GameObject* object = GameObject::Create("ADManager");
    // The object stays inactive until debugMode is set, so the manager becomes active with the
    // flag already in place and picks its advert units accordingly.
    object->SetActive(false);
    manager = object->AddComponent<ADManager>();
    manager->debugMode = debugMode;
    object->SetActive(true);
  }
  ADTrigger* Trigger(ADRewardType type) {
    auto* trigger = GameObject::Create("ADButton")->AddComponent<ADTrigger>();
    trigger->rewardType = type;
    return trigger;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60);
  }
  // The extra frame carries the clock past the requested time: Seconds(2.1) runs 126 + 1 = 127
  // frames, safely beyond the 2 s reward.
  void Seconds(double s) { Frames(int(s * 60) + 1); }
  // Opens the manager and lets both adverts load.
  void OpenLoaded() {
    OpenManager();
    Seconds(0.6);
    ASSERT_TRUE(manager->spannerAd->IsLoaded() && manager->gemAd->IsLoaded());
  }
  TestRewardedAd* Showing() { return network->showing(); }

  World world;
  std::shared_ptr<TestAdNetwork> network;
  ADManager* manager = nullptr;
  testing::NoticeLog noticeLog;
  // An alias into noticeLog, which therefore has to be declared before it.
  std::vector<std::string>& notices = noticeLog.shown;
  std::vector<int> spanners;
  std::vector<int> gems;
  bool gemDisplayUpdated = false;
  ScopedConnection spannerConn, gemConn;
};

TEST_F(AdvertTest, DebugModeLoadsTheTestUnitForBoth) {
  OpenManager(true);
  Frames(1);
  EXPECT_EQ(manager->spannerAd->unitId(), TestAdNetwork::kTestUnitId);
  EXPECT_EQ(manager->gemAd->unitId(), TestAdNetwork::kTestUnitId);
  EXPECT_FALSE(manager->spannerAd->IsLoaded()) << "loading takes a while";
  Seconds(0.6);
  EXPECT_TRUE(manager->spannerAd->IsLoaded());

  // Runs the fixture's own steps again to start over with a new network inside one test.
  // OpenManager must follow, because manager still points to the destroyed object until then and
  // the final TearDown reads it.
  TearDown();
  SetUp();
  OpenManager(false);
  Frames(1);
  EXPECT_EQ(manager->spannerAd->unitId(), manager->spannerId);
  EXPECT_EQ(manager->gemAd->unitId(), manager->gemId);
}

TEST_F(AdvertTest, AWatchedAdvertPaysItsTriggerOnce) {
  OpenLoaded();
  int opened = 0, earned = 0, closed = 0;
  ADManager::OnAdOpeningEvent.Subscribe(manager, [&] { ++opened; });
  ADManager::OnUserEarnedRewardEvent.Subscribe(manager, [&] { ++earned; });
  ADManager::OnAdClosedEvent.Subscribe(manager, [&] { ++closed; });

  Trigger(ADRewardType::Spanner)->TryShowAD();
  ASSERT_NE(Showing(), nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(manager->showingAd());
  // 61 frames are about 1.02 s, half of the countdown. The 67 frames of the next wait bring the
  // total to 128, about 2.13 s, which passes the 2 s mark.
  Seconds(1);
  EXPECT_TRUE(spanners.empty()) << "the reward comes at the end of the countdown";
  Seconds(1.1);
  EXPECT_EQ(spanners, std::vector<int>{3});
  EXPECT_EQ(earned, 1);
  // The advert stays open well after its reward, to show that neither the extra time nor the
  // closing pays a second time.
  Seconds(3);
  Showing()->Close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(spanners, std::vector<int>{3});
  EXPECT_FALSE(manager->showingAd());

  // The gem advert: 40 gems, the label updated at once.
  Trigger(ADRewardType::Gem)->TryShowAD();
  Seconds(2.1);
  Showing()->Close();
  EXPECT_EQ(gems, std::vector<int>{40});
  EXPECT_TRUE(gemDisplayUpdated);
  EXPECT_TRUE(notices.empty());
}

// A watched advert is used up; the next one of its kind loads after it closes,
// so a second game over can offer the advert again.
TEST_F(AdvertTest, AnotherAdvertOfAKindLoadsAfterOneCloses) {
  OpenLoaded();
  Trigger(ADRewardType::Spanner)->TryShowAD();
  Seconds(2.1);
  Showing()->Close();
  Seconds(0.6);
  ASSERT_TRUE(manager->spannerAd->IsLoaded());
  Trigger(ADRewardType::Spanner)->TryShowAD();
  ASSERT_NE(Showing(), nullptr);
  Seconds(2.1);
  Showing()->Close();
  EXPECT_EQ(spanners, (std::vector<int>{3, 3}));
  EXPECT_TRUE(notices.empty());
}

// A request made before loading ends is refused with a notice and must leave nothing behind. The
// later spanner advert would otherwise also pay the gem request that was turned down.
TEST_F(AdvertTest, AnAdvertThatCannotShowGivesTheNoticeAndKeepsNoHandler) {
  OpenManager();
  ADTrigger* early = Trigger(ADRewardType::Gem);
  early->TryShowAD();  // still loading
  EXPECT_EQ(notices, std::vector<std::string>{"failedShowAD"});
  EXPECT_FALSE(manager->showingAd());

  Seconds(0.6);
  ADTrigger* later = Trigger(ADRewardType::Spanner);
  later->TryShowAD();
  Seconds(2.1);
  Showing()->Close();
  EXPECT_TRUE(gems.empty()) << "the early request's handlers are gone";
  EXPECT_EQ(spanners, std::vector<int>{3});

  // A used advert is not reloaded by itself.
  later->TryShowAD();
  // No frame has run since the advert closed, so no other one can have finished its 0.5 s load and
  // this request is refused too.
  EXPECT_EQ(notices.size(), 2u);
  manager->ReloadAd();
  Seconds(0.6);
  EXPECT_TRUE(manager->spannerAd->IsLoaded());
}

// Covers the two points of failure in turn: first nothing loads, then a loaded advert refuses to
// show. Each ends in one more notice and no payment.
TEST_F(AdvertTest, NetworkFailuresReachTheRequester) {
  network->failLoading = true;
  OpenManager();
  Seconds(0.6);
  EXPECT_FALSE(manager->spannerAd->IsLoaded());
  Trigger(ADRewardType::Spanner)->TryShowAD();
  EXPECT_EQ(notices.size(), 1u);

  network->failLoading = false;
  network->failShowing = true;
  manager->ReloadAd();
  Seconds(0.6);
  // Subscribed only now, so the count covers the failed showing and not the earlier request.
  int failedEvents = 0;
  ADManager::OnAdFailedToShowEvent.Subscribe(manager, [&] { ++failedEvents; });
  Trigger(ADRewardType::Spanner)->TryShowAD();
  EXPECT_EQ(failedEvents, 1);
  EXPECT_EQ(notices.size(), 2u);
  EXPECT_FALSE(manager->showingAd());
  EXPECT_TRUE(spanners.empty());
}

// The two cases differ in what the player sees: a missing manager gives the failure notice, while
// type None opens nothing and adds no notice, so the count stays at 1.
TEST_F(AdvertTest, ATriggerOfTypeNoneOrWithoutManagerDoesNoAdvert) {
  Trigger(ADRewardType::Spanner)->TryShowAD();  // no manager in the process
  EXPECT_EQ(notices, std::vector<std::string>{"failedShowAD"});
  OpenLoaded();
  Trigger(ADRewardType::None)->TryShowAD();
  EXPECT_EQ(Showing(), nullptr);
  EXPECT_EQ(notices.size(), 1u);
}

// Three requests follow each other: a gem trigger closed early, a direct spanner request with its
// own reward handler, and a spanner trigger. Each reward must reach just the request whose advert
// is showing.
TEST_F(AdvertTest, ARewardPaysOnlyTheRequestOfItsShowing) {
  OpenLoaded();
  // The game-over screen listens while it is open and asks for spanner adverts itself.
  int gameOverRewards = 0;
  ADTrigger* gemButton = Trigger(ADRewardType::Gem);
  gemButton->TryShowAD();
  Seconds(1);
  Showing()->Close();  // closed before the reward
  EXPECT_TRUE(gems.empty());

  // The first callback is for an advert that cannot show, so it must not run here. The second
  // replaces the payment a trigger would make, which is why spanners stays empty.
  manager->ShowSpannerAd([] { ADD_FAILURE() << "loaded"; }, [&] { ++gameOverRewards; });
  Seconds(2.1);
  Showing()->Close();
  EXPECT_EQ(gameOverRewards, 1);
  EXPECT_TRUE(gems.empty()) << "the closed gem request is not paid by a later reward";
  EXPECT_TRUE(spanners.empty()) << "no trigger asked for this one";

  manager->ReloadAd();
  Seconds(0.6);
  Trigger(ADRewardType::Spanner)->TryShowAD();
  Seconds(2.1);
  Showing()->Close();
  EXPECT_EQ(spanners, std::vector<int>{3});
  EXPECT_EQ(gameOverRewards, 1);
  EXPECT_TRUE(gems.empty());
}

TEST_F(AdvertTest, TheTestAdvertIsAFullScreenOverlayClosedByItsButton) {
  OpenLoaded();
  Trigger(ADRewardType::Gem)->TryShowAD();
  TestRewardedAd* ad = Showing();
  ASSERT_NE(ad, nullptr);
  GameObject* overlay = ad->overlay();
  ASSERT_NE(overlay, nullptr);
  auto* canvas = overlay->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GE(canvas->sortingOrder, 30000);
  Frames(1);
  Button* close = nullptr;
  // Keeps the last button found; with no button at all, close stays null and the next assertion
  // stops the test.
  for (auto* button : overlay->GetComponentsInChildren<Button>()) close = button;
  ASSERT_NE(close, nullptr);
  const Vector2 centre = AsRectTransform(close->transform())->WorldRect().center();
  auto& events = world.GetOrAddSystem<EventSystem>();
  // Press and release use the same pointer and the same point, which together make a click on the
  // button.
  events.ProcessPointerDown(-1, centre);
  events.ProcessPointerUp(-1, centre);
  Frames(1);
  EXPECT_EQ(Showing(), nullptr);
  EXPECT_FALSE(manager->showingAd());
  // Just a few frames of the 2 s countdown have passed, so closing here earns nothing.
  EXPECT_TRUE(gems.empty()) << "closed before the countdown ended";
}

}  // namespace
}  // namespace vexo
