#include "game/ui/Notice.h"

#include <utility>

#include "game/ui/DialogSystem.h"

namespace vexo {

void Notice::Awake() {
  if (okButton) okButton->onClick.Subscribe(this, [this] { OnClick(); });
}

void Notice::SetNotice(const std::string& text, std::function<void()> callBack) {
  if (content) content->SetText(text);
  onClicked = std::move(callBack);
  ++shown_;
}

void Notice::OnClick() {
  // Taken out before the call: one-shot even if the callback presses again.
  auto callback = std::exchange(onClicked, nullptr);
  const std::uint64_t before = shown_;
  if (callback) callback();
  // A callback that put up a new notice keeps it on screen: hiding here
  // would throw away the message it just asked for.
  if (shown_ == before) DialogSystem::HideNotice();
}

}  // namespace vexo
