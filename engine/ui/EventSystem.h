#pragma once
// Pointer events for the UI. Each pointer (mouse or finger) is raycast
// against every GraphicRaycaster; the front-most graphic's object and its
// parents are searched for a component that implements the handler:
//   down   -> IPointerDownHandler (the press goes to the first one found, or
//             to the click handler when nothing takes the down)
//   up     -> IPointerUpHandler of the pressed object
//   click  -> IPointerClickHandler, only when up happens on the object that got the down
//   enter/exit as the pointer moves between objects (every object of the hovered chain)
//   drag   -> IBeginDragHandler/IDragHandler/IEndDragHandler once it moved
//             past dragThreshold; a drag taken by another object cancels the click
//   scroll -> IScrollHandler under the mouse
// Selection (ISelectHandler/IDeselectHandler) follows presses; the selected
// object gets text and key input (ITextInputHandler).
//
// Points are screen pixels with the origin at the bottom-left (y up), as Input reports them.
// The event system reads the world's InputSystem in PollInput when there is
// one (install the UI after the input system); tests feed pointers with Process* directly.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UISystem.h"

namespace vexo {

class Graphic;
class Canvas;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;
  int sortingOrder = 0;
  int depth = 0;
  Vector2 screenPosition{0};
  bool isValid() const { return bool(gameObject); }
};

struct PointerEventData {
  int pointerId = -1;  // -1 mouse left, -2 right, -3 middle; finger ids for touches
  Vector2 position{0};
  Vector2 delta{0};
  Vector2 pressPosition{0};
  Vector2 scrollDelta{0};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;      // got the down (or will get the click)
  Ref<GameObject> rawPointerPress;   // the object hit by the down
  Ref<GameObject> pointerDrag;       // the drag handler
  std::vector<Ref<GameObject>> hovered;
  bool eligibleForClick = false;
  bool useDragThreshold = true;  // controls that follow the finger at once turn it off
  bool dragging = false;
  bool pressed = false;
  int clickCount = 0;
  float clickTime = 0;
  bool used = false;
  void Use() { used = true; }
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

enum class UIKey { Backspace, Delete, Left, Right, Home, End, Enter, Escape, SelectAll };
// Text entry for the selected object: committed text, the IME's pending
// composition (cursor and selection inside it) and editing keys.
class ITextInputHandler {
 public:
  virtual ~ITextInputHandler() = default;
  virtual void OnTextInput(const std::string& utf8) = 0;
  virtual void OnTextComposition(const std::string& utf8, int cursor, int length) = 0;
  virtual void OnKey(UIKey key, bool shift) = 0;
};

// Finds the UI under a point on its canvas (add it to the canvas object).
class GraphicRaycaster : public Behaviour {
 public:
  static void Reflect(FieldTable<GraphicRaycaster>& t);
  // Every raycast target under `point` on this canvas, front-most first.
  std::vector<RaycastResult> Raycast(Vector2 point);
  void Raycast(Vector2 point, std::vector<RaycastResult>& out);
  Canvas* canvas() const;
};

// Handler lookup: the first active, enabled component of type H on `go` or above it.
template <typename H>
H* FindHandler(GameObject* go, GameObject** owner = nullptr) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* g = t->gameObject();
    if (!g->activeInHierarchy()) continue;
    for (auto& c : g->components()) {
      if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c.get())) {
        if (owner) *owner = g;
        return h;
      }
    }
  }
  return nullptr;
}

class EventSystem : public WorldSystem {
 public:
  void PollInput() override;
  void Shutdown() override;

  // --- feeding pointers directly (tests; also what PollInput does)
  void ProcessPointerDown(int pointerId, Vector2 position);
  void ProcessPointerMove(int pointerId, Vector2 position);
  void ProcessPointerUp(int pointerId, Vector2 position);
  void ProcessScroll(Vector2 position, Vector2 delta);
  // Text and keys go to the selected object.
  void ProcessText(const std::string& utf8);
  void ProcessComposition(const std::string& utf8, int cursor, int length);
  void ProcessKey(UIKey key, bool shift = false);

  // Raycasts every enabled GraphicRaycaster; front-most first.
  void RaycastAll(Vector2 point, std::vector<RaycastResult>& out);
  bool IsPointerOverGameObject(int pointerId = -1) const;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go);

  // Called when a text field starts or stops taking text (the IME window).
  std::function<void(bool active, const UIRect& caretRect)> onTextInputActive;
  void RequestTextInput(bool active, const UIRect& caretRect);

  float dragThreshold = 10;  // pixels

 private:
  PointerEventData& Pointer(int id);
  void UpdateHover(PointerEventData& e, GameObject* over);
  GameObject* Over(PointerEventData& e);

  std::unordered_map<int, PointerEventData> pointers_;
  Ref<GameObject> selected_;
  std::vector<RaycastResult> scratch_;
  bool textInputActive_ = false;
  bool mouseSeen_ = false;
  Vector2 lastMouse_{-1e9f};
};

// The event system of the current world (made when missing).
EventSystem& Events();

}  // namespace vexo
