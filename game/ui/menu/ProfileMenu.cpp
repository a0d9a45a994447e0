/*
 * Runs the profile page and its name popup. Start makes one model slot per catalogue entry, so
 * carsUI and the car list share their indexes. Browsing moves currentIndex, while selectIndex
 * marks the car being driven; DisplayCarStat compares the two, and OnSelect makes them equal and
 * passes the choice to the game manager. The popup checks a typed name before submitting it, and
 * the page redraws its name label when the backend raises its name event.
 */
#include "game/ui/menu/ProfileMenu.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UITweens.h"
#include "game/data/GameManager.h"
#include "game/data/VexoData.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/TextFit.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/menu/MobileUIInput.h"
#include "game/ui/menu/NameRules.h"
#include "game/ui/menu/SkillPanel.h"

namespace vexo {

void ProfileMenu::Reflect(FieldTable<ProfileMenu>& t) {
  t.Base<MenuPage>();
  t.Field("playerName", &ProfileMenu::playerName)
      .Field("volumeSlider", &ProfileMenu::volumeSlider)
      .Field("carImage", &ProfileMenu::carImage)
      .Field("carStage", &ProfileMenu::carStage)
      .Field("carName", &ProfileMenu::carName)
      .Field("selectColor", &ProfileMenu::selectColor)
      .Field("selectPopup", &ProfileMenu::selectPopup)
      .Field("carCircle", &ProfileMenu::carCircle)
      .Field("selectButton", &ProfileMenu::selectButton)
      .Field("statColor", &ProfileMenu::statColor)
      .Field("velocitySlider", &ProfileMenu::velocitySlider)
      .Field("curveSlider", &ProfileMenu::curveSlider)
      .Field("skills", &ProfileMenu::skills)
      .Field("selectClip", &ProfileMenu::selectClip);
}

void ProfileMenu::OnEnable() {
  MenuBackend& backend = MenuServices::Backend();
  if (backend.Exists()) {
    if (Event<>* e = backend.OnUpdateName()) nameConn_ = e->Connect(this, [this] { UpdatePlayerName(); });
  }
}

// Pairs with the connection made in OnEnable, so a disabled page no longer reacts to name changes.
void ProfileMenu::OnDisable() { nameConn_.Disconnect(); }

void ProfileMenu::Start() {
  if (!GameManager::instanceExists) return;
  mGameManager = GameManager::instance.get();
  carList = mGameManager->carList;
  // The car the stages would give the player: the selected one, or the
  // fallback car when the selected id is no longer in the catalogue.
  NiboCarList::Car driven = mGameManager->GetSelectedCar();
  if (carList) {
    const auto& cars = carList->cars();
    for (size_t i = 0; i < cars.size(); ++i) {
      GameObject* model = nullptr;
      if (cars[i] && cars[i]->mCarUI) {
        model = Instantiate(*cars[i]->mCarUI.Get(), carStage ? carStage.get() : transform());
        model->transform()->SetLocalPosition(Vector3(0));
        model->transform()->SetLocalRotation(Quaternion(1, 0, 0, 0));
        model->SetActive(false);
      }
      // A car without a model still takes a slot, here a null one. If the second of three cars has
      // none, the third keeps index 2 in both lists; skipping the slot would show the wrong model
      // for each later car.
      carsUI.emplace_back(model);
      if (driven && cars[i] == driven) {
        currentCar = model;
        if (carCircle) carCircle->SetColor(selectColor);
        // Both indexes must be set before DisplayCarStat, which decides whether the car is the
        // driven one by comparing with selectIndex. For a driven car at index 3, a selectIndex
        // still at 0 would bring up the select button instead of the selected mark.
        currentIndex = selectIndex = int(i);
        DisplayCarStat(int(i), false);
      }
    }
  }
  // Models start hidden, and a CanvasEnabled call made before this point had no current car to
  // show.
  if (currentCar && GetCanvasEnabled()) currentCar->SetActive(true);
  UpdatePlayerName();
  volume = mGameManager->GetVolumeValue();
  if (volumeSlider) {
    // The slider is set silently and before the subscription, so loading the stored volume does
    // not run OnVolumeChanged and send the same value back to the mixer and the game manager.
    volumeSlider->SetValueWithoutNotify(volume);
    volumeSlider->onValueChanged.Subscribe(this, [this](float) { OnVolumeChanged(); });
  }
}

void ProfileMenu::CanvasEnabled(bool enabled) {
  MenuPage::CanvasEnabled(enabled);
  if (carStage) carStage->gameObject()->SetActive(enabled);
  // Just the car on show follows the page; the other models stay inactive until browsing reaches
  // them.
  if (currentCar) currentCar->SetActive(enabled);
}

// An index out of range or an empty catalogue entry leaves the previous car's details on show.
// Browsing animates the bars, while the first display from Start sets them directly.
void ProfileMenu::DisplayCarStat(int carIndex, bool useAnimation) {
  if (!carList || carIndex < 0 || carIndex >= int(carList->cars().size())) return;
  const NiboCarList::Car& car = carList->cars()[size_t(carIndex)];
  if (!car) return;
  if (carName) carName->SetText(car->carName.GetLocalizeContent(LocalizationManager::mLanguage));
  const bool driving = carIndex == selectIndex;
  if (carCircle) carCircle->SetColor(driving ? selectColor : Color::white());
  if (selectPopup) selectPopup->gameObject()->SetActive(driving);
  // The car being driven says so; only another car offers to be selected.
  if (selectButton) selectButton->SetActive(!driving);
  const float v = VexoData::SpeedRating(car->GetVelocity());
  const float c = VexoData::HandlingRating(car->GetCurve());
  for (auto [bar, fraction] : {std::pair{velocitySlider.get(), v}, std::pair{curveSlider.get(), c}}) {
    if (!bar) continue;
    if (useAnimation) {
      // Quick browsing can start a new tween within the 0.2 seconds of the last one. The old one
      // is stopped first so that two do not drive the same bar, and SetTarget is what lets this
      // Kill find it.
      Tweens::Kill(bar);
      Tweens::FillAmount(bar, StatBarFill(fraction), 0.2f).SetTarget(bar);
    } else {
      bar->SetFillAmount(StatBarFill(fraction));
    }
    // Colour comes from the rating itself, not from the StatBarFill value used for the length, and
    // it changes at once even when the length is animated.
    bar->SetColor(statColor.Evaluate(fraction));
  }
  const std::string carSkills[2] = {car->skill_1.path(), car->skill_2.path()};
  // A car has two skills, so a panel past the second is given an empty path.
  for (size_t i = 0; i < skills.size(); ++i) ShowSkill(skills[i].get(), i < 2 ? carSkills[i] : std::string());
}

// Looks for an owned car in one direction and gives back `from` when there is none. With five cars
// of which 0 and 3 are owned, moving right from 3 tries 4, then wraps to 0 and returns it. The
// last of the `length` steps lands on the start again, so a player with a single car stays on it.
int ProfileMenu::GetNextCarIndex(int from, int length, bool moveRight) const {
  if (length <= 0 || !mGameManager || !carList) return from;
  int index = from;
  for (int step = 0; step < length; ++step) {
    // Adding length before the remainder keeps a left step from going negative: from 0 with five
    // cars, (0 - 1 + 5) % 5 gives 4, where -1 % 5 would give -1.
    index = moveRight ? (index + 1) % length : (index - 1 + length) % length;
    if (index < int(carList->cars().size()) && carList->cars()[size_t(index)] &&
        mGameManager->HasCar(carList->cars()[size_t(index)]->id)) {
      return index;
    }
  }
  return from;
}

void ProfileMenu::MoveCarSelect(int sign) {
  // The old model is hidden before currentCar is replaced, as nothing else would hide it
  // afterwards. A sign of 1 moves right and any other value moves left.
  if (currentCar) currentCar->SetActive(false);
  currentIndex = GetNextCarIndex(currentIndex, int(carsUI.size()), sign == 1);
  if (currentIndex >= 0 && currentIndex < int(carsUI.size())) currentCar = carsUI[size_t(currentIndex)];
  if (currentCar) currentCar->SetActive(true);
  DisplayCarStat(currentIndex, true);
}

void ProfileMenu::OnSelect() {
  // Sound and popup belong to a real change of car; the steps after this block also run when the
  // driven car is confirmed again.
  if (currentIndex != selectIndex) {
    if (selectClip) MenuServices::Sound().PlayEffect(selectClip, 1);
    if (selectPopup) selectPopup->gameObject()->SetActive(true);
  }
  if (carCircle) carCircle->SetColor(selectColor);
  selectIndex = currentIndex;
  if (selectButton) selectButton->SetActive(false);
  if (mGameManager && carList && currentIndex < int(carList->cars().size()) && carList->cars()[size_t(currentIndex)]) {
    // The car's id is handed over rather than its index, so the choice does not depend on the
    // order of the catalogue.
    mGameManager->SetSelectCar(carList->cars()[size_t(currentIndex)]->id, true);
  }
}

void ProfileMenu::UpdatePlayerName() {
  if (!playerName) return;
  const MenuBackend& backend = MenuServices::Backend();
  // The player's own name, shown as typed (never read as markup).
  playerName->SetRichText(false);
  playerName->SetText(backend.Exists() ? backend.UserName() : LocalizationManager::GetDynamicText("offline"));
  // A name that has not been chosen yet is a long generated id: keep it on one line.
  if (playerNameFontSize_ <= 0) playerNameFontSize_ = playerName->fontSize;
  FitOnOneLine(*playerName, playerNameFontSize_);
}

void ProfileMenu::OnVolumeChanged() {
  if (!volumeSlider) return;
  volume = volumeSlider->value();
  MenuServices::Sound().UpdateVolumeMixer(volume);
  if (mGameManager) mGameManager->SetVolume(volume, true);
}

// ---------------------------------------------------------------------------

void BackEndName::Reflect(FieldTable<BackEndName>& t) {
  t.Field("nameInput", &BackEndName::nameInput)
      .Field("placeholder", &BackEndName::placeholder)
      .Field("reasonTMP", &BackEndName::reasonTMP);
}

void BackEndName::Start() {}

void BackEndName::OnDisable() { backConn_.Disconnect(); }

void BackEndName::OpenPopup() {
  if (nameInput) nameInput->SetText("");
  if (reasonTMP) reasonTMP->gameObject()->SetActive(false);
  gameObject()->SetActive(true);
  // While this connection lives, onBack is not empty, so the back key closes the popup instead of
  // walking the page history.
  backConn_ = MobileUIInput::onBack().Connect(this, [this] { ClosePopup(); });
  if (nameInput) nameInput->ActivateInputField();
}

// Deactivating the object leads to OnDisable, which gives the back key up again, whether the popup
// was closed by the key or after a submit.
void BackEndName::ClosePopup() { gameObject()->SetActive(false); }

// True means the name passes, the opposite sense to SlangFiltering, where true means it is
// refused.
bool BackEndName::CheckAsteriskName() const {
  return nameInput && NameRules::OnlyAllowedCharacters(nameInput->text());
}

bool BackEndName::SlangFiltering() const {
  const std::string name = nameInput ? nameInput->text() : std::string();
  const MenuBackend& backend = MenuServices::Backend();
  // Without a backend the answer is "refused", so TryConfirmName does not go on to submit a name
  // that nothing could receive.
  if (name.empty() || !backend.Exists()) return true;
  return backend.SlangFiltering(name);
}

void BackEndName::TryConfirmName() {
  const std::string name = nameInput ? nameInput->text() : std::string();
  if (name.empty()) return;
  // Three Hangul syllables pass with a length of 3 although they take nine bytes in UTF-8, while
  // "ab" is refused. An empty field was already ignored above without a message.
  if (NameRules::Utf16Length(name) < 3) {
    Refuse("failedNameNotEnoughLength");
  } else if (CheckAsteriskName() && !SlangFiltering()) {
    // Reached only after SlangFiltering returned false, which requires an existing backend.
    MenuServices::Backend().SubmitName(name);
    ClosePopup();
  } else {
    Refuse("failedNameContainAsterisk");
  }
}

void BackEndName::Refuse(const std::string& reasonKey) {
  // The popup stays open with the name as typed and the reason under it, so
  // the player corrects the name instead of opening the popup again.
  const std::string reason = LocalizationManager::GetDynamicText(reasonKey);
  if (reasonTMP) {
    reasonTMP->SetText(reason);
    reasonTMP->gameObject()->SetActive(true);
  } else {
    DialogSystem::Notice(reason);
  }
}

}  // namespace vexo
