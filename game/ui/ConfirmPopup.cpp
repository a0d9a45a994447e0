#include "game/ui/ConfirmPopup.h"

#include <utility>

#include "game/ui/DialogSystem.h"

namespace vexo {

void ConfirmPopup::Awake() {
  if (confirmButton) confirmButton->onClick.Subscribe(this, [this] { OnConfirm(); });
  if (cancelButton) cancelButton->onClick.Subscribe(this, [this] { Cancle(); });
}

void ConfirmPopup::SetConfirmPopup(const std::string& text, std::function<void()> confirmAction) {
  if (contents) contents->SetText(text);
  SetConfirmPopup(std::move(confirmAction));
}

void ConfirmPopup::SetConfirmPopup(std::function<void()> confirmAction) {
  onConfirm = std::move(confirmAction);
  ++armed_;
}

void ConfirmPopup::OnConfirm() {
  auto callback = std::exchange(onConfirm, nullptr);
  const std::uint64_t asked = DialogSystem::ConfirmationsOpened();
  const std::uint64_t mine = armed_;
  if (callback) callback();
  if (DialogSystem::ConfirmationsOpened() == asked) {
    DialogSystem::HideConfirm();
    return;
  }
  // The callback asked a new question: close this panel unless the question
  // is on it, and leave the new one (and the open-popup flag) standing.
  if (armed_ == mine) gameObject()->SetActive(false);
}

void ConfirmPopup::Cancle() { DialogSystem::HideConfirm(); }

}  // namespace vexo
