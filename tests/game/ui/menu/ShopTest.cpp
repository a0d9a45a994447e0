/*
 * Covers the shop from the crown rule up to a finished purchase. Pressing a card's button first
 * checks gems, then crowns; only a car in reach opens the confirmation, and confirming checks
 * again before it charges and hands over the car. The other tests look at what the cards show:
 * price, ownership, skills with their tooltips, and the scroll position of the list. Tests change
 * the wallet and crowns through the game manager and the gem event, then read the result from the
 * save and from the widgets.
 */
#include <array>
#include <fstream>

#include "game/wallet/Spanner.h"
#include "game/ui/menu/CrownRequirement.h"
#include "game/ui/Tooltip.h"
#include "game/ui/TooltipTrigger.h"
#include "game/ui/menu/ShopMenu.h"
#include "game/ui/menu/SkillPanel.h"
#include "game/ui/style/UIStyle.h"
#include "tests/game/ui/menu/MenuTestKit.h"

namespace vexo::menu_test {
namespace {

TEST(CrownRequirementTest, BetterCrownsStandInForWorseOnesOnceEach) {
  // Grades run from best at index 0 to worst. Two of grade 1 are met by one of grade 1 plus one of
  // grade 0, but three of grade 2 do not add up to one of grade 1. In the {1, 1} against {1, 0}
  // case the single best crown is used up by its own grade and cannot count a second time.
  struct Case {
    std::array<int, 4> required, held;
    bool met;
  } cases[] = {
      {{0, 2, 0, 0}, {1, 1, 0, 0}, true},
      {{1, 1, 0, 0}, {2, 0, 0, 0}, true},
      {{0, 0, 0, 1}, {0, 0, 1, 0}, true},
      {{0, 0, 0, 1}, {0, 0, 0, 0}, false},
      {{0, 1, 0, 0}, {0, 0, 3, 0}, false},
      {{1, 1, 0, 0}, {1, 0, 0, 0}, false},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.required) + " with " + ::testing::PrintToString(c.held));
    EXPECT_EQ(MeetsCrownRequirement(c.required, c.held), c.met);
  }
}

class ShopTest : public MenuTest {
 protected:
  void Open() {
    OpenMenu();
    menu->ShowShopMenu();
    Frame();
    shop = Find<ShopMenu>();
    ASSERT_TRUE(shop);
    // One card per catalogue car; the lookups by id below rely on it.
    ASSERT_EQ(shop->items.size(), gm->carList->cars().size());
  }
  // Returns null when no card has the id. The pointer belongs to the page and is valid only as
  // long as the card lives.
  ShopItem* Card(const std::string& id) {
    for (auto& item : shop->items) {
      if (item->m_CarId == id) return item.get();
    }
    return nullptr;
  }
  // Confirms the purchase popup the way the player does.
  void Buy(ShopItem* item) {
    // Works only for a car in reach, since otherwise no question opens and the ASSERT stops here.
    // OnConfirm makes the purchase, and the frame lets the card and the wallet display catch up.
    item->TryPurchase(true);
    ASSERT_TRUE(Shown(DialogSystem::instance->purchasePopup.get()));
    DialogSystem::instance->purchasePopup->OnConfirm();
    Frame();
  }
  ShopMenu* shop = nullptr;
};

TEST_F(ShopTest, CardsShowOwnershipPricesAndCrownRequirements) {
  Open();
  ShopItem* owned = Card("001");
  EXPECT_TRUE(Shown(owned->inStock.get()));
  EXPECT_FALSE(Shown(owned->gemPurchase.get()));
  EXPECT_TRUE(owned->m_Car && owned->m_Car->activeSelf()) << "models turn while the page is on show";
  ShopItem* sport = Card("002");
  EXPECT_EQ(sport->gemPriceTMP->GetText(), "800");
  EXPECT_TRUE(Shown(sport->gemPurchase.get()));
  EXPECT_TRUE(Shown(sport->requirementBoxes[0].get()));
  EXPECT_EQ(sport->requirementBoxes[0]->requirementCount->GetText(), "1");
  EXPECT_FALSE(sport->requirementBoxes[1]->gameObject()->activeSelf());
  // Leaving the page has to switch the car models off as well, as they are objects of their own
  // with their own active flag.
  menu->ShowProfileMenu();
  EXPECT_FALSE(sport->m_Car->activeSelf()) << "and leave with it";
}

TEST_F(ShopTest, TheListOpensOnTheFirstCardAndScrollsNoFurtherThanEitherEnd) {
  Open();
  Frame();
  ScrollRect* scroll = shop->scrollRect.get();
  ASSERT_TRUE(scroll);
  auto* view = dynamic_cast<RectTransform*>(scroll->transform());
  auto rectOf = [](ShopItem* item) { return dynamic_cast<RectTransform*>(item->transform())->WorldRect(); };
  const UIRect viewRect = view->WorldRect();
  // Guards the rest of the test: if the cards fitted into the view there would be nothing to
  // scroll, and the checks at the ends would prove nothing.
  ASSERT_GT(shop->contents->WorldRect().width, viewRect.width) << "the cards overflow the view";
  auto expectFirstCardShown = [&](const char* when) {
    const UIRect first = rectOf(shop->items.front().get());
    EXPECT_GE(first.xMin(), viewRect.xMin()) << when;
    EXPECT_LE(first.xMax(), viewRect.xMax()) << when;
  };
  expectFirstCardShown("on opening");
  // Feeds the scroll event straight to the ScrollRect. Positive notches move towards the last
  // card, negative ones back to the first.
  auto wheel = [&](float notches) {
    PointerEventData e;
    e.scrollDelta = Vector2(0, notches);
    scroll->OnScroll(e);
  };
  wheel(500);  // far past the last card
  // At the end of the list the right edges of contents and view have to meet, within half a unit,
  // however far the wheel was turned.
  EXPECT_NEAR(shop->contents->WorldRect().xMax(), viewRect.xMax(), 0.5f);
  EXPECT_LE(rectOf(shop->items.back().get()).xMax(), viewRect.xMax());
  EXPECT_LT(rectOf(shop->items.front().get()).xMax(), viewRect.xMin()) << "the first card scrolled away";
  wheel(-500);  // and far past the first
  EXPECT_NEAR(shop->contents->WorldRect().xMin(), viewRect.xMin(), 0.5f);
  expectFirstCardShown("scrolled back");
  // Leaves the page while the list stands at its far end, so the first card is in view on return
  // only if opening the page resets the position.
  wheel(500);
  menu->ShowProfileMenu();
  menu->ShowShopMenu();
  Frame();
  expectFirstCardShown("on coming back");
}

// The sprite a panel shows: the skill asset's own icon once it has one, the neutral placeholder before.
std::string ExpectedIcon(const std::string& skillPath) {
  // Reads the icon from the skill asset itself, so the expectation stays right when a skill is
  // given an icon of its own.
  const std::string own = ReadSkillSummary(skillPath).iconIdle;
  return own.empty() ? "ui/star" : own;
}

TEST_F(ShopTest, CardsShowEachSkillsIconNameAndTooltip) {
  Open();
  struct Case {
    const char* car;
    int slot;
    const char* name;  // null: the car has no skill there
    const char* description;
  } cases[] = {
      {"001", 1, "Booster", "Doubles the speed for a moment"},
      {"001", 2, nullptr, nullptr},
      {"003", 1, "Invisibility", "Pass through obstacles for a moment"},
      {"003", 2, "Blink", "Jumps a short way forward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.car) + " slot " + std::to_string(c.slot));
    ShopItem* card = Card(c.car);
    SkillPanel* panel = (c.slot == 1 ? card->skill_1 : card->skill_2).get();
    ASSERT_TRUE(panel);
    // An empty slot hides its panel, and the loop moves on because icon, caption and tooltip have
    // nothing to be compared with.
    if (!c.name) {
      EXPECT_FALSE(Shown(panel));
      continue;
    }
    ASSERT_TRUE(Shown(panel));
    const auto& car = gm->carList->GetCarDataSet(c.car);
    const std::string path = (c.slot == 1 ? car->skill_1 : car->skill_2).path();
    EXPECT_EQ(AssetDatabase::PathOf(panel->icon->sprite.get()), ExpectedIcon(path));
    EXPECT_EQ(panel->caption->GetText(), c.name);
    PointerEventData tap;
    panel->tooltipTrigger->OnPointerClick(tap);
    Tooltip* tooltip = DialogSystem::instance->tooltip.get();
    ASSERT_TRUE(Shown(tooltip));
    EXPECT_EQ(tooltip->headerField->GetText(), c.name);
    EXPECT_EQ(tooltip->contentField->GetText(), c.description);
    // Puts the tooltip away, so the next case cannot pass on the one left from this case.
    DialogSystem::Hide();
  }
}

TEST_F(ShopTest, ASkillsOwnIconReplacesThePlaceholderAndALaterSkillWithoutOneGetsItBack) {
  Open();
  SkillPanel* panel = Card("001")->skill_1.get();
  // The process id in the name keeps test processes that run at the same time out of each other's
  // files.
  const auto root = std::filesystem::temp_directory_path() / ("vexo-skill-icons-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "data/skills");
  // The name serves both as file name and as the skill's English name, which is why the caption
  // later reads Plain. The icon part is pasted in as raw JSON after skillName, so it has to start
  // with a comma or be empty.
  auto write = [&](const char* name, const char* iconField) {
    std::ofstream(root / "data/skills" / (std::string(name) + ".json"))
        << R"({"format": "vexo-asset/1", "type": "Booster", "fields": {"skillName": {"contents": [)"
        << R"({"targetLanguage": "English", "content": ")" << name << R"("}]})" << iconField << "}}";
  };
  write("Lit", R"(, "iconIdle": {"asset": "ui/gem"})");
  write("Plain", "");
  // Loaded while the root is still the project's assets, as the temporary root holds nothing but
  // the two skill files.
  const auto placeholder = AssetDatabase::Load<Sprite>("ui/star");  // as authored on the panel
  AssetDatabase::SetRoot(root);
  ShowSkill(panel, "data/skills/Lit");
  EXPECT_EQ(AssetDatabase::PathOf(panel->icon->sprite.get()), "ui/gem");
  // The same panel has just shown a gem icon, so a skill without one must put the placeholder back
  // explicitly or the gem would stay.
  ShowSkill(panel, "data/skills/Plain");
  EXPECT_EQ(panel->icon->sprite, placeholder);
  EXPECT_EQ(panel->caption->GetText(), "Plain");
  ShowSkill(panel, "");
  EXPECT_FALSE(Shown(panel)) << "an empty slot";
  // The asset root is shared by the whole process; later tests need the project's folder back
  // before the temporary one is deleted.
  AssetDatabase::SetRoot(std::filesystem::path(VEXO_SOURCE_DIR) / "assets");
  std::filesystem::remove_all(root);
}

TEST_F(ShopTest, BuyingWithExactlyThePriceLeavesNoGemsAndOwnsTheCar) {
  Open();
  ShopItem* sport = Card("002");
  gm->GetLevelSave("1")->crown = 2;  // the grade the car asks for
  Gem::onEarnGem(sport->gemPrice, true);
  // Also shows that the wallet started empty: what it holds now is the price alone, so the
  // purchase has to end on exactly 0.
  ASSERT_EQ(gm->GetGemAount(), sport->gemPrice);
  Buy(sport);
  EXPECT_EQ(gm->GetGemAount(), 0);
  EXPECT_TRUE(gm->HasCar("002"));
  EXPECT_EQ(NoticeText(), "Nibo Sport\nPurchase successful") << "the name apart from the text";
  EXPECT_TRUE(DialogSystem::DisplayingPopup()) << "the notice shown from inside the confirmation is on screen";
  EXPECT_TRUE(Shown(sport->inStock.get()));
  EXPECT_FALSE(Shown(sport->gemPurchase.get()));
  EXPECT_EQ(Find<Gem>()->gemText, "0") << "the wallet's display followed";
}

// A car out of reach is refused when its button is pressed, before any
// question, gems first; its button is grey until it is in reach.
TEST_F(ShopTest, ACarOutOfReachIsRefusedBeforeTheQuestionGemsFirst) {
  Open();
  ShopItem* sport = Card("002");
  Gem::onEarnGem(sport->gemPrice - 1, true);
  struct Step {
    // Added on top of a wallet one gem short. With a price of 800 the first step stays at 799,
    // short of gems and crowns, and hears about gems; the second reaches 800 and hears about
    // crowns.
    int addGems;
    int crown;  // the first stage's best crown (-1: none)
    const char* notice;
  } steps[] = {
      {0, -1, "Failed to purchase\n(Not enough gems)"},
      {1, -1, "Failed to purchase\n(Not enough crowns)"},  // short of both: told about gems
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.notice);
    Gem::onEarnGem(step.addGems, true);
    gm->GetLevelSave("1")->crown = step.crown;
    // The crown was written straight into the save, so the card is asked to work out its colour
    // again.
    sport->ShowAffordable();
    EXPECT_EQ(sport->gemPurchase->targetGraphic->GetColor(), UIStyle::kNeutral) << "greyed while out of reach";
    sport->TryPurchase(true);
    EXPECT_FALSE(Shown(DialogSystem::instance->purchasePopup.get())) << "no question for a car out of reach";
    EXPECT_EQ(NoticeText(), step.notice);
    // Clears the notice, so the text read in the next step is its own.
    DialogSystem::HideNotice();
  }
  EXPECT_EQ(gm->GetGemAount(), sport->gemPrice);
  EXPECT_FALSE(gm->HasCar("002"));

  // In reach when asked, spent elsewhere before the answer: still refused.
  gm->GetLevelSave("1")->crown = 2;
  sport->ShowAffordable();
  EXPECT_EQ(sport->gemPurchase->targetGraphic->GetColor(), UIStyle::kAction);
  sport->TryPurchase(true);
  ASSERT_TRUE(Shown(DialogSystem::instance->purchasePopup.get()));
  // Empties the wallet while the question is open. OnConfirm therefore cannot rely on the check
  // made when the button was pressed.
  gm->SetGemAmount(0, true);
  DialogSystem::instance->purchasePopup->OnConfirm();
  EXPECT_EQ(NoticeText(), "Failed to purchase\n(Not enough gems)");
  EXPECT_FALSE(gm->HasCar("002"));
}

TEST_F(ShopTest, APurchaseWithNoGemDisplayListeningStillCharges) {
  Open();
  ShopItem* sport = Card("002");
  // Crown 0 meets what the car asks for, so gems are the only thing this test is about.
  gm->GetLevelSave("1")->crown = 0;
  gm->SetGemAmount(5000, true);
  Find<Gem>()->gameObject()->SetActive(false);  // no display receives the earn event
  // With no listener on the event, a charge sent through it would go nowhere; the price has to
  // come off the saved amount directly, 5000 - 800 = 4200.
  ASSERT_TRUE(Gem::onEarnGem.empty());
  Buy(sport);
  EXPECT_TRUE(gm->HasCar("002"));
  EXPECT_EQ(gm->GetGemAount(), 5000 - sport->gemPrice) << "the car is never free";
}

}  // namespace
}  // namespace vexo::menu_test
