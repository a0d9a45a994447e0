/*
 * Taps its way through the game's notice, confirmation, purchase and tooltip panels and checks
 * what is shown, which callbacks run and whether a popup counts as open. Calls go through static
 * DialogSystem functions to the one instance in the scene, while taps travel through the event
 * system, so covering and blocking are tested as well. Callbacks may open further panels, and
 * several tests pin down that the tapped panel closes without disturbing the new one. A frame is
 * run after opening a panel and before tapping it, so that its layout is current. The last tests
 * cover a scene without dialogs and the validity of the shipped files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UISystem.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/GameUITypes.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/TooltipTrigger.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// The shipped dialog prefab on a 1280 x 720 screen, driven by pointer events
// fed to the event system: what a player's taps do.
class DialogSystemTest : public ::testing::Test {
 protected:
  // The order matters: types are registered before the prefab is loaded, and the language is
  // overridden before the localization manager is added, because the manager reads the device
  // language as it is created. The instance is looked up after a first frame.
  void SetUp() override {
    AssetDatabase::SetRoot(fs::path(VEXO_SOURCE_DIR) / "assets");
    RegisterAssetsTypes();
    RegisterUITypes();
    RegisterGameUITypes();
    InstallUI(world);
    InstallTweens(world);
    world.GetOrAddSystem<UISystem>().SetScreenSize(1280, 720);
    Device::OverrideLanguage("en");  // the captions checked below are the English ones
    GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    root = Instantiate(*Prefab::Load("prefabs/ui/dialog_system"));
    Frame();
    dialogs = DialogSystem::instance.get();
    ASSERT_NE(dialogs, nullptr);
    ASSERT_TRUE(dialogs->notice && dialogs->confirmPopup && dialogs->purchasePopup && dialogs->tooltip);
  }

  // The language override does not belong to the world, so it would outlast this test if it were
  // not taken back here.
  void TearDown() override { Device::OverrideLanguage(""); }

  void Frame() { world.RunFrame(1.0 / 60); }
  EventSystem& events() { return world.GetOrAddSystem<EventSystem>(); }
  // The rectangle's world centre is used directly as a pointer position on the 1280 x 720 screen.
  static Vector2 CentreOf(Component* c) { return AsRectTransform(c->transform())->WorldRect().center(); }
  // A tap (mouse or finger) at a screen point, then a frame so the UI lays out again.
  void Tap(Vector2 p, int pointer = -1) {
    // Press and release happen at the same point with no frame between them, which makes a click
    // on whatever is topmost there. Pointer -1 is the mouse; the tooltip trigger test passes 0 for
    // a finger.
    events().ProcessPointerDown(pointer, p);
    events().ProcessPointerUp(pointer, p);
    Frame();
  }
  // The tap goes through the event system and not straight to the button, so a panel lying over
  // the button would swallow it and the test would fail. The button must be active, or its
  // rectangle would be a meaningless target.
  void TapButton(Button* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->gameObject()->activeInHierarchy()) << button->gameObject()->name();
    Tap(CentreOf(button));
  }
  // Looks at the whole hierarchy: a panel under an inactive parent counts as hidden.
  static bool Shown(Component* panel) { return panel->gameObject()->activeInHierarchy(); }

  // Owns the scene objects; the two pointers below only refer into it.
  World world;
  GameObject* root = nullptr;
  DialogSystem* dialogs = nullptr;
};

// Follows a notice from the hidden start through the tap on its button, then closes one by the
// back key's route and one that has no callback.
TEST_F(DialogSystemTest, NoticeIsShownAndConfirmedByATap) {
  EXPECT_FALSE(Shown(dialogs->notice.get())) << "panels start hidden";
  EXPECT_FALSE(Shown(dialogs->confirmPopup.get()));
  EXPECT_FALSE(Shown(dialogs->purchasePopup.get()));
  EXPECT_FALSE(Shown(dialogs->tooltip.get()));

  // Something behind the dialogs that must not get the taps meant for them.
  GameObject* page = GameObject::Create("Page");
  page->SetTransformType<RectTransform>();
  page->AddComponent<Canvas>();
  page->AddComponent<CanvasScaler>();
  page->AddComponent<GraphicRaycaster>();
  GameObject* behind = GameObject::Create("Behind");
  auto* behindRect = behind->SetTransformType<RectTransform>();
  behindRect->SetParent(page->transform(), false);
  // The page behind fills the screen and has its own canvas and raycaster, so a tap at (20, 20)
  // reaches its button whenever no dialog is in the way.
  behindRect->Stretch();
  // The image gives the button a graphic for the raycast to hit.
  behind->AddComponent<Image>();
  int behindClicks = 0;
  behind->AddComponent<Button>()->onClick.Subscribe([&] { ++behindClicks; });

  int calls = 0;
  DialogSystem::Notice("로그인에 실패하였습니다.", [&] { ++calls; });
  Frame();
  EXPECT_TRUE(Shown(dialogs->notice.get()));
  EXPECT_EQ(dialogs->notice->content->GetText(), "로그인에 실패하였습니다.");
  EXPECT_TRUE(DialogSystem::DisplayingPopup());

  Tap({20, 20});  // on the dimmed backdrop
  EXPECT_EQ(behindClicks, 0) << "the open notice blocks the page behind it";
  EXPECT_TRUE(Shown(dialogs->notice.get()));
  EXPECT_EQ(calls, 0);

  TapButton(dialogs->notice->okButton.get());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Shown(dialogs->notice.get()));
  EXPECT_FALSE(DialogSystem::DisplayingPopup());
  // The callback is released on closing. The lambdas here capture locals by reference, so one kept
  // for longer could outlive what it refers to.
  EXPECT_EQ(dialogs->notice->onClicked, nullptr);

  Tap({20, 20});
  EXPECT_EQ(behindClicks, 1) << "closed, the notice lets taps through again";

  // Closed by the back key (HideNotice), a notice drops its callback; one
  // without a callback closes on the button just the same.
  DialogSystem::Notice("back key", [&] { ++calls; });
  Frame();
  DialogSystem::HideNotice();
  // Checked without running a frame: hiding takes effect at once.
  EXPECT_FALSE(DialogSystem::DisplayingPopup());
  DialogSystem::Notice("Offline");
  Frame();
  TapButton(dialogs->notice->okButton.get());
  EXPECT_FALSE(Shown(dialogs->notice.get()));
  // Still 1 from the first notice: the "back key" callback ran neither when its notice was hidden
  // nor when the next notice was confirmed.
  EXPECT_EQ(calls, 1);
}

TEST_F(DialogSystemTest, ConfirmationCallsBackOnlyWhenConfirmed) {
  ConfirmPopup* popup = dialogs->confirmPopup.get();
  // One counter for each callback, so a call to an outdated one can be told from a call to the
  // current one.
  int first = 0, second = 0, dropped = 0;

  DialogSystem::Confirm("Are you sure you want to quit the game?", [&] { ++first; });
  Frame();
  EXPECT_TRUE(Shown(popup));
  EXPECT_EQ(popup->contents->GetText(), "Are you sure you want to quit the game?");
  EXPECT_TRUE(DialogSystem::DisplayingPopup());
  TapButton(popup->cancelButton.get());
  EXPECT_EQ(first, 0) << "cancel never calls back";
  EXPECT_FALSE(Shown(popup));
  EXPECT_FALSE(DialogSystem::DisplayingPopup());

  DialogSystem::Confirm("again?", [&] { ++second; });
  Frame();
  TapButton(popup->confirmButton.get());
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0) << "a later confirmation does not call an older callback";
  EXPECT_FALSE(Shown(popup));
  EXPECT_FALSE(DialogSystem::DisplayingPopup());

  // Closed by the back key (HideConfirm): the callback is dropped too.
  DialogSystem::Confirm("back key", [&] { ++dropped; });
  Frame();
  DialogSystem::HideConfirm();
  Frame();
  EXPECT_EQ(popup->onConfirm, nullptr);
  // A confirmation without a callback is allowed. Confirming it would also expose the dropped
  // callback if that were still stored.
  DialogSystem::Confirm("no callback", nullptr);
  Frame();
  TapButton(popup->confirmButton.get());
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(second, 1);
}

// Covers callbacks that open a different kind of panel. The tapped panel closes, and its closing
// must not mark the newly opened one as gone, because the back key relies on DisplayingPopup.
TEST_F(DialogSystemTest, NoticeFromAPurchaseCallbackStaysUpAndCountsAsShown) {
  ConfirmPopup* purchase = dialogs->purchasePopup.get();
  DialogSystem::ConfirmPurchase([] { DialogSystem::Notice("Nibo 002 Purchase successful"); });
  // The frame is needed before the text is checked as well: a localized label gets its text on its
  // first frame.
  Frame();
  EXPECT_TRUE(Shown(purchase));
  // Its question is authored on the panel (a localized label), not set by the call.
  EXPECT_EQ(purchase->contents->GetText(), "Would you like to buy this car?");

  TapButton(purchase->confirmButton.get());
  EXPECT_FALSE(Shown(purchase));
  EXPECT_TRUE(Shown(dialogs->notice.get()));
  EXPECT_EQ(dialogs->notice->content->GetText(), "Nibo 002 Purchase successful");
  EXPECT_TRUE(DialogSystem::DisplayingPopup()) << "the notice is on screen: the back key must close it";

  TapButton(dialogs->notice->okButton.get());
  EXPECT_FALSE(Shown(dialogs->notice.get()));
  EXPECT_FALSE(DialogSystem::DisplayingPopup());

  // The other way round: a notice whose callback asks a question.
  DialogSystem::Notice("offline", [] { DialogSystem::Confirm("quit?", nullptr); });
  Frame();
  TapButton(dialogs->notice->okButton.get());
  EXPECT_FALSE(Shown(dialogs->notice.get()));
  EXPECT_TRUE(Shown(dialogs->confirmPopup.get()));
  EXPECT_TRUE(DialogSystem::DisplayingPopup());
  DialogSystem::HideConfirm();
  EXPECT_FALSE(DialogSystem::DisplayingPopup());
}

// The new message survives only if the panel is closed and its old callback let go before that
// callback runs. Closing afterwards would hide "second", and clearing the callback afterwards
// would lose followUp.
TEST_F(DialogSystemTest, CallbackThatOpensTheSamePanelAgainKeepsTheNewMessage) {
  int followUp = 0;
  DialogSystem::Notice("first", [&] { DialogSystem::Notice("second", [&] { ++followUp; }); });
  Frame();
  TapButton(dialogs->notice->okButton.get());
  EXPECT_TRUE(Shown(dialogs->notice.get()));
  EXPECT_EQ(dialogs->notice->content->GetText(), "second");
  EXPECT_TRUE(DialogSystem::DisplayingPopup());
  TapButton(dialogs->notice->okButton.get());
  EXPECT_EQ(followUp, 1);
  EXPECT_FALSE(Shown(dialogs->notice.get()));

  // A purchase whose callback asks a general question: the purchase panel
  // closes, the question stays.
  int answered = 0;
  // The purchase panel and the general question are two separate ConfirmPopup objects, so one can
  // close while the other opens with its own callback.
  DialogSystem::ConfirmPurchase([&] { DialogSystem::Confirm("really?", [&] { ++answered; }); });
  Frame();
  TapButton(dialogs->purchasePopup->confirmButton.get());
  EXPECT_FALSE(Shown(dialogs->purchasePopup.get()));
  EXPECT_TRUE(Shown(dialogs->confirmPopup.get()));
  EXPECT_TRUE(DialogSystem::DisplayingPopup());
  TapButton(dialogs->confirmPopup->confirmButton.get());
  EXPECT_EQ(answered, 1);
  EXPECT_FALSE(DialogSystem::DisplayingPopup());
}

// The layout element acts as the wrap switch: disabled, the panel is as wide as its text; enabled,
// it takes the preferred width.
TEST_F(DialogSystemTest, TooltipShowsAtThePointAndWrapsOnlyPastTheLimit) {
  Tooltip* tooltip = dialogs->tooltip.get();
  const int limit = tooltip->characterWrapLimit;
  auto* panel = AsRectTransform(tooltip->transform());
  auto* wrap = tooltip->layoutElement.get();

  DialogSystem::Show({300, 200}, "짧은 설명", "부스터");
  Frame();
  EXPECT_TRUE(Shown(tooltip));
  EXPECT_TRUE(Shown(tooltip->headerField.get()));
  EXPECT_EQ(tooltip->headerField->GetText(), "부스터");
  EXPECT_EQ(tooltip->contentField->GetText(), "짧은 설명");
  EXPECT_FALSE(wrap->enabled());
  EXPECT_NEAR(panel->position().x, 300, 0.01f);
  EXPECT_NEAR(panel->position().y, 200, 0.01f);
  EXPECT_EQ(panel->localPosition().z, 0);
  const float shortWidth = panel->rect().width;
  EXPECT_LT(shortWidth, wrap->preferredWidth) << "a short text sizes the panel to itself";

  // Counted in characters: Hangul syllables are one each, not three bytes.
  struct Case {
    int length;
    bool wraps;
  };
  // Tests both sides of the boundary: a body of exactly the limit does not wrap, one character
  // more does. Counted in bytes, the first case would already be three times the limit.
  for (const Case c : {Case{limit, false}, Case{limit + 1, true}}) {
    std::string body;
    for (int i = 0; i < c.length; ++i) body += "가";
    DialogSystem::Show({300, 200}, body, "");
    Frame();
    EXPECT_EQ(wrap->enabled(), c.wraps) << c.length << " characters, limit " << limit;
    if (c.wraps) {
      EXPECT_FLOAT_EQ(panel->rect().width, wrap->preferredWidth) << "wraps at the authored width";
    }
  }

  // No header: the body alone, and an earlier long header no longer counts.
  std::string longHeader(size_t(limit + 5), 'H');
  DialogSystem::Show({100, 100}, "body", longHeader);
  Frame();
  EXPECT_TRUE(wrap->enabled());
  DialogSystem::Show({100, 100}, "body");
  Frame();
  EXPECT_FALSE(Shown(tooltip->headerField.get()));
  EXPECT_TRUE(Shown(tooltip->contentField.get()));
  EXPECT_FALSE(wrap->enabled());

  DialogSystem::Hide();
  EXPECT_FALSE(Shown(tooltip));
  DialogSystem::TryHide();  // already hidden: nothing happens
  EXPECT_FALSE(Shown(tooltip));
  // No frame between showing and hiding: TryHide must also close a tooltip that has not been laid
  // out yet.
  DialogSystem::Show({100, 100}, "body");
  DialogSystem::TryHide();
  EXPECT_FALSE(Shown(tooltip));
}

// Mouse and finger differ: the mouse can leave the icon, which hides the tooltip, while lifting a
// finger must not count as leaving.
TEST_F(DialogSystemTest, TooltipTriggerShowsOnATapAndHidesWhenTheMouseLeaves) {
  // A skill icon at the screen's centre.
  GameObject* page = GameObject::Create("Profile");
  page->SetTransformType<RectTransform>();
  page->AddComponent<Canvas>();
  page->AddComponent<CanvasScaler>();
  page->AddComponent<GraphicRaycaster>();
  GameObject* icon = GameObject::Create("SkillIcon");
  auto* iconRect = icon->SetTransformType<RectTransform>();
  iconRect->SetParent(page->transform(), false);
  iconRect->SetSizeDelta({80, 80});
  icon->AddComponent<Image>();
  auto* trigger = icon->AddComponent<TooltipTrigger>();
  trigger->Initalize("Boosts the car forward", "Booster");
  Frame();
  const Vector2 centre = CentreOf(trigger);
  Tooltip* tooltip = dialogs->tooltip.get();

  // Puts the mouse over the icon first, so that the move to the corner further down is a real
  // departure from it.
  events().ProcessPointerMove(-1, centre);
  Tap(centre);
  ASSERT_TRUE(Shown(tooltip));
  EXPECT_EQ(tooltip->headerField->GetText(), "Booster");
  EXPECT_EQ(tooltip->contentField->GetText(), "Boosts the car forward");
  EXPECT_NEAR(tooltip->transform()->position().x, icon->transform()->position().x, 0.01f);
  EXPECT_NEAR(tooltip->transform()->position().y, icon->transform()->position().y, 0.01f);
  // Far outside the 80 x 80 icon around the screen's centre at (640, 360).
  events().ProcessPointerMove(-1, {20, 700});
  Frame();
  EXPECT_FALSE(Shown(tooltip)) << "the mouse left the icon";

  // A finger's tap shows it, and lifting the finger does not take it away.
  Tap(centre, 0);
  EXPECT_TRUE(Shown(tooltip));
}

// Uses no fixture, since that would create the dialogs. As instanceExists is static, the first
// check also shows that no instance from an earlier test is left.
TEST(DialogSystemWithoutInstanceTest, OperationsDoNothingWhenTheSceneHasNoDialogs) {
  World world;
  ASSERT_FALSE(DialogSystem::instanceExists);
  bool called = false;
  // The requests are dropped, not queued, and their callbacks do not run, so callers need no check
  // of their own for a scene without dialogs.
  DialogSystem::Notice("x", [&] { called = true; });
  DialogSystem::Confirm("x", [&] { called = true; });
  DialogSystem::ConfirmPurchase([&] { called = true; });
  DialogSystem::Show({0, 0}, "x", "y");
  DialogSystem::HideNotice();
  DialogSystem::HideConfirm();
  DialogSystem::Hide();
  DialogSystem::TryHide();
  EXPECT_FALSE(DialogSystem::DisplayingPopup());
  EXPECT_FALSE(called);
}

// What `vexo --validate-assets` says about this module's files.
TEST(GameUIAssetsTest, DialogPrefabAndTextTablesValidate) {
  RegisterAssetsTypes();
  RegisterUITypes();
  RegisterGameUITypes();
  // Validation covers the whole asset folder, but an error fails this test only if it mentions the
  // UI prefabs or the text tables. Problems in other assets are passed over here.
  const auto errors = ValidateAssets(fs::path(VEXO_SOURCE_DIR) / "assets");
  for (const std::string& e : errors) {
    EXPECT_EQ(e.find("prefabs/ui/"), std::string::npos) << e;
    EXPECT_EQ(e.find("text/"), std::string::npos) << e;
  }
}

}  // namespace
}  // namespace vexo
