/*
 * Remembers which UI components sit on a rect transform's object, so repeated lookups avoid the
 * dynamic casts. BeginUIPass raises a shared counter, and the first UINodeOf of a node in that
 * pass checks the component list against a stored signature.
 */
#include "engine/scene/ComponentType.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace vexo {

namespace {
std::uint32_t currentPass = 1;
}

std::uint32_t BeginUIPass() { return ++currentPass; }

RectTransform* AsRectTransform(Transform* t) {
  static const TypeInfo* rectType = &TypeOf<RectTransform>();
  // Compares the exact type, so a class derived from RectTransform would give null here.
  return t && t->typeInfo() == rectType ? static_cast<RectTransform*>(t) : nullptr;
}

UINode& UINodeOf(const RectTransform& rt) {
  UINode& node = rt.uiNode();
  // Components added later in the same pass stay unnoticed until the next BeginUIPass.
  if (node.checkedInPass == currentPass && node.signature) return node;
  node.checkedInPass = currentPass;
  const auto& comps = rt.gameObject()->components();
  std::uintptr_t sig = comps.size() + 1;
  // Mixes in address, order and liveness, so a destroyed component still in the list also changes
  // the signature.
  for (auto& c : comps) sig = sig * 1000003u + reinterpret_cast<std::uintptr_t>(c.get()) + (c->IsAlive() ? 0 : 1);
  if (sig == node.signature) return node;
  node = UINode{};
  node.signature = sig;
  node.checkedInPass = currentPass;
  for (auto& up : comps) {
    Component* c = up.get();
    if (!c->IsAlive()) continue;
    if (!node.canvas) node.canvas = dynamic_cast<Canvas*>(c);
    // The first live graphic wins; text and image describe that same component.
    if (!node.graphic) {
      node.graphic = dynamic_cast<Graphic*>(c);
      if (node.graphic) {
        node.text = dynamic_cast<Text*>(c);
        node.image = dynamic_cast<Image*>(c);
      }
    }
    if (!node.group) node.group = dynamic_cast<CanvasGroup*>(c);
    if (!node.mask) node.mask = dynamic_cast<Mask*>(c);
    if (!node.layoutGroup) node.layoutGroup = dynamic_cast<LayoutGroup*>(c);
    if (!node.fitter) node.fitter = dynamic_cast<ContentSizeFitter*>(c);
    if (!node.layoutElement) node.layoutElement = dynamic_cast<LayoutElement*>(c);
  }
  return node;
}

}  // namespace vexo
