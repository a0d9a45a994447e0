/*
 * Turns pointer, text and key input into calls on the handler interfaces of UI components.
 * PollInput reads the frame's input and feeds the Process* methods, which can also be called
 * directly. Each pointer id has its own PointerEventData that lives from press through drag to
 * release; Over refreshes its raycast and FindHandler climbs from the hit object to the component
 * that takes the event. Presses also move the selection, which decides where text and keys go.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/ui/Graphic.h"

namespace vexo {

// Throws std::logic_error without a current world, whereas RaycastAll and PollInput simply return.
EventSystem& Events() {
  World* w = World::Current();
  if (!w) throw std::logic_error("the UI needs a current world");
  return w->GetOrAddSystem<EventSystem>();
}

namespace {
RaycastResult ResultOfHit(const UIHit& h, Vector2 point) {
  RaycastResult r;
  r.gameObject = h.graphic->gameObject();
  r.graphic = h.graphic;
  r.canvas = h.canvas;
  r.sortingOrder = h.sortingOrder;
  r.depth = h.depth;
  r.screenPosition = point;
  return r;
}
}  // namespace

void GraphicRaycaster::Reflect(FieldTable<GraphicRaycaster>&) {}

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::Raycast(Vector2 point, std::vector<RaycastResult>& out) {
  // Cleared before the early return, so a disabled raycaster leaves an empty list and not the
  // caller's old hits.
  out.clear();
  Canvas* c = canvas();
  if (!c || !isActiveAndEnabled()) return;
  std::vector<UIHit> hits;
  // Passing the canvas limits the search to it; RaycastAll leaves it out to search them all.
  gameObject()->world()->GetOrAddSystem<UISystem>().Raycast(point, hits, c);
  out.reserve(hits.size());
  for (const UIHit& h : hits) {
    out.push_back(ResultOfHit(h, point));
  }
}

std::vector<RaycastResult> GraphicRaycaster::Raycast(Vector2 point) {
  std::vector<RaycastResult> out;
  Raycast(point, out);
  return out;
}

// ---------------------------------------------------------------------------

void EventSystem::Shutdown() {
  pointers_.clear();
  selected_.Reset();
}

void EventSystem::RaycastAll(Vector2 point, std::vector<RaycastResult>& out) {
  out.clear();
  World* w = World::Current();
  if (!w) return;
  UISystem& ui = w->GetOrAddSystem<UISystem>();
  std::vector<UIHit> hits;
  ui.Raycast(point, hits);
  for (const UIHit& h : hits) {
    // Only canvases with a raycaster take pointer events.
    auto* rc = h.canvas->rootCanvas()->GetComponent<GraphicRaycaster>();
    // An enabled raycaster on either the topmost canvas or the hit canvas itself is enough.
    // Canvases between the two are not consulted.
    auto* own = h.canvas->GetComponent<GraphicRaycaster>();
    if (!(rc && rc->isActiveAndEnabled()) && !(own && own->isActiveAndEnabled())) continue;
    out.push_back(ResultOfHit(h, point));
  }
}

PointerEventData& EventSystem::Pointer(int id) {
  // Creates the entry on first use. References into an unordered_map survive later insertions, so
  // a caller's reference stays good if a handler brings in another pointer id.
  auto& e = pointers_[id];
  e.pointerId = id;
  return e;
}

GameObject* EventSystem::Over(PointerEventData& e) {
  RaycastAll(e.position, scratch_);
  // A miss stores an empty result, so the object hit earlier does not linger as the current one.
  e.pointerCurrentRaycast = scratch_.empty() ? RaycastResult{} : scratch_.front();
  return e.pointerCurrentRaycast.gameObject.get();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && bool(it->second.pointerEnter);
}

// Compares the old and new parent chains, so only the objects that differ are told. Moving from
// Panel/A to Panel/B sends exit to A and enter to B, while Panel hears nothing.
void EventSystem::UpdateHover(PointerEventData& e, GameObject* over) {
  if (e.pointerEnter.get() == over) return;
  // Chain of the new object up to the root.
  std::vector<GameObject*> next;
  for (Transform* t = over ? over->transform() : nullptr; t; t = t->parent()) next.push_back(t->gameObject());
  // Exit every hovered object that is not in the new chain (inner first).
  std::vector<Ref<GameObject>> old = e.hovered;
  for (auto& ref : old) {
    GameObject* g = ref.get();
    if (!g || std::find(next.begin(), next.end(), g) != next.end()) continue;
    for (auto& c : g->components()) {
      if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<IPointerExitHandler*>(c.get())) h->OnPointerExit(e);
    }
  }
  std::vector<Ref<GameObject>> hovered;
  for (GameObject* g : next) {
    bool was = std::any_of(old.begin(), old.end(), [g](const Ref<GameObject>& r) { return r.get() == g; });
    hovered.push_back(g);
    if (was || !g->activeInHierarchy()) continue;
    // Set before the enter handlers run, so they see the new object; exit handlers above still saw
    // the old one. The assignment at the end covers the case where nothing was entered.
    e.pointerEnter = over;
    for (auto& c : g->components()) {
      if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<IPointerEnterHandler*>(c.get())) h->OnPointerEnter(e);
    }
  }
  e.hovered = std::move(hovered);
  e.pointerEnter = over;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  if (selected_.get() == go) return;
  if (GameObject* old = selected_.get()) {
    // Reset before the handlers run, so one that asks for the current selection gets null and not
    // the object being left.
    selected_.Reset();
    for (auto& c : old->components()) {
      // Unlike OnSelect below, this does not require the component to be enabled: a control that
      // was disabled while selected still learns that it lost the selection.
      if (auto* h = dynamic_cast<IDeselectHandler*>(c.get()); h && c->IsAlive()) h->OnDeselect();
    }
  }
  selected_ = go;
  if (go) {
    for (auto& c : go->components()) {
      if (auto* h = dynamic_cast<ISelectHandler*>(c.get()); h && c->IsAlive() && c->isActiveAndEnabled()) h->OnSelect();
    }
  }
}

// Tells both the callback and the world's input source. The source gets the caret rectangle only
// when input starts, with fractions cut off to whole pixels.
void EventSystem::RequestTextInput(bool active, const UIRect& caretRect) {
  textInputActive_ = active;
  if (onTextInputActive) onTextInputActive(active, caretRect);
  if (World* w = World::Current()) {
    if (auto* input = w->GetSystem<InputSystem>(); input && input->source()) {
      input->source()->SetTextInputActive(active);
      if (active) {
        input->source()->SetTextInputRect(int(caretRect.x), int(caretRect.y), int(caretRect.width),
                                          int(caretRect.height));
      }
    }
  }
}

void EventSystem::ProcessPointerDown(int id, Vector2 position) {
  PointerEventData& e = Pointer(id);
  e.delta = position - e.position;
  e.position = position;
  e.pressPosition = position;
  e.used = false;
  e.eligibleForClick = true;
  e.dragging = false;
  // Restored for each press before OnInitializePotentialDrag, where a handler can turn it off for
  // this press alone.
  e.useDragThreshold = true;
  e.pressed = true;
  GameObject* over = Over(e);
  UpdateHover(e, over);
  e.pointerPressRaycast = e.pointerCurrentRaycast;

  // Selection moves to what was pressed (or is cleared by a press elsewhere).
  GameObject* selectOwner = nullptr;
  // The owner stays null when nothing selectable is found, which makes the next line clear the
  // selection. This runs before OnPointerDown, so a down handler already sees the new selection.
  FindHandler<ISelectHandler>(over, &selectOwner);
  if (selectOwner != selected_.get()) SetSelectedGameObject(selectOwner);

  GameObject* pressOwner = nullptr;
  if (auto* h = FindHandler<IPointerDownHandler>(over, &pressOwner)) h->OnPointerDown(e);
  // With no down handler, the click handler's object becomes the pressed one, so a component that
  // only implements click can still match on release.
  if (!pressOwner) FindHandler<IPointerClickHandler>(over, &pressOwner);
  e.pointerPress = pressOwner;
  e.rawPointerPress = over;

  GameObject* dragOwner = nullptr;
  FindHandler<IDragHandler>(over, &dragOwner);
  e.pointerDrag = dragOwner;
  if (dragOwner) {
    // Searched from the drag owner upward, not from the hit object, so a child inside it is not
    // asked.
    if (auto* h = FindHandler<IInitializePotentialDragHandler>(dragOwner)) h->OnInitializePotentialDrag(e);
  }
}

void EventSystem::ProcessPointerMove(int id, Vector2 position) {
  PointerEventData& e = Pointer(id);
  e.delta = position - e.position;
  e.position = position;
  GameObject* over = Over(e);
  // Touches hover only while down; the mouse hovers always.
  if (id < 0 || e.pressed) UpdateHover(e, over);
  if (!e.pressed || !e.pointerDrag) return;
  // With the threshold at 10, a press at (100, 100) moved to (106, 108) is exactly 10 away and
  // starts the drag. The distance is measured from the press, so slow moves add up.
  if (!e.dragging && glm::length(position - e.pressPosition) >= (e.useDragThreshold ? dragThreshold : 0.0f)) {
    GameObject* dragGo = e.pointerDrag.get();
    if (auto* h = FindHandler<IBeginDragHandler>(dragGo)) h->OnBeginDrag(e);
    e.dragging = true;
    // A drag taken by something else ends the press without a click.
    if (e.pointerPress && e.pointerPress.get() != dragGo) {
      if (auto* up = FindHandler<IPointerUpHandler>(e.pointerPress.get())) up->OnPointerUp(e);
      e.eligibleForClick = false;
      e.pointerPress.Reset();
      e.rawPointerPress.Reset();
    }
  }
  // Also runs in the move that began the drag, so OnBeginDrag is followed at once by a first
  // OnDrag. The reference is tested again because the handlers above may have changed it.
  if (e.dragging && e.pointerDrag) {
    if (auto* h = FindHandler<IDragHandler>(e.pointerDrag.get())) h->OnDrag(e);
  }
}

void EventSystem::ProcessPointerUp(int id, Vector2 position) {
  PointerEventData& e = Pointer(id);
  // Plays the last stretch of motion first, so a fast flick can still start a drag, and cancel a
  // click, before the release is judged.
  if (position != e.position) ProcessPointerMove(id, position);
  e.position = position;
  GameObject* over = Over(e);
  e.pressed = false;
  if (GameObject* press = e.pointerPress.get()) {
    if (auto* h = FindHandler<IPointerUpHandler>(press)) h->OnPointerUp(e);
    GameObject* clickOwner = nullptr;
    FindHandler<IPointerClickHandler>(over, &clickOwner);
    // The click handler is looked up from the release point and must sit on the pressed object.
    // Sliding from a button's label to its icon still clicks; sliding off the button does not.
    if (e.eligibleForClick && clickOwner == press) {
      ++e.clickCount;
      if (auto* h = FindHandler<IPointerClickHandler>(press)) h->OnPointerClick(e);
    }
  }
  if (e.dragging && e.pointerDrag) {
    // Sent after up and click, and while e.dragging is still true.
    if (auto* h = FindHandler<IEndDragHandler>(e.pointerDrag.get())) h->OnEndDrag(e);
  }
  e.dragging = false;
  e.eligibleForClick = false;
  e.pointerPress.Reset();
  e.rawPointerPress.Reset();
  e.pointerDrag.Reset();
  if (id >= 0) UpdateHover(e, nullptr);  // a lifted finger leaves what it touched
}

void EventSystem::ProcessScroll(Vector2 position, Vector2 delta) {
  PointerEventData& e = Pointer(-1);
  e.position = position;
  e.scrollDelta = delta;
  GameObject* over = Over(e);
  if (auto* h = FindHandler<IScrollHandler>(over)) h->OnScroll(e);
  // Cleared so that later events of the mouse pointer do not carry an old scroll amount.
  e.scrollDelta = Vector2(0);
}

void EventSystem::ProcessText(const std::string& utf8) {
  if (GameObject* s = selected_.get()) {
    // The search starts at the selected object and climbs, so a handler on a parent can take the
    // text.
    if (auto* h = FindHandler<ITextInputHandler>(s)) h->OnTextInput(utf8);
  }
}
void EventSystem::ProcessComposition(const std::string& utf8, int cursor, int length) {
  if (GameObject* s = selected_.get()) {
    if (auto* h = FindHandler<ITextInputHandler>(s)) h->OnTextComposition(utf8, cursor, length);
  }
}
void EventSystem::ProcessKey(UIKey key, bool shift) {
  if (GameObject* s = selected_.get()) {
    if (auto* h = FindHandler<ITextInputHandler>(s)) h->OnKey(key, shift);
  }
}

void EventSystem::PollInput() {
  World* w = World::Current();
  InputSystem* input = w ? w->GetSystem<InputSystem>() : nullptr;
  if (!input) return;
  // Mouse: the left button is pointer -1.
  Vector2 mouse = input->mousePosition();
  if (input->GetMouseButtonDown(0)) {
    ProcessPointerDown(-1, mouse);
  } else if (mouse != lastMouse_ && (input->GetMouseButton(0) || mouseSeen_)) {
    ProcessPointerMove(-1, mouse);
  }
  // Not an else branch: a press and release within one frame must both be processed, in this
  // order.
  if (input->GetMouseButtonUp(0)) ProcessPointerUp(-1, mouse);
  // Must come before lastMouse_ is updated, or the two would compare equal.
  mouseSeen_ = mouseSeen_ || mouse != lastMouse_;
  lastMouse_ = mouse;
  if (input->mouseScroll() != Vector2(0)) ProcessScroll(mouse, input->mouseScroll());
  // Touches by finger; the mouse's simulated touch is already handled above.
  for (const Touch& t : input->touches()) {
    if (t.fingerId == 100) continue;
    switch (t.phase) {
      case TouchPhase::Began: ProcessPointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved: ProcessPointerMove(t.fingerId, t.position); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: ProcessPointerUp(t.fingerId, t.position); break;
    }
  }
  for (const TextInputEvent& te : input->rawFrame().text) {
    if (te.kind == TextInputEvent::Kind::Text) {
      ProcessText(te.text);
    } else {
      ProcessComposition(te.text, te.start, te.length);
    }
  }
  // Checked after pointers and text, so an object selected by a press in this frame already
  // receives this frame's keys.
  if (selected_) {
    bool shift = input->GetKey(KeyCode::LeftShift) || input->GetKey(KeyCode::RightShift);
    bool ctrl = input->GetKey(KeyCode::LeftControl) || input->GetKey(KeyCode::RightControl);
    const std::pair<KeyCode, UIKey> keys[] = {{KeyCode::Backspace, UIKey::Backspace}, {KeyCode::Delete, UIKey::Delete},
                                              {KeyCode::LeftArrow, UIKey::Left},      {KeyCode::RightArrow, UIKey::Right},
                                              {KeyCode::Home, UIKey::Home},           {KeyCode::End, UIKey::End},
                                              {KeyCode::Return, UIKey::Enter},        {KeyCode::Escape, UIKey::Escape}};
    // Several keys pressed in one frame arrive in table order, not in the order they were typed.
    for (auto& [code, key] : keys) {
      if (input->GetKeyDown(code)) ProcessKey(key, shift);
    }
    if (ctrl && input->GetKeyDown(KeyCode::A)) ProcessKey(UIKey::SelectAll, false);
  }
}

}  // namespace vexo
