/*
 * Takes a snapshot of the current world's UI for callers that need names and window positions.
 * Both listings walk the world's objects in order, drop those that fail their checks, and return a
 * path, a text and a rectangle for the rest. Controls must also win a raycast at their centre,
 * while texts are judged by canvas, alpha and screen overlap. Without a world both lists are
 * empty.
 */
#include "engine/ui/ClickTargets.h"

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace vexo {

namespace {
// A name shared with siblings gets its place among them: "Content/ListItem#2/Buy".
std::string NameAmongSiblings(const Transform& t) {
  const std::string& name = t.gameObject()->name();
  if (!t.parent()) return name;
  int same = 0, place = 0;
  for (const Transform* sibling : t.parent()->children()) {
    if (sibling->gameObject()->name() != name) continue;
    if (sibling == &t) place = same;
    ++same;
  }
  // Places count from 0 in child order, and inactive siblings count too: of children A, B, A the
  // last becomes "A#1", while B keeps its bare name.
  return same > 1 ? name + "#" + std::to_string(place) : name;
}

std::string ObjectPath(const GameObject& object) {
  std::string path;
  for (const Transform* t = object.transform(); t; t = t->parent()) {
    path = path.empty() ? NameAmongSiblings(*t) : NameAmongSiblings(*t) + "/" + path;
  }
  return path;
}

// The control a press at its own centre would go to: the first one at or
// above the front-most graphic there.
bool ReachedAtItsCentre(Selectable& control, const UIRect& rect, std::vector<RaycastResult>& hits) {
  Events().RaycastAll(rect.center(), hits);
  if (hits.empty()) return false;
  GameObject* owner = nullptr;
  // The hit may be a child graphic such as a label, so the search climbs to the handler's object.
  // With no handler, owner stays null and the control is left out.
  FindHandler<IPointerDownHandler>(hits.front().gameObject.get(), &owner);
  return owner == control.gameObject();
}
}  // namespace

std::vector<ClickTarget> ListClickTargets() {
  std::vector<ClickTarget> targets;
  World* world = World::Current();
  if (!world) return targets;
  const float windowHeight = UI().screenSize().y;
  std::vector<RaycastResult> hits;
  for (const auto& object : world->objects()) {
    if (!object->activeInHierarchy()) continue;
    auto* control = object->GetComponent<Selectable>();
    auto* rt = AsRectTransform(object->transform());
    if (!control || !rt || !control->isActiveAndEnabled() || !control->IsInteractable()) continue;
    const UIRect rect = rt->WorldRect();
    if (rect.width <= 0 || rect.height <= 0 || !ReachedAtItsCentre(*control, rect, hits)) continue;
    const Text* text = object->GetComponentInChildren<Text>();
    // Flips y from bottom-left to top-left origin: in a window 720 high, a rect at y 100 with
    // height 40 gets top 580.
    targets.push_back({ObjectPath(*object), text ? text->GetText() : "",
                       {rect.x, windowHeight - rect.y - rect.height, rect.width, rect.height}});
  }
  return targets;
}

std::vector<ShownText> ListShownTexts() {
  std::vector<ShownText> texts;
  World* world = World::Current();
  if (!world) return texts;
  const Vector2 screen = UI().screenSize();
  for (const auto& object : world->objects()) {
    if (!object->activeInHierarchy()) continue;
    auto* text = object->GetComponent<Text>();
    auto* rt = AsRectTransform(object->transform());
    if (!text || !rt || !text->isActiveAndEnabled() || text->GetText().empty()) continue;
    const Canvas* canvas = text->canvas();
    if (!canvas || !canvas->IsVisible()) continue;
    if (text->GetColor().a < 0.05f || GroupStateOf(object.get()).alpha < 0.05f) continue;
    const UIRect rect = rt->WorldRect();
    // A rect that merely touches a screen edge counts as outside.
    if (rect.x >= screen.x || rect.y >= screen.y || rect.x + rect.width <= 0 || rect.y + rect.height <= 0) continue;
    texts.push_back({ObjectPath(*object), text->GetText(),
                     {rect.x, screen.y - rect.y - rect.height, rect.width, rect.height}});
  }
  return texts;
}

}  // namespace vexo
