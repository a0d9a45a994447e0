/*
 * Puts popups and tooltips on screen for static callers: each operation looks up the scene's
 * instance, fills the matching panel and then activates it. Notices and confirmations share
 * openPopup: opening one sets it, and hiding one recomputes it from the panels still active. An
 * unassigned panel turns its operation into a no-op.
 */
#include "game/ui/DialogSystem.h"

#include <utility>

#include "engine/core/Log.h"

namespace vexo {

DialogSystem* DialogSystem::Get(const char* operation) {
  DialogSystem* self = instance.get();
  if (!self) Log::Error(std::string("DialogSystem::") + operation + ": no dialog system in this scene");
  return self;
}

// Accepts null, so the hide operations need no check of their own for an unassigned panel.
void DialogSystem::SetActive(Component* panel, bool active) {
  if (panel) panel->gameObject()->SetActive(active);
}

// The tooltip is left out, so showing one never counts as an open popup.
bool DialogSystem::AnyPopupShown() const {
  for (Component* panel : {static_cast<Component*>(notice.get()), static_cast<Component*>(confirmPopup.get()),
                           static_cast<Component*>(purchasePopup.get())}) {
    if (panel && panel->gameObject()->activeSelf()) return true;
  }
  return false;
}

void DialogSystem::Notice(const std::string& contents, std::function<void()> callBack) {
  DialogSystem* self = Get("Notice");
  if (!self || !self->notice) return;
  self->notice->SetNotice(contents, std::move(callBack));
  SetActive(self->notice.get(), true);
  self->openPopup = true;
}

void DialogSystem::HideNotice() {
  DialogSystem* self = Get("HideNotice");
  if (!self) return;
  SetActive(self->notice.get(), false);
  // A confirmation opened from the notice's callback is still up.
  self->openPopup = self->AnyPopupShown();
}

void DialogSystem::Confirm(const std::string& contents, std::function<void()> callback) {
  DialogSystem* self = Get("Confirm");
  if (!self || !self->confirmPopup) return;
  // ConfirmPopup::OnConfirm compares this count before and after its callback. If the callback
  // asks again, say 1 becomes 2, it skips HideConfirm, which would close the new question as well.
  ++confirmationsOpened_;
  self->confirmPopup->SetConfirmPopup(contents, std::move(callback));
  SetActive(self->confirmPopup.get(), true);
  self->openPopup = true;
}

void DialogSystem::ConfirmPurchase(std::function<void()> callback) {
  DialogSystem* self = Get("ConfirmPurchase");
  if (!self || !self->purchasePopup) return;
  ++confirmationsOpened_;
  self->purchasePopup->SetConfirmPopup(std::move(callback));
  SetActive(self->purchasePopup.get(), true);
  self->openPopup = true;
}

void DialogSystem::HideConfirm() {
  DialogSystem* self = Get("HideConfirm");
  if (!self) return;
  SetActive(self->confirmPopup.get(), false);
  // Both panels close whichever one asked, since the caller does not say which it was.
  SetActive(self->purchasePopup.get(), false);
  // A notice opened from the confirmation's callback is still up.
  self->openPopup = self->AnyPopupShown();
}

bool DialogSystem::DisplayingPopup() {
  // Reads the instance directly rather than through Get, so asking without a dialog system returns
  // false and logs no error.
  DialogSystem* self = instance.get();
  return self && self->openPopup;
}

void DialogSystem::Show(const Vector2& position, const std::string& content, const std::string& header) {
  DialogSystem* self = Get("Show");
  if (!self || !self->tooltip) return;
  self->tooltip->SetText(Vector3(position.x, position.y, 0), content, header);
  SetActive(self->tooltip.get(), true);
}

void DialogSystem::Hide() {
  DialogSystem* self = Get("Hide");
  if (self) SetActive(self->tooltip.get(), false);
}

void DialogSystem::TryHide() {
  DialogSystem* self = Get("TryHide");
  if (self && self->tooltip && self->tooltip->gameObject()->activeSelf()) SetActive(self->tooltip.get(), false);
}

}  // namespace vexo
