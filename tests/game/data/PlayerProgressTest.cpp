/*
 * Runs the player's progress against in-memory key-value stores and checks each change in up to
 * three places: the value held in memory, the record read back from the store, and the values
 * passed to subscribers. Load comes before any other call on a progress. Refused actions are
 * checked too, by comparing the store's write count before and after.
 */
#include "game/data/PlayerProgress.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "engine/storage/KeyValueStore.h"

namespace vexo {
namespace {

// A progress over its own in-memory store: no scene, no game manager, no display.
class PlayerProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { progress.Load(nullptr); }

  // Reads the record from the store instead of asking progress, so a change kept only in memory
  // fails the test.
  CurrencyState SavedWallet() { return SerializableHelper::Deserialize<CurrencyState>(store.GetString("CurrencySave")); }

  // Declared before progress, which is given its address; members are destroyed in reverse order,
  // so the store outlives its user.
  KeyValueStore store{":memory:"};
  PlayerProgress progress{&store};
};

TEST_F(PlayerProgressTest, LoadsWhatAnEarlierProgressSavedAndOnlyTheFirstRunIsOne) {
  // SetUp has already loaded from the fixture's store, so the first-run answer needs an untouched
  // one.
  KeyValueStore fresh(":memory:");
  std::vector<LevelItem> items(2);
  items[0].id = "1";
  items[1].id = "2";
  const LevelList levels(std::move(items));
  PlayerProgress first(&fresh);
  EXPECT_TRUE(first.Load(&levels));
  first.EarnGem(70, true);
  first.EarnedCar("002", true);
  ASSERT_TRUE(first.RecordRun("2", -1234, {true, false, true}, 1));

  // The first progress is still alive, so whatever this one loads was written by the calls
  // themselves and not by a destructor.
  PlayerProgress second(&fresh);
  EXPECT_FALSE(second.Load(&levels));
  EXPECT_EQ(second.levelState, first.levelState);
  EXPECT_EQ(second.playerState, first.playerState);
  EXPECT_EQ(second.Gems(), 70);
  EXPECT_FALSE(second.RecordRun("9", -1, {}, 0)) << "a stage without a record";
}

// Every credit is saved at once and announced with its display flag; the
// count stays within int either way.
TEST_F(PlayerProgressTest, AGemCreditIsSavedAndAnnouncedWithNobodyShowingIt) {
  std::vector<std::pair<int, bool>> heard;
  // The callback holds heard by reference; heard is declared first and so is destroyed after the
  // connection.
  ScopedConnection conn(progress.onGemsChanged,
                        progress.onGemsChanged.Subscribe([&](int gems, bool show) { heard.emplace_back(gems, show); }));
  struct Case {
    int amount;
    bool updateDisplay;
    int expected;
  };
  // The amounts accumulate on one wallet that starts at 0: 560, then 560 - 60 = 500, then 500 +
  // INT_MAX held at INT_MAX, then 47 below that.
  const Case cases[] = {{560, false, 560}, {-60, true, 500}, {INT_MAX, true, INT_MAX}, {-47, false, INT_MAX - 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    progress.EarnGem(c.amount, c.updateDisplay);
    EXPECT_EQ(progress.Gems(), c.expected);
    EXPECT_EQ(SavedWallet().gem, c.expected);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), std::make_pair(c.expected, c.updateDisplay));
  }
  // Checking only the last entry would miss a credit announced twice.
  EXPECT_EQ(heard.size(), std::size(cases));
}

TEST_F(PlayerProgressTest, APurchaseChecksGemsThenCrownsAndChargesTheSavedWalletOnce) {
  struct Case {
    const char* what;
    int gems;
    bool crownsMet;
    PlayerProgress::Purchase result;
    int gemsAfter;
  };
  // The price is 300 throughout. The third row fails both conditions and expects NotEnoughGems,
  // which fixes the order of the checks.
  const Case cases[] = {
      {"exactly the price", 300, true, PlayerProgress::Purchase::Bought, 0},
      {"more than the price", 1000, true, PlayerProgress::Purchase::Bought, 700},
      {"one gem short, crowns also missing", 299, false, PlayerProgress::Purchase::NotEnoughGems, 299},
      {"gems but no crowns", 5000, false, PlayerProgress::Purchase::NotEnoughCrowns, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyValueStore own(":memory:");
    PlayerProgress shop(&own);
    shop.Load(nullptr);
    shop.SetGems(c.gems, true);
    // Counted after Load and SetGems, so a difference can only come from BuyCar.
    const auto writes = own.writeCount();
    EXPECT_EQ(shop.BuyCar("002", 300, c.crownsMet), c.result);
    const bool bought = c.result == PlayerProgress::Purchase::Bought;
    EXPECT_EQ(shop.Gems(), c.gemsAfter);
    EXPECT_EQ(SerializableHelper::Deserialize<CurrencyState>(own.GetString("CurrencySave")).gem, c.gemsAfter);
    EXPECT_EQ(shop.HasCar("002"), bought);
    const std::vector<std::string> owned = bought ? std::vector<std::string>{"001", "002"} : std::vector<std::string>{"001"};
    EXPECT_EQ(SerializableHelper::Deserialize<PlayerState>(own.GetString("PlayerSave")).ownCars, owned);
    if (!bought) {
      EXPECT_EQ(own.writeCount(), writes) << "a refused purchase writes nothing";
    }
  }
}

TEST_F(PlayerProgressTest, SpannersAreUsedDownToZeroAndEarnedPastTheCap) {
  std::vector<std::pair<int, int>> heard;
  ScopedConnection conn(progress.onSpannersChanged, progress.onSpannersChanged.Subscribe([&](int before, int after) {
    heard.emplace_back(before, after);
  }));
  progress.SetSpanners(1, true);
  EXPECT_TRUE(progress.UseSpanner());
  EXPECT_EQ(SavedWallet().spanner, 0);
  const auto writes = store.writeCount();
  EXPECT_FALSE(progress.UseSpanner()) << "a start with no spanner costs nothing";
  EXPECT_EQ(store.writeCount(), writes);
  progress.EarnSpanner(17);
  EXPECT_EQ(SavedWallet().spanner, 17);
  // A new wallet holds 10, hence the first pair. The refused use adds no pair, and 17 is kept
  // whole although it exceeds those 10.
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{10, 1}, {1, 0}, {0, 17}}));
}

}  // namespace
}  // namespace vexo
