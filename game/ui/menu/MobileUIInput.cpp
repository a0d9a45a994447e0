/*
 * Polls the keyboard and pointer once a frame and turns them into menu actions. BackPressed hands
 * a press to a single taker, while the backend's advert events switch playingAD, which makes
 * Update return early.
 */
#include "game/ui/menu/MobileUIInput.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/MenuServices.h"

namespace vexo {

// Built on the first call and shared by the whole program, so a popup can connect without holding
// a MobileUIInput.
Event<>& MobileUIInput::onBack() {
  static Event<> event;
  return event;
}

void MobileUIInput::Awake() { menu = gameObject()->GetComponent<MainMenu>(); }

void MobileUIInput::Start() {
  MenuBackend& backend = MenuServices::Backend();
  if (Event<>* e = backend.AdOpening()) opening_ = e->Connect(this, [this] { playingAD = true; });
  if (Event<>* e = backend.AdClosed()) closed_ = e->Connect(this, [this] { playingAD = false; });
}

void MobileUIInput::OnDisable() {
  opening_.Disconnect();
  closed_.Disconnect();
}

void MobileUIInput::BackPressed() {
  if (DialogSystem::DisplayingPopup()) {
    DialogSystem::HideConfirm();
    DialogSystem::HideNotice();
  } else if (!onBack().empty()) {
    // Having a listener is enough to claim the key: the page history stays put whatever the
    // listener does.
    onBack().Invoke();
  } else if (menu) {
    menu->Back();
  }
}

namespace {
// A letter typed into a text field is text, not the back key.
bool TypingText() {
  GameObject* selected = World::Current() ? World::Current()->GetOrAddSystem<EventSystem>().currentSelectedGameObject()
                                          : nullptr;
  auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
  return field && field->isFocused();
}
}  // namespace

void MobileUIInput::Update() {
  if (playingAD) return;
  // Escape works even while a text field has focus; T has to be ruled out there because it is also
  // a letter.
  if (Input::GetKeyDown(KeyCode::Escape) || (Input::GetKeyDown(KeyCode::T) && !TypingText())) BackPressed();
  if (Input::GetMouseButtonDown(0) && DialogSystem::instanceExists) DialogSystem::Hide();
}

}  // namespace vexo
