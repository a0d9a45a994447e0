/*
 * Tests the wallet: times as text, the clock that restores spanners, gem and spanner events, and
 * the sliding currency panel. Most tests put a record in the store, build a game manager that
 * loads it, add a display component, and then use Step to move frames and the wall clock together.
 * Events are fired through static members of Gem and Spanner, and the outcome is read both from
 * the component and from the saved record. The expected numbers rest on a cap of 15 spanners and a
 * restore period of 120 seconds.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SerializableHelper.h"
#include "game/core/TweenMove.h"
#include "game/wallet/Spanner.h"
#include "tests/game/wallet/WalletFixture.h"

using namespace vexo;
using namespace vexo::testing_wallet;
using std::chrono::seconds;

namespace {

TEST(WallClockText, OneFixedFormWithWholeSeconds) {
  // The extra 780 ms must be dropped, not rounded: 9.78 seconds is written as 09.
  const LocalDateTime t = WallClock::Make(2026, 12, 23, 14, 5, 9) + std::chrono::milliseconds(780);
  EXPECT_EQ(WallClock::Format(t), "2026-12-23T14:05:09");
  EXPECT_EQ(WallClock::Parse("2026-12-23T14:05:09"), WallClock::Make(2026, 12, 23, 14, 5, 9));
  EXPECT_EQ(WallClock::Parse("2028-02-29T23:59:59"), WallClock::Make(2028, 2, 29, 23, 59, 59));
}

TEST(WallClockText, AbsentEmptyOrUnreadableTextReadsAsNow) {
  const LocalDateTime now = WallClock::Make(2026, 1, 2, 3, 4, 5);
  WallClock::SetSource([now] { return now; });
  // Several entries are one step from valid: month 13, 29 February in a common year, hour 24, a
  // trailing Z. The "+026" entry has the right length, so a number reader that accepts a sign
  // would wrongly take it as year 26.
  const std::optional<std::string> unreadable[] = {
      std::nullopt, "", "garbage", "2026-13-01T00:00:00", "2027-02-29T10:00:00", "2026-12-23 14:05:09",
      "23/12/2026 14:05:09", "2026-12-23T24:00:00", "2026-12-23T14:05:09Z", "+026-12-23T14:05:09"};
  for (const auto& text : unreadable) EXPECT_EQ(WallClock::ParseOrNow(text), now) << text.value_or("(absent)");
  EXPECT_EQ(WallClock::ParseOrNow(std::string("2026-12-23T14:05:09")), WallClock::Make(2026, 12, 23, 14, 5, 9));
  // This test has no fixture to tear down, so it must remove its clock source itself or later
  // tests would read the fixed time.
  WallClock::SetSource(nullptr);
}

class WalletTest : public WalletFixture {
 protected:
  // A stage with a wallet, loaded from a wallet record in the store.
  Spanner* MakeSpanner(int count, std::optional<std::string> next = std::nullopt,
                       std::optional<std::string> last = std::nullopt) {
    CurrencyState wallet;
    wallet.spanner = count;
    wallet.nextSpannerTime = std::move(next);
    wallet.lastSpannerTime = std::move(last);
    // The record must be in the store before the game manager is made, because the manager loads
    // it then.
    store.SetString("CurrencySave", SerializableHelper::Serialize(wallet));
    gm = MakeGameManager();
    return GameObject::Create("Spanner")->AddComponent<Spanner>();
  }
  // Parses the stored text afresh on each call, so a check sees what reached the store and not
  // what the manager holds in memory.
  CurrencyState Saved() { return SerializableHelper::Deserialize<CurrencyState>(store.GetString("CurrencySave")); }
  // Counts from StartTime(), not from the moving `now`; negative values give times before the
  // start.
  static std::string At(int secondsFromStart) { return WallClock::Format(StartTime() + seconds(secondsFromStart)); }

  GameManager* gm = nullptr;
};

TEST_F(WalletTest, UseAtTheCapStartsTheClockAndTheSpannerComesBackAfterRestoreDuration) {
  Spanner* s = MakeSpanner(15);
  // Step(1, 1) is a single frame one second long, so Step(n, 1) gives n ticks a second apart.
  Step(1, 1);
  EXPECT_FALSE(s->isRestoring);

  Spanner::useSpanner();
  EXPECT_EQ(s->currentSpanner, 14);
  EXPECT_EQ(Saved().spanner, 14) << "a use is saved at once";
  EXPECT_TRUE(s->isRestoring);
  EXPECT_EQ(s->nextSpannerTime, now + seconds(120));
  EXPECT_EQ(s->countdownText, "02:00");

  Step(60, 1);
  EXPECT_EQ(s->countdownText, "01:00");
  // With the 60 seconds before, this makes 121, one tick past the due time at 120.
  Step(61, 1);
  EXPECT_EQ(s->currentSpanner, 15);
  EXPECT_EQ(Saved().spanner, 15);
  EXPECT_EQ(s->countdownText, "");
  Step(1, 1);
  EXPECT_FALSE(s->isRestoring) << "the routine ends at the cap";
}

TEST_F(WalletTest, UseWhileRestoringKeepsTheNextTimeAndUseAtZeroCostsNothing) {
  // The next spanner is due at 50 s and the last came one period earlier, at -70 s. A further use
  // must leave that due time alone, or spending would keep pushing the restore back.
  Spanner* s = MakeSpanner(14, At(50), At(-70));
  Step(1, 1);
  ASSERT_TRUE(s->isRestoring);
  const LocalDateTime next = s->nextSpannerTime;
  Spanner::useSpanner();
  EXPECT_EQ(s->currentSpanner, 13);
  EXPECT_EQ(s->nextSpannerTime, next);

  gm->SetSpannerAmount(0, true);
  Spanner::useSpanner();
  EXPECT_EQ(s->currentSpanner, 0);
}

// On a real clock the first tick usually reads the very time of loading.
TEST_F(WalletTest, FirstStartGrantsItsSpannerOnTheFirstTickEvenWhenTheClockHasNotMoved) {
  Spanner* s = MakeSpanner(10);
  // RunFrame is called directly because Step would move `now`. The due time then equals the
  // current time exactly, so the due check has to include equality.
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(s->currentSpanner, 11);
  EXPECT_EQ(Saved().spanner, 11);
}

// Switched off and on, the component runs one restore routine: the wallet is
// saved once a second, not twice.
TEST_F(WalletTest, ComponentSwitchedOffAndOnRunsOneRestoreRoutine) {
  // The next spanner is 60 s off and the test lasts 12, so no grant adds a write to the count. Two
  // routines would make 20 writes in the ten ticks instead of 10.
  Spanner* s = MakeSpanner(5, At(60), At(-60));
  Step(1, 1);
  s->SetEnabled(false);
  s->SetEnabled(true);
  Step(1, 1);
  const auto before = store.writeCount();
  Step(10, 1);
  EXPECT_EQ(store.writeCount() - before, 10u);
  EXPECT_TRUE(s->isRestoring);
}

// Counts near the int limit stay at the limit instead of wrapping negative.
TEST_F(WalletTest, EarningNearTheIntLimitSaturates) {
  Spanner* s = MakeSpanner(15);
  auto* gem = GameObject::Create("Gem")->AddComponent<Gem>();
  gm->SetGemAmount(2147483600, true);
  Step(1, 1);
  // 2147483600 + 850 is 2147484450, past the int limit of 2147483647. The -47 that follows shows
  // that the held value still counts down normally.
  Gem::onEarnGem(100 + 3 * 250, true);
  EXPECT_EQ(gem->gemAmount, 2147483647);
  EXPECT_EQ(gm->GetGemAount(), 2147483647);
  Gem::onEarnGem(-47, true);
  EXPECT_EQ(gem->gemAmount, 2147483600);
  gm->SetSpannerAmount(2147483646, true);
  Spanner::onEarnSpanner(3);
  EXPECT_EQ(s->currentSpanner, 2147483647);
  EXPECT_EQ(Saved().spanner, 2147483647);
}

TEST_F(WalletTest, FirstStartGrantsOneSpannerAtOnceThenOneEveryPeriod) {
  Spanner* s = MakeSpanner(10);  // a new wallet has no stored times
  EXPECT_EQ(s->nextSpannerTime, now) << "absent times read as the time of loading";
  Step(1, 1);
  EXPECT_EQ(s->currentSpanner, 11);
  // This reaches 119 s, just short of a full period; the three seconds after it reach 122 and
  // bring the second spanner.
  Step(118, 1);
  EXPECT_EQ(s->currentSpanner, 11);
  Step(3, 1);
  EXPECT_EQ(s->currentSpanner, 12);
  const CurrencyState saved = Saved();
  EXPECT_EQ(saved.spanner, 12);
  ASSERT_TRUE(saved.nextSpannerTime);
  EXPECT_TRUE(WallClock::Parse(*saved.nextSpannerTime)) << *saved.nextSpannerTime;
}

TEST_F(WalletTest, TimeAwayGrantsOneSpannerPerPeriodUpToTheCap) {
  struct Case {
    int count;
    int nextAfterLeaving;  // seconds after leaving
    int away;              // seconds the game was closed
    int expected;
    int expectedNext;  // seconds after leaving
  };
  // In the first case spanners fall due at 30, 150, 270, 390 and 510 s, taking 10 to exactly 15
  // with the next at 630. In the third only 30 and 150 have passed, so the next stays at 270 and
  // is not counted anew from the restart.
  const Case cases[] = {
      {10, 30, 600, 15, 30 + 5 * 120},  // 10 minutes: the cap
      {12, 30, 300, 15, 30 + 3 * 120},  // 5 minutes: at 30, 150 and 270 s
      {10, 30, 200, 12, 30 + 2 * 120},  // the rest of the period carries over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.away);
    // The game closed at StartTime(); it starts again `away` seconds later.
    now = StartTime() + seconds(c.away);
    Spanner* s = MakeSpanner(c.count, At(c.nextAfterLeaving), At(c.nextAfterLeaving - 120));
    Step(1, 1);
    EXPECT_EQ(s->currentSpanner, c.expected);
    EXPECT_EQ(s->nextSpannerTime, StartTime() + seconds(c.expectedNext));
    EXPECT_EQ(Saved().spanner, c.expected);
    if (c.expected == 15) {
      EXPECT_EQ(s->countdownText, "");
      // The routine is checked one tick after the count reaches the cap, as in the test of a use
      // at the cap.
      Step(1, 1);
      EXPECT_FALSE(s->isRestoring);
    }
    // Both objects go at once, so the next case starts with no earlier display listening and no
    // earlier manager.
    DestroyImmediate(s->gameObject());
    DestroyImmediate(gm->gameObject());
  }
}

TEST_F(WalletTest, AdvertAboveTheCapRestoresNothingUntilBelowIt) {
  Spanner* s = MakeSpanner(14, At(100), At(-20));
  Step(1, 1);
  Spanner::onEarnSpanner(3);
  EXPECT_EQ(s->currentSpanner, 17);
  EXPECT_EQ(Saved().spanner, 17);
  EXPECT_EQ(s->countdownText, "");
  // The stored due time of 100 s passes during this wait, and the count must neither rise nor be
  // cut back to 15.
  Step(300, 1);
  EXPECT_EQ(s->currentSpanner, 17);
  EXPECT_FALSE(s->isRestoring);
}

TEST_F(WalletTest, DeviceClockMovedBackWaitsOnePeriodAtMost) {
  // The stored next spanner lies a day ahead: the device clock was set back.
  Spanner* s = MakeSpanner(10, At(86400), At(86400 - 120));
  Step(1, 1);
  // A due time further off than one period is pulled in to 120 s from now; otherwise the player
  // would wait a whole day.
  EXPECT_EQ(s->countdownText, "02:00");
  EXPECT_LE(s->nextSpannerTime, now + seconds(120));
  Step(121, 1);
  EXPECT_EQ(s->currentSpanner, 11);
  Step(121, 1);
  EXPECT_EQ(s->currentSpanner, 12);
}

TEST_F(WalletTest, AWalletSwitchedOffAndOnKeepsRestoring) {
  Spanner* s = MakeSpanner(13, At(60), At(-60));
  Step(1, 1);
  s->gameObject()->SetActive(false);
  Step(10, 1);
  s->gameObject()->SetActive(true);
  // Checked before any frame runs, so activation itself must restart the routine. The clock kept
  // moving while the object was off: 1 + 10 + 60 = 71 s passes the due time of 60 just once.
  EXPECT_TRUE(s->isRestoring);
  Step(60, 1);
  EXPECT_EQ(s->currentSpanner, 14);
}

TEST_F(WalletTest, GemCreditWithoutDisplayUpdateIsSavedButNotShown) {
  gm = MakeGameManager();
  gm->SetGemAmount(100, true);
  auto* gem = GameObject::Create("Gem")->AddComponent<Gem>();
  Step(1, 1);
  ASSERT_EQ(gem->gemText, "100");

  // The second argument decides only whether the text is redrawn: the amount and the save reach
  // 660 at once. The later -60 redraws, and the text goes straight from 100 to 600.
  Gem::onEarnGem(560, false);
  EXPECT_EQ(gem->gemAmount, 660);
  EXPECT_EQ(Saved().gem, 660);
  EXPECT_EQ(gem->gemText, "100");

  Gem::onEarnGem(-60, true);
  EXPECT_EQ(Saved().gem, 600);
  EXPECT_EQ(gem->gemText, "600");
}

TEST_F(WalletTest, ADisplaySwitchedOffWhileGemsChangedRereadsTheSavedCount) {
  gm = MakeGameManager();
  gm->SetGemAmount(100, true);
  auto* shop = GameObject::Create("ShopGem")->AddComponent<Gem>();
  auto* wallet = GameObject::Create("WalletGem")->AddComponent<Gem>();
  Step(1, 1);
  wallet->gameObject()->SetActive(false);
  Gem::onEarnGem(-80, true);  // only the shop's display hears it
  ASSERT_EQ(Saved().gem, 20);

  wallet->gameObject()->SetActive(true);
  // No frame runs between activation and this check, so the count must be read again on
  // activation, not on a later tick.
  EXPECT_EQ(wallet->gemText, "20");
  Gem::onEarnGem(40, true);
  EXPECT_EQ(Saved().gem, 60) << "a stale 100 + 40 would have been saved over the spent gems";
  EXPECT_EQ(shop->gemAmount, 60);
  EXPECT_EQ(wallet->gemText, "60");
}

// A finish reward on a stage without a gem display, an advert's spanners on a
// page without a spanner display, a race start with neither: each lands in
// the save, and a display made later shows it.
TEST_F(WalletTest, EventsWithNoDisplayInTheSceneStillReachTheSave) {
  gm = MakeGameManager();
  // With a listener present, the events below would take the ordinary route through a display, and
  // this test would prove nothing.
  ASSERT_TRUE(Gem::onEarnGem.empty());
  ASSERT_TRUE(Spanner::onEarnSpanner.empty());
  Gem::onEarnGem(310, false);
  Spanner::onEarnSpanner(3);
  Spanner::useSpanner();
  EXPECT_EQ(Saved().gem, 310);
  // A wallet with no record begins at 10, so 10 + 3 - 1 = 12.
  EXPECT_EQ(Saved().spanner, 12);

  auto* gem = GameObject::Create("Gem")->AddComponent<Gem>();
  auto* spanner = GameObject::Create("Spanner")->AddComponent<Spanner>();
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(gem->gemText, "310");
  EXPECT_EQ(spanner->spannerText, "13") << "12, and the first tick's spanner of a wallet with no stored times";
}

TEST_F(WalletTest, PanelSlidesOutAtTheStartAndBackAtTheFinish) {
  GameObject* panelObject = GameObject::Create("Panel");
  auto* panel = panelObject->SetTransformType<RectTransform>();
  auto* currency = GameObject::Create("Currency")->AddComponent<CurrencyInGame>();
  currency->mPanel = panelObject->AddComponent<TweenMove>();

  currency->SlideUp();
  // The call only starts the slide; the panel moves as frames run.
  EXPECT_EQ(panel->anchoredPosition(), Vector2(0, 0));
  Step(0.5);
  EXPECT_EQ(panel->anchoredPosition(), Vector2(0, 80));
  currency->SlideDown();
  Step(0.5);
  EXPECT_EQ(panel->anchoredPosition(), Vector2(0, 0));
  currency->SlideUp();
  Step(0.1);
  currency->RePosition();
  // Running on after the reset shows that the slide was stopped: one still active would carry the
  // panel away from 0 again.
  Step(0.5);
  EXPECT_EQ(panel->anchoredPosition(), Vector2(0, 0)) << "a restart puts the panel back at once";
}

}  // namespace
