#pragma once
// The profile: the player's display name (changed through the name popup),
// the car to drive (browsing the owned cars with their ratings), and the
// master volume.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/data/NiboCarList.h"
#include "game/ui/menu/MenuPage.h"

namespace vexo {

class AudioClip;
class SkillPanel;
class GameManager;

class ProfileMenu : public MenuPage {
 public:
  static void Reflect(FieldTable<ProfileMenu>& t);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void CanvasEnabled(bool enabled) override;

  void MoveCarSelect(int sign);
  void MoveLeft() { MoveCarSelect(-1); }
  void MoveRight() { MoveCarSelect(1); }
  void OnSelect();
  void OnVolumeChanged();
  void UpdatePlayerName();
  void DisplayCarStat(int carIndex, bool useAnimation);
  // The next owned car from currentIndex, one step at a time, wrapping; at most `length` steps.
  int GetNextCarIndex(int currentIndex, int length, bool moveRight) const;

  // --- authored
  Ref<Text> playerName;
  Ref<Slider> volumeSlider;
  Ref<RectTransform> carImage;   // the card the model sits on
  Ref<Transform> carStage;       // parent of the 3D car models
  Ref<Text> carName;
  Color selectColor = Color::white();
  Ref<Graphic> selectPopup;
  Ref<Graphic> carCircle;
  Ref<GameObject> selectButton;  // hidden while the car on show is the one driven
  Gradient statColor;
  Ref<Image> velocitySlider;
  Ref<Image> curveSlider;
  std::vector<Ref<SkillPanel>> skills;  // the car's first and second skill
  std::shared_ptr<const AudioClip> selectClip;
  // --- runtime
  std::shared_ptr<const NiboCarList> carList;
  Ref<GameManager> mGameManager;
  std::vector<Ref<GameObject>> carsUI;
  Ref<GameObject> currentCar;
  int currentIndex = 0;
  int selectIndex = 0;
  float volume = 0;

 private:
  ScopedConnection nameConn_;
  float playerNameFontSize_ = 0;  // the label's authored size, taken on first use
};

// The name popup: checks a new display name and sends it to the backend.
class BackEndName : public Behaviour {
 public:
  static void Reflect(FieldTable<BackEndName>& t);

  void Start() override;
  void OnDisable() override;

  void OpenPopup();
  void TryConfirmName();
  void ClosePopup();
  bool CheckAsteriskName() const;
  // True when the name counts as rejected for a listed word (or there is no backend to ask).
  bool SlangFiltering() const;

  // --- authored
  Ref<InputField> nameInput;
  Ref<Text> placeholder;
  Ref<Text> reasonTMP;  // why a name was refused, in the popup (a notice when absent)

 private:
  void Refuse(const std::string& reasonKey);
  ScopedConnection backConn_;
};

}  // namespace vexo
