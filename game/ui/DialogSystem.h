#pragma once
// The game's one popup service: notices (a message and one button),
// confirmations (confirm / cancel), the car shop's purchase confirmation
// (its question is authored on the panel) and tooltips. Every operation is
// static and acts on the scene's instance; texts come in already localized.
//
// Callbacks are one-shot: each runs at most once and is dropped when its
// panel closes by any road. On confirm the callback runs before the panels
// close, so a notice it opens stays up (while DisplayingPopup() turns false:
// the flag is shared by notices and confirmations).
//
// Without an instance in the scene the operations do nothing (an error is logged).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "game/core/Singleton.h"
#include "game/ui/ConfirmPopup.h"
#include "game/ui/Notice.h"
#include "game/ui/Tooltip.h"

namespace vexo {

class DialogSystem : public Singleton<DialogSystem> {
 public:
  static void Reflect(FieldTable<DialogSystem>& t) {
    t.Field("tooltip", &DialogSystem::tooltip)
        .Field("notice", &DialogSystem::notice)
        .Field("purchasePopup", &DialogSystem::purchasePopup)
        .Field("confirmPopup", &DialogSystem::confirmPopup);
  }

  static void Notice(const std::string& contents, std::function<void()> callBack = {});
  static void HideNotice();
  static void Confirm(const std::string& contents, std::function<void()> callback);
  static void ConfirmPurchase(std::function<void()> callback);
  static void HideConfirm();
  // True while a notice or a confirmation is open.
  static bool DisplayingPopup();
  // Tooltip at a world point (screen pixels on the overlay canvas).
  static void Show(const Vector2& position, const std::string& content, const std::string& header = "");
  static void Hide();
  static void TryHide();

  // How many confirmations have been opened (lets a confirmation see that its
  // callback asked a new question).
  static std::uint64_t ConfirmationsOpened() { return confirmationsOpened_; }

  // --- authored
  Ref<Tooltip> tooltip;
  Ref<::vexo::Notice> notice;
  Ref<ConfirmPopup> purchasePopup;
  Ref<ConfirmPopup> confirmPopup;

  // --- runtime
  bool openPopup = false;

 private:
  static DialogSystem* Get(const char* operation);
  static void SetActive(Component* panel, bool active);
  bool AnyPopupShown() const;
  static inline std::uint64_t confirmationsOpened_ = 0;
};

}  // namespace vexo
