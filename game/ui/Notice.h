#pragma once
// The notice panel: a message with one button.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace vexo {

class Notice : public Behaviour {
 public:
  static void Reflect(FieldTable<Notice>& t) {
    t.Field("content", &Notice::content).Field("okButton", &Notice::okButton);
  }

  void SetNotice(const std::string& text, std::function<void()> callBack);
  // The button: runs the callback once, then closes the notice (through the dialog system).
  void OnClick();

  void Awake() override;
  // A notice closed by any road drops its callback.
  void OnDisable() override { onClicked = nullptr; }

  // --- authored
  Ref<Text> content;
  Ref<Button> okButton;

  // --- runtime
  std::function<void()> onClicked;

 private:
  std::uint64_t shown_ = 0;  // counts SetNotice, to see a callback that opens a new notice
};

}  // namespace vexo
