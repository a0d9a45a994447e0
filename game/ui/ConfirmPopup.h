#pragma once
// A confirmation panel: a message with confirm and cancel buttons.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace vexo {

class ConfirmPopup : public Behaviour {
 public:
  static void Reflect(FieldTable<ConfirmPopup>& t) {
    t.Field("contents", &ConfirmPopup::contents)
        .Field("confirmButton", &ConfirmPopup::confirmButton)
        .Field("cancelButton", &ConfirmPopup::cancelButton);
  }

  void SetConfirmPopup(const std::string& text, std::function<void()> confirmAction);
  // Only the callback (the panel's authored question stays).
  void SetConfirmPopup(std::function<void()> confirmAction);
  // The confirm button: runs the callback once, then closes the confirmations.
  void OnConfirm();
  // The cancel button: closes the confirmations without calling back.
  void Cancle();

  void Awake() override;
  void OnDisable() override { onConfirm = nullptr; }

  // --- authored
  Ref<Text> contents;
  Ref<Button> confirmButton;
  Ref<Button> cancelButton;

  // --- runtime
  std::function<void()> onConfirm;

 private:
  std::uint64_t armed_ = 0;  // counts SetConfirmPopup
};

}  // namespace vexo
