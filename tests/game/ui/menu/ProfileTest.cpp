/*
 * Exercises the profile page and its name popup against a fake backend and an in-memory save.
 * Names typed into the popup either reach the backend or come back as a reason shown in the popup
 * itself. The car browser steps over cars the player does not own, refreshes the model, skills and
 * select button for the car it lands on, and stores a choice only on OnSelect. Open has to run
 * before a test touches the two page pointers, and settings the page reads while opening have to
 * be made before Open.
 */
#include "game/ui/menu/ProfileMenu.h"
#include "game/ui/TooltipTrigger.h"
#include "game/ui/menu/SkillPanel.h"
#include "tests/game/ui/menu/MenuTestKit.h"

namespace vexo::menu_test {
namespace {

class ProfileTest : public MenuTest {
 protected:
  // Returns void because gtest's ASSERT macros can only leave a function that does. The frame
  // comes before the lookups, so the page has been through one update when a test starts.
  void Open() {
    OpenMenu();
    menu->ShowProfileMenu();
    Frame();
    profile = Find<ProfileMenu>();
    popup = Find<BackEndName>();
    ASSERT_TRUE(profile && popup);
  }
  ProfileMenu* profile = nullptr;
  BackEndName* popup = nullptr;
};

TEST_F(ProfileTest, NameRules) {
  Open();
  EXPECT_EQ(profile->playerName->GetText(), "Player");
  // Length counts letters and not bytes: 가나 takes six bytes in UTF-8 yet is refused as two
  // letters, and 가나다 passes as three. The loose jamo spell the same two syllables with four code
  // points, so they get past the length rule and fail on the characters.
  struct Case {
    const char* name;
    const char* notice;  // null: sent to the backend
  } cases[] = {
      {"ab", "Must be at least three letters long."},
      {"가나", "Must be at least three letters long."},
      {"abc", nullptr},
      {"가나다", nullptr},
      {"Ab3", nullptr},
      {"ab c", "Contains invalid characters."},
      {"abc!", "Contains invalid characters."},
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x84\x82\xE1\x85\xA1", "Contains invalid characters."},  // 가나 as loose jamo
      {"ㄱㄴㄷ", "Contains invalid characters."},
      {"xfoox", "Contains invalid characters."},  // a listed word
  };
  // The list is filled after Open and still refuses xfoox, which contains foo. A listed word gets
  // the same notice as a bad character.
  backend.slang = {"foo"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.submitted.clear();
    popup->OpenPopup();
    popup->nameInput->SetText(c.name);
    popup->TryConfirmName();
    EXPECT_EQ(Shown(popup), c.notice != nullptr) << "a refused name keeps the popup open; a sent one closes it";
    if (c.notice) {
      EXPECT_EQ(NoticeText(), "") << "the reason is in the popup";
      EXPECT_TRUE(Shown(popup->reasonTMP.get()));
      EXPECT_EQ(popup->reasonTMP->GetText(), c.notice);
      EXPECT_EQ(popup->nameInput->text(), c.name) << "the name stays as typed";
      EXPECT_TRUE(backend.submitted.empty());
    } else {
      EXPECT_EQ(NoticeText(), "");
      EXPECT_EQ(backend.submitted, std::vector<std::string>{c.name});
    }
    // A refused name leaves the popup open, so it is closed here and each case starts from a fresh
    // OpenPopup.
    popup->ClosePopup();
  }
  popup->OpenPopup();
  popup->TryConfirmName();
  EXPECT_TRUE(Shown(popup)) << "an empty name does nothing";
}

TEST_F(ProfileTest, ANewPlayersGeneratedNameStaysOnOneLine) {
  backend.userName = "3f9a1c0b7d2e4f61c8a0";  // the id a player has before choosing a name
  Open();
  Text& label = *profile->playerName;
  // A width of zero would make the comparison below meaningless, hence the ASSERT. The factor
  // 1.001 allows for float rounding when the text is fitted to the label.
  const float width = label.rectTransform()->rect().width;
  ASSERT_GT(width, 0);
  EXPECT_LE(label.preferredWidth(), width * 1.001f);
  EXPECT_EQ(label.horizontalOverflow, HorizontalWrapMode::Overflow) << "never wraps onto a second line";
}

TEST_F(ProfileTest, WithoutABackendTheNameIsOfflineAndEveryNameIsRefused) {
  // Has to precede Open, since the page shows its name label while it opens.
  backendOn = false;
  Open();
  EXPECT_EQ(profile->playerName->GetText(), "Offline");
  popup->OpenPopup();
  popup->nameInput->SetText("abc");
  popup->TryConfirmName();
  EXPECT_EQ(popup->reasonTMP->GetText(), "Contains invalid characters.");
  EXPECT_TRUE(backend.submitted.empty());
}

TEST_F(ProfileTest, BrowsingVisitsOnlyOwnedCarsAndSelectingSaves) {
  Open();
  // The flag picks the direction. Forward from 0 skips car 1 and gives 2; forward from 2 skips 3
  // and wraps to 0; backward from 0 wraps to 3, skips it and gives 2.
  gm->EarnedCar("003", true);  // cars 0 and 2 of 4
  EXPECT_EQ(profile->GetNextCarIndex(0, 4, true), 2);
  EXPECT_EQ(profile->GetNextCarIndex(2, 4, true), 0);
  EXPECT_EQ(profile->GetNextCarIndex(0, 4, false), 2);

  EXPECT_FALSE(profile->selectButton->activeInHierarchy()) << "the car driven offers no select";
  profile->MoveCarSelect(1);
  EXPECT_EQ(profile->currentIndex, 2);
  EXPECT_TRUE(profile->selectButton->activeInHierarchy());
  EXPECT_EQ(profile->carName->GetText(), "Nibo Ghost");
  EXPECT_FALSE(Shown(profile->selectPopup.get())) << "not the car being driven";
  EXPECT_TRUE(profile->carsUI[2]->activeSelf());
  EXPECT_FALSE(profile->carsUI[0]->activeSelf());
  ASSERT_EQ(profile->skills.size(), 2u);
  EXPECT_EQ(profile->skills[0]->tooltipTrigger->header, "Invisibility");
  EXPECT_EQ(profile->skills[1]->tooltipTrigger->header, "Blink");
  EXPECT_EQ(profile->skills[1]->tooltipTrigger->content, "Jumps a short way forward");
  EXPECT_TRUE(Shown(profile->skills[1].get()));
  profile->OnSelect();
  EXPECT_EQ(gm->GetBoardedCarId(), "003");
  EXPECT_EQ(effects, 1);
  EXPECT_TRUE(Shown(profile->selectPopup.get()));
  EXPECT_FALSE(profile->selectButton->activeInHierarchy()) << "only the badge once it is driven";
  profile->OnSelect();
  EXPECT_EQ(effects, 1) << "selecting the car already driven plays nothing";
  // From car 2 the step forward wraps round to car 0, which has a single skill, so the second
  // panel has to be hidden again after showing Blink.
  profile->MoveCarSelect(1);
  EXPECT_EQ(profile->skills[0]->caption->GetText(), "Booster");
  EXPECT_FALSE(Shown(profile->skills[1].get())) << "the first car has one skill";
}

TEST_F(ProfileTest, ASelectedCarMissingFromTheCatalogueShowsTheFallbackCar) {
  // The unknown id is stored before Open, so the page meets it on its first look at the selected
  // car. It has to fall back to car 0 and not leave currentCar empty.
  MakeGameManager({Stage("1")});
  gm->SetSelectCar("retired-car", true);
  Open();
  ASSERT_TRUE(profile->currentCar);
  EXPECT_EQ(profile->currentCar.get(), profile->carsUI[0].get());
  EXPECT_TRUE(profile->currentCar->activeSelf());
  EXPECT_EQ(profile->carName->GetText(), "Nibo");
}

TEST_F(ProfileTest, TheVolumeSliderSavesAtOnce) {
  Open();
  profile->volumeSlider->SetValue(-12);
  EXPECT_FLOAT_EQ(gm->GetVolumeValue(), -12);
  // Reads the store itself, past the game manager. The default of 0 differs from -12, so a value
  // that was not written fails the check.
  EXPECT_FLOAT_EQ(store.GetFloat("VolumeSave", 0), -12);
}

}  // namespace
}  // namespace vexo::menu_test
