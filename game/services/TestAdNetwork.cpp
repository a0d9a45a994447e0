/*
 * Imitates an advert network with timers and a full-screen overlay. The network's Tick drives each
 * living advert: a load counts down to loaded or failed, and a shown advert counts down to its
 * reward. Show builds the overlay and Close, which the overlay's button also calls, removes it;
 * after that the advert must be loaded again. The network holds weak references, so whoever asked
 * for an advert owns it, while the advert holds a plain reference to the network, which must
 * outlive its use.
 */
#include "game/services/TestAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace vexo {

namespace {
// Above every page and popup of the game.
constexpr int kOverlaySortingOrder = 32000;

RectTransform* AddRect(GameObject* object, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                       Vector2 size) {
  auto* rect = object->SetTransformType<RectTransform>();
  if (parent) rect->SetParent(parent, false);
  rect->SetAnchors(anchorMin, anchorMax);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

Text* AddLabel(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
               float fontSize, const std::string& text) {
  GameObject* object = GameObject::Create(name);
  AddRect(object, parent, anchor, anchor, position, size);
  auto* label = object->AddComponent<Text>();
  // Labels take no touches, so a press on the word "Close" reaches the button beneath it.
  label->raycastTarget = false;
  label->SetRichText(false);
  label->SetFontSize(fontSize);
  label->SetAlignment(TextAnchor::MiddleCenter);
  label->SetText(text);
  return label;
}
}  // namespace

struct TestRewardedAd::Overlay {
  Ref<GameObject> root;
  Ref<Text> countdown;
  Ref<Text> closeLabel;
};

std::shared_ptr<RewardedAd> TestAdNetwork::CreateRewardedAd(const std::string& unitId) {
  auto ad = std::make_shared<TestRewardedAd>(*this, unitId);
  // Adverts leave no trace when they die, so dead entries are swept out here to keep the list from
  // growing.
  std::erase_if(ads_, [](const auto& weak) { return weak.expired(); });
  ads_.push_back(ad);
  return ad;
}

void TestAdNetwork::Tick(float unscaledSeconds) {
  // Copied: a handler raised from a tick may create adverts.
  auto ads = ads_;
  for (auto& weak : ads) {
    // The lock keeps the advert alive through its own tick, even if a handler drops the last
    // outside reference.
    if (auto ad = weak.lock()) ad->Tick(unscaledSeconds);
  }
}

TestRewardedAd* TestAdNetwork::showing() const {
  for (auto& weak : ads_) {
    // The returned raw pointer does not extend the advert's life; it holds only while someone else
    // owns the advert.
    if (auto ad = weak.lock(); ad && ad->state() == TestRewardedAd::State::Showing) return ad.get();
  }
  return nullptr;
}

TestRewardedAd::TestRewardedAd(TestAdNetwork& network, std::string unitId)
    : RewardedAd(std::move(unitId)), network_(network) {}

TestRewardedAd::~TestRewardedAd() {
  // An advert dropped while on screen takes its overlay with it, but raises no closed event.
  if (overlay_ && overlay_->root) Destroy(overlay_->root.get());
}

void TestRewardedAd::LoadAd() {
  // A shown advert ignores the call. From any other state loading starts afresh, so calling again
  // halfway through a load restarts the wait.
  if (state_ == State::Showing) return;
  state_ = State::Loading;
  loadLeft_ = network_.loadSeconds;
}

void TestRewardedAd::Tick(float seconds) {
  if (state_ == State::Loading) {
    loadLeft_ -= seconds;
    if (loadLeft_ > 0) return;
    if (network_.failLoading) {
      state_ = State::Failed;
      OnAdFailedToLoad();
    } else {
      // The state changes before the event, so a handler may call Show right here. The countdown
      // then starts with the next tick, because this one has already taken the loading branch.
      state_ = State::Loaded;
      OnAdLoaded();
    }
  } else if (state_ == State::Showing && !rewarded_) {
    // Clamped at zero so a long frame cannot leave a negative time.
    secondsLeft_ = std::max(0.0f, secondsLeft_ - seconds);
    UpdateCountdown();
    if (secondsLeft_ <= 0) {
      // Set before the event and tested above, so the reward is raised once per showing. The
      // advert stays up until Close.
      rewarded_ = true;
      UpdateCountdown();
      OnUserEarnedReward();
    }
  }
}

void TestRewardedAd::Show() {
  // A refusal leaves the state alone: a loaded advert turned down because another is on screen can
  // be shown later without a new load.
  if (state_ != State::Loaded || network_.failShowing || network_.showing()) {
    OnAdFailedToShow();
    return;
  }
  state_ = State::Showing;
  rewarded_ = false;
  secondsLeft_ = network_.rewardSeconds;
  BuildOverlay();
  OnAdOpening();
}

void TestRewardedAd::Close() {
  if (state_ != State::Showing) return;
  // Leaving Showing first makes a second Close do nothing. The overlay is also gone before the
  // closed event, so a handler can show another advert at once.
  state_ = State::Used;
  if (overlay_ && overlay_->root) Destroy(overlay_->root.get());
  overlay_.reset();
  OnAdClosed();
}

GameObject* TestRewardedAd::overlay() const { return overlay_ ? overlay_->root.get() : nullptr; }

void TestRewardedAd::BuildOverlay() {
  overlay_ = std::make_unique<Overlay>();
  GameObject* root = GameObject::Create("TestAdvert");
  DontDestroyOnLoad(root);
  AddRect(root, nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kOverlaySortingOrder;
  root->AddComponent<CanvasScaler>();
  root->AddComponent<GraphicRaycaster>();
  // The backdrop takes every touch, so nothing under the advert reacts.
  auto* backdrop = root->AddComponent<Image>();
  backdrop->SetColor(Color(0.08f, 0.09f, 0.16f, 1));
  Transform* parent = root->transform();

  GameObject* picture = GameObject::Create("Picture");
  AddRect(picture, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {720, 360});
  auto* pictureImage = picture->AddComponent<Image>();
  pictureImage->raycastTarget = false;
  pictureImage->SetColor(Color(0.95f, 0.55f, 0.15f, 1));
  AddLabel(picture->transform(), "Title", {0.5f, 0.5f}, {0, 60}, {700, 80}, 56, "TEST ADVERT");
  AddLabel(picture->transform(), "Unit", {0.5f, 0.5f}, {0, -20}, {700, 40}, 22, unitId());
  overlay_->countdown = AddLabel(parent, "Countdown", {0.5f, 0.5f}, {0, -200}, {600, 50}, 32, "");

  GameObject* close = GameObject::Create("Close");
  AddRect(close, parent, {1, 1}, {1, 1}, {-90, -60}, {140, 64});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->SetColor(Color(1, 1, 1, 0.9f));
  auto* button = close->AddComponent<Button>();
  button->targetGraphic = closeImage;
  overlay_->closeLabel = AddLabel(close->transform(), "Label", {0.5f, 0.5f}, {0, 0}, {140, 64}, 26, "Close");
  overlay_->closeLabel->SetColor(Color(0.1f, 0.1f, 0.1f, 1));
  // The button holds a weak reference, so the overlay does not keep its own advert alive; the lock
  // then protects the advert while Close runs.
  button->onClick.Subscribe(root, [self = weak_from_this()] {
    if (auto ad = self.lock()) ad->Close();
  });
  overlay_->root = root;
  // Fills the label at once, so the full time shows before the first tick.
  UpdateCountdown();
}

void TestRewardedAd::UpdateCountdown() {
  if (!overlay_ || !overlay_->countdown) return;
  if (rewarded_) {
    overlay_->countdown->SetText("Reward earned");
  } else {
    // Rounded up: 4.2 seconds left reads "5 s", and "0 s" does not appear while time remains.
    overlay_->countdown->SetText("Reward in " + std::to_string(int(std::ceil(secondsLeft_))) + " s");
  }
}

}  // namespace vexo
