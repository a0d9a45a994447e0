/*
 * Builds the car shop, with one card per catalogue car, and handles buying from a card.
 * Initialized gives a card its car id, price and crown needs, which the affordability and purchase
 * steps rely on. A purchase goes from TryPurchase through a confirm dialog to OnPurchasePayGem,
 * where PlayerProgress settles it and the card changes to in stock. Cards recolour their price
 * when the gem count changes, and their 3D models are switched along with the page.
 */
#include "game/ui/menu/ShopMenu.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/data/GameManager.h"
#include "game/data/VexoData.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/menu/CrownRequirement.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/menu/SkillPanel.h"
#include "game/ui/style/UIStyle.h"

namespace vexo {

void RequirementBox::Reflect(FieldTable<RequirementBox>& t) {
  t.Field("crownImage", &RequirementBox::crownImage).Field("requirementCount", &RequirementBox::requirementCount);
}

// Icon and number take the same colour, picked by crownIndex, so the colour tells which kind of
// crown the count refers to.
void RequirementBox::SetBox(int count, int crownIndex) {
  Color c = VexoData::CrownColor(crownIndex);
  if (crownImage) crownImage->SetColor(c);
  if (requirementCount) {
    requirementCount->SetColor(c);
    requirementCount->SetText(std::to_string(count));
  }
}

void ShopItem::Reflect(FieldTable<ShopItem>& t) {
  t.Field("carModelAnchor", &ShopItem::carModelAnchor)
      .Field("carNameTMP", &ShopItem::carNameTMP)
      .Field("gradient", &ShopItem::gradient)
      .Field("velocityStat", &ShopItem::velocityStat)
      .Field("curveStat", &ShopItem::curveStat)
      .Field("skill_1", &ShopItem::skill_1)
      .Field("skill_2", &ShopItem::skill_2)
      .Field("gemPurchase", &ShopItem::gemPurchase)
      .Field("gemPriceTMP", &ShopItem::gemPriceTMP)
      .Field("inStock", &ShopItem::inStock)
      .Field("sparkle", &ShopItem::sparkle)
      .Field("requirementBoxes", &ShopItem::requirementBoxes)
      .Field("failedPurchaseTextKey", &ShopItem::failedPurchaseTextKey)
      .Field("failedCPurchaseTextKey", &ShopItem::failedCPurchaseTextKey)
      .Field("successPurchaseTextKey", &ShopItem::successPurchaseTextKey);
}

namespace {
void FillBar(Image* bar, const Gradient& gradient, float fraction) {
  if (!bar) return;
  // The length goes through StatBarFill, while the colour is read from the gradient at the
  // unchanged rating.
  bar->SetFillAmount(StatBarFill(fraction));
  bar->SetColor(gradient.Evaluate(fraction));
}
}  // namespace

void ShopItem::Initialized(const NiboCarList::Car& carData, bool earned) {
  if (!carData) return;
  m_CarId = carData->id;
  m_CarName = carData->carName.GetLocalizeContent(LocalizationManager::mLanguage);
  if (carData->mCarUI) {
    m_Car = Instantiate(*carData->mCarUI.Get(), carModelAnchor ? carModelAnchor.get() : transform());
    m_Car->transform()->SetLocalPosition(Vector3(0));
    // Kept hidden until UI3DEnabled is called, so a card made while the page is closed does not
    // show its model.
    m_Car->SetActive(false);
  }
  if (carNameTMP) carNameTMP->SetText(m_CarName);
  FillBar(velocityStat.get(), gradient, VexoData::SpeedRating(carData->GetVelocity()));
  FillBar(curveStat.get(), gradient, VexoData::HandlingRating(carData->GetCurve()));
  gemPrice = carData->priceGem;
  // Boxes are filled from the front while i keeps the crown's own index. Needs of {0, 3, 2} put 3
  // with crown index 1 in the first box and 2 with index 2 in the second, leaving no gap for the
  // zero.
  size_t box = 0;
  for (size_t i = 0; i < carData->purchaseRequirement.size(); ++i) {
    int count = carData->purchaseRequirement[i];
    // Stored even when no box is shown for it, because CheckRequirement judges by this data and
    // not by the boxes.
    requirements[i] = count;
    if (count > 0 && box < requirementBoxes.size() && requirementBoxes[box]) {
      requirementBoxes[box]->gameObject()->SetActive(true);
      requirementBoxes[box]->SetBox(count, int(i));
      ++box;
    }
  }
  if (gemPriceTMP) gemPriceTMP->SetText(std::to_string(gemPrice));
  ShowSkill(skill_1.get(), carData->skill_1.path());
  ShowSkill(skill_2.get(), carData->skill_2.path());
  if (earned) {
    UpdateStock();
  } else {
    SetShown(inStock.get(), false);
    // A car that is not owned and has a gem price of 0 shows neither the purchase button nor the
    // in-stock mark.
    SetShown(gemPurchase.get(), gemPrice != 0);
  }
}

void ShopItem::UI3DEnabled(bool enabled) {
  if (m_Car) m_Car->SetActive(enabled);
  if (sparkle) sparkle->SetActive(enabled);
}

PlayerProgress* ShopItem::Progress() const {
  // Looked up on first use, and again as long as none was found, so a card can ask for the
  // progress before its own Start has run.
  if (!mGameManager) mGameManager = GameManager::instance.get();
  return mGameManager ? &mGameManager->progress() : nullptr;
}

void ShopItem::TryPurchase(bool) {
  PlayerProgress* progress = Progress();
  if (!progress) return;
  // A car the player cannot have yet is refused before the question is asked,
  // with the same texts and in the same order (gems, then crowns) as after it.
  if (progress->Gems() < gemPrice) {
    DialogSystem::Notice(LocalizationManager::GetDynamicText(failedPurchaseTextKey));
    return;
  }
  if (!CheckRequirement()) {
    DialogSystem::Notice(LocalizationManager::GetDynamicText(failedCPurchaseTextKey));
    return;
  }
  // The dialog can outlast the card, for example when the player leaves the menu; the reference
  // lets the callback notice that and do nothing.
  Ref<ShopItem> self(this);
  DialogSystem::ConfirmPurchase([self] {
    if (self) self->OnPurchasePayGem();
  });
}

void ShopItem::Start() {
  if (PlayerProgress* progress = Progress()) {
    gemsConn_ = ScopedConnection(progress->onGemsChanged,
                                 progress->onGemsChanged.Subscribe(this, [this](int, bool) { ShowAffordable(); }));
  }
  // The event reports changes only, so the first colouring has to be done by hand.
  ShowAffordable();
}

void ShopItem::ShowAffordable() {
  const PlayerProgress* progress = Progress();
  // Having exactly the price is enough: 500 gems for a 500-gem car counts as affordable, in step
  // with TryPurchase, which refuses only below the price. If there is no progress to ask, the card
  // keeps its normal colours.
  const bool affordable = !progress || (progress->Gems() >= gemPrice && CheckRequirement());
  // Out of reach: the price on a plain grey pill, so the card reads as "not yet"
  // before it is pressed (pressing still says why).
  if (gemPurchase && gemPurchase->targetGraphic) {
    gemPurchase->targetGraphic->SetColor(affordable ? UIStyle::kAction : UIStyle::kNeutral);
  }
  if (gemPriceTMP) gemPriceTMP->SetColor(affordable ? UIStyle::kText : UIStyle::kTextMuted);
}

// Without a progress the requirement counts as not met, so a missing game manager can't open the
// way to a purchase.
bool ShopItem::CheckRequirement() const {
  const PlayerProgress* progress = Progress();
  return progress && MeetsCrownRequirement(requirements, progress->GetAllCrown());
}

// Runs after the player has confirmed. Gems and crowns are judged again through BuyCar instead of
// relying on the test made before the dialog opened, and either refusal returns early, leaving the
// card for sale.
void ShopItem::OnPurchasePayGem() {
  PlayerProgress* progress = Progress();
  if (!progress) return;
  // The progress charges the saved wallet and every gem display follows it.
  switch (progress->BuyCar(m_CarId, gemPrice, CheckRequirement())) {
    case PlayerProgress::Purchase::NotEnoughGems:
      DialogSystem::Notice(LocalizationManager::GetDynamicText(failedPurchaseTextKey));
      return;
    case PlayerProgress::Purchase::NotEnoughCrowns:
      DialogSystem::Notice(LocalizationManager::GetDynamicText(failedCPurchaseTextKey));
      return;
    case PlayerProgress::Purchase::Bought:
      break;
  }
  UpdateStock();
  // The car's name on a line of its own above the success text, so the two
  // never read as one phrase ("Nibo Sport Purchase successful").
  DialogSystem::Notice(m_CarName + "\n" + LocalizationManager::GetDynamicText(successPurchaseTextKey));
}

// Serves cars already owned when the card is made as well as those just bought, so both end up
// looking the same.
void ShopItem::UpdateStock() {
  SetShown(gemPurchase.get(), false);
  SetShown(inStock.get(), true);
}

void ShopMenu::Reflect(FieldTable<ShopMenu>& t) {
  t.Base<MenuPage>();
  t.Field("contents", &ShopMenu::contents)
      .Field("scrollRect", &ShopMenu::scrollRect)
      .Field("itemTemplate", &ShopMenu::itemTemplate);
}

void ShopMenu::Start() {
  GameManager* manager = GameManager::instance.get();
  if (!manager || !itemTemplate) return;
  GameManager& gm = *manager;
  carList = gm.carList;
  if (!carList) return;
  // Empty catalogue entries get no card, so an index into items is not a catalogue index: with the
  // second of three entries empty, the third car is items[1].
  for (const auto& car : carList->cars()) {
    if (!car) continue;
    GameObject* card = Instantiate(*itemTemplate, contents ? static_cast<Transform*>(contents.get()) : transform());
    card->transform()->SetLocalScale(Vector3(1));
    card->transform()->SetLocalRotation(Quaternion(1, 0, 0, 0));
    auto* item = card->GetComponent<ShopItem>();
    if (!item) continue;
    item->Initialized(car, gm.HasCar(car->id));
    items.emplace_back(item);
  }
  // Cards made while the page is on show show their models at once.
  if (GetCanvasEnabled()) {
    for (auto& item : items) {
      if (item) item->UI3DEnabled(true);
    }
  }
}

void ShopMenu::CanvasEnabled(bool enabled) {
  MenuPage::CanvasEnabled(enabled);
  if (enabled && scrollRect) {
    // Leftover scroll speed would carry the list away from the position set next. That position
    // resets x to 0 and keeps y as it was.
    scrollRect->StopMovement();
    scrollRect->SetNormalizedPosition(Vector2(0, scrollRect->normalizedPosition().y));
  }
  // Models and sparkles are switched off here too when the page closes. Before Start has run the
  // list is empty, which is why Start does this step itself for a page already on show.
  for (auto& item : items) {
    if (item) item->UI3DEnabled(enabled);
  }
}

void SubShopMenu::Reflect(FieldTable<SubShopMenu>& t) {
  t.Base<MenuPage>();
  t.Field("sparkles", &SubShopMenu::sparkles);
}

void SubShopMenu::CanvasEnabled(bool enabled) {
  MenuPage::CanvasEnabled(enabled);
  // The sparkles are objects of their own, so they are switched together with the page here; unset
  // entries are skipped.
  for (auto& s : sparkles) {
    if (s) s->SetActive(enabled);
  }
}

}  // namespace vexo
