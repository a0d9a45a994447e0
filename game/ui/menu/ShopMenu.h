#pragma once
// The car shop: one card per catalogue car with its turning model, ratings,
// crown requirement and gem price (or the in-stock mark once owned). Buying
// is confirmed in a popup; the result is a notice.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/data/NiboCarList.h"
#include "game/ui/menu/MenuPage.h"

namespace vexo {

class GameManager;
class Prefab;
class PlayerProgress;
class SkillPanel;

class RequirementBox : public Behaviour {
 public:
  static void Reflect(FieldTable<RequirementBox>& t);
  void SetBox(int count, int crownIndex);

  // --- authored
  Ref<Image> crownImage;
  Ref<Text> requirementCount;
};

class ShopItem : public Behaviour {
 public:
  static void Reflect(FieldTable<ShopItem>& t);

  void Initialized(const NiboCarList::Car& carData, bool earned);
  void UI3DEnabled(bool enabled);
  // Opens the purchase confirmation (with a game manager).
  void TryPurchase(bool payWithGem = true);
  // After the player confirmed: checks gems, then crowns, then buys.
  void OnPurchasePayGem();
  bool CheckRequirement() const;
  void UpdateStock();
  void Start() override;
  // Greys the buy button while the car is out of reach (gems or crowns).
  void ShowAffordable();

  // --- authored
  Ref<Transform> carModelAnchor;
  Ref<Text> carNameTMP;
  Gradient gradient;
  Ref<Image> velocityStat;
  Ref<Image> curveStat;
  Ref<SkillPanel> skill_1;
  Ref<SkillPanel> skill_2;
  Ref<Button> gemPurchase;
  Ref<Text> gemPriceTMP;
  Ref<Graphic> inStock;
  Ref<GameObject> sparkle;
  std::vector<Ref<RequirementBox>> requirementBoxes;
  std::string failedPurchaseTextKey = "failedNotEnoughGemText";
  std::string failedCPurchaseTextKey = "failedNotEnoughCrownText";
  std::string successPurchaseTextKey = "successPurchaseText";
  // --- runtime
  Ref<GameObject> m_Car;
  std::string m_CarId;
  int gemPrice = 0;

 private:
  // The game manager's progress, looked up once; null while there is none.
  PlayerProgress* Progress() const;
  std::string m_CarName;
  std::array<int, 4> requirements{};
  mutable Ref<GameManager> mGameManager;
  ScopedConnection gemsConn_;
};

class ShopMenu : public MenuPage {
 public:
  static void Reflect(FieldTable<ShopMenu>& t);
  void Start() override;
  void CanvasEnabled(bool enabled) override;

  // --- authored
  Ref<RectTransform> contents;
  Ref<ScrollRect> scrollRect;  // optional: the list is shown from its start each time the page opens
  std::shared_ptr<const Prefab> itemTemplate;
  // --- runtime
  std::vector<Ref<ShopItem>> items;

 private:
  std::shared_ptr<const NiboCarList> carList;
};

// The spanner and gem pages: advert offers whose sparkles follow the page.
class SubShopMenu : public MenuPage {
 public:
  static void Reflect(FieldTable<SubShopMenu>& t);
  void CanvasEnabled(bool enabled) override;

  // --- authored
  std::vector<Ref<GameObject>> sparkles;
};

}  // namespace vexo
