/*
 * Works out how much room UI objects ask for and places the children of groups to match. A Pass
 * handles one axis: Descend walks down from the root, lets a fitter resize its own rect, then lets
 * the group place its children, then goes into those children, so a child is handled after its
 * parent's size is settled. Requests travel the other way: the pass's fn calls ContentProps, which
 * may call a group's CalculateAlongAxis, which may call fn again for the children. Answers are
 * kept on the nodes for the length of the pass. Rebuild finishes axis 0 before axis 1 because
 * heights can depend on widths.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace vexo {

void LayoutElement::Reflect(FieldTable<LayoutElement>& t) {
  t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
      .Field("minWidth", &LayoutElement::minWidth)
      .Field("minHeight", &LayoutElement::minHeight)
      .Field("preferredWidth", &LayoutElement::preferredWidth)
      .Field("preferredHeight", &LayoutElement::preferredHeight)
      .Field("flexibleWidth", &LayoutElement::flexibleWidth)
      .Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void LayoutGroup::Reflect(FieldTable<LayoutGroup>& t) {
  t.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

void HorizontalOrVerticalLayoutGroup::Reflect(FieldTable<HorizontalOrVerticalLayoutGroup>& t) {
  t.Base<LayoutGroup>();
  t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
      .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
      .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
      .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
      .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

void GridLayoutGroup::Reflect(FieldTable<GridLayoutGroup>& t) {
  t.Base<LayoutGroup>();
  t.Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("constraint", &GridLayoutGroup::constraint)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void ContentSizeFitter::Reflect(FieldTable<ContentSizeFitter>& t) {
  t.Field("horizontalFit", &ContentSizeFitter::horizontalFit).Field("verticalFit", &ContentSizeFitter::verticalFit);
}

// ---------------------------------------------------------------------------

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* c : transform()->children()) {
    RectTransform* rt = AsRectTransform(c);
    if (!rt || !rt->gameObject()->activeSelf()) continue;
    // ignoreLayout counts only while its element is enabled; a disabled element leaves the child
    // in the layout.
    auto* le = UINodeOf(*rt).layoutElement;
    if (le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

// Reads childAlignment as a cell of a 3 by 3 table, row * 3 + column, so the enum's numeric order
// matters. Value 5 gives 5 % 3 = 2, or 1.0 across, and 5 / 3 = 1, or 0.5 down.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = int(childAlignment);
  return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

// Distance from the left or top edge at which content of the given size starts. With 200
// available, padding 10 on both sides, 100 required and centre alignment, the surplus is 80 and
// the start is 10 + 40 = 50. Content that is too big makes the surplus negative, so a centred or
// end-aligned block starts before the padding.
float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
  float required = requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  float available = rectTransform()->rect().size()[axis];
  float surplus = available - required;
  return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// pos counts from the left edge, or downwards from the top edge. The call also moves the child's
// anchors on this axis to that edge, so anchors set by hand do not survive a layout.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

LayoutProps HorizontalOrVerticalLayoutGroup::ChildProps(RectTransform* child, int axis,
                                                         const LayoutPropsFn& props) const {
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  LayoutProps p;
  if (control) {
    p = props(child->gameObject(), axis);
  } else {
    // A child whose size is not controlled asks for exactly the size it has now, so min and
    // preferred are equal and squeezing the group does not shrink its slot.
    float size = child->rect().size()[axis];
    p = {size, size, 0};
  }
  // Forced expansion gives the child at least one share of the surplus. For an uncontrolled child
  // only the slot around it grows, not its rect.
  if (expand) p.flexible = std::max(p.flexible, 1.0f);
  return p;
}

// Sums the children along the group's own direction and takes the largest child across it, with
// padding included in min and preferred but not in flexible.
LayoutProps HorizontalOrVerticalLayoutGroup::Calc(int axis, bool vertical, const LayoutPropsFn& props) {
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  LayoutProps total{pad, pad, 0};
  // True when the axis runs across the group: a row (vertical false) on axis 1, or a column on
  // axis 0.
  bool alongOther = vertical != (axis == 1);
  auto kids = LayoutChildren();
  for (RectTransform* c : kids) {
    LayoutProps p = ChildProps(c, axis, props);
    if (alongOther) {
      total.min = std::max(p.min + pad, total.min);
      total.preferred = std::max(p.preferred + pad, total.preferred);
      total.flexible = std::max(p.flexible, total.flexible);
    } else {
      total.min += p.min + spacing;
      total.preferred += p.preferred + spacing;
      total.flexible += p.flexible;
    }
  }
  // The loop added one gap per child, but n children have n - 1 gaps. Three children of 50 with
  // spacing 10 and padding 20 give 20 + 180 - 10 = 190. Without children no gap was added, so
  // there is none to take back.
  if (!alongOther && !kids.empty()) {
    total.min -= spacing;
    total.preferred -= spacing;
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

void HorizontalOrVerticalLayoutGroup::Set(int axis, bool vertical, const LayoutPropsFn& props) {
  RectTransform* self = rectTransform();
  if (!self) return;
  float size = self->rect().size()[axis];
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool alongOther = vertical != (axis == 1);
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  auto kids = LayoutChildren();
  // Across the group each child is placed on its own. With size 100 and padding 20, a child with
  // min 10 and preferred 50 gets 50, or the full inner 80 if it is flexible.
  if (alongOther) {
    float inner = size - pad;
    for (RectTransform* c : kids) {
      LayoutProps p = ChildProps(c, axis, props);
      float required = std::clamp(inner, p.min, p.flexible > 0 ? size : std::max(p.min, p.preferred));
      float start = StartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(c, axis, start, required);
      } else {
        float own = c->rect().size()[axis];
        // The child keeps its own size and is aligned inside the slot it would have filled.
        SetChildAlongAxis(c, axis, start + (required - own) * AlignmentOnAxis(axis), own);
      }
    }
    return;
  }
  LayoutProps total = Calc(axis, vertical, props);
  float pos = axis == 0 ? padding.left : padding.top;
  float flexMul = 0;
  float surplus = size - total.preferred;
  if (surplus > 0) {
    // With no flexible child to take the surplus, the children are aligned as one block.
    // StartOffset adds the padding itself, so it is taken out of the total first.
    if (total.flexible == 0) {
      pos = StartOffset(axis, total.preferred - pad);
    } else {
      // Surplus per unit of flexible: 100 left over between children with flexible 1 and 3 gives
      // 25 and 75.
      flexMul = surplus / total.flexible;
    }
  }
  float lerp = 0;
  // Places all children equally far between min and preferred. A size of 150 between totals of 100
  // and 200 gives 0.5. Below the total min it stays 0, so children keep their min and run past the
  // edge; equal totals skip the division by zero.
  if (total.min != total.preferred) lerp = Mathf::Clamp01((size - total.min) / (total.preferred - total.min));
  for (RectTransform* c : kids) {
    LayoutProps p = ChildProps(c, axis, props);
    float childSize = Mathf::Lerp(p.min, p.preferred, lerp) + p.flexible * flexMul;
    if (control) {
      SetChildAlongAxis(c, axis, pos, childSize);
    } else {
      float own = c->rect().size()[axis];
      SetChildAlongAxis(c, axis, pos + (childSize - own) * AlignmentOnAxis(axis), own);
    }
    // Advances by the slot, not by the child's own size, so uncontrolled children keep the spacing
    // worked out for the slots.
    pos += childSize + spacing;
  }
}

int GridLayoutGroup::Columns(int n) const {
  if (constraint == GridConstraint::FixedColumnCount) return std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedRowCount) {
    int rows = std::max(1, constraintCount);
    // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    return std::max(1, (n + rows - 1) / rows);
  }
  RectTransform* self = rectTransform();
  float w = self ? self->rect().width : 0;
  // The last column has no gap after it, so one spacing is added to the width to make every column
  // one equal step. Width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small
  // extra keeps an exact fit from losing a column to float rounding.
  int cols = int(std::floor((w - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
  return std::max(1, cols);
}

// Cells have a fixed size, so the children are counted but not asked. Without a constraint the min
// is one column and the preferred a roughly square grid: 7 children give ceil(sqrt(7)) = 3
// columns.
LayoutProps GridLayoutGroup::CalculateAlongAxis(int axis, const LayoutPropsFn&) {
  int n = int(LayoutChildren().size());
  if (axis == 0) {
    int minCols = 1, prefCols = int(std::ceil(std::sqrt(float(std::max(1, n)))));
    if (constraint == GridConstraint::FixedColumnCount) minCols = prefCols = std::max(1, constraintCount);
    if (constraint == GridConstraint::FixedRowCount) minCols = prefCols = Columns(n);
    auto width = [&](int cols) { return padding.horizontal() + cols * cellSize.x + (cols - 1) * spacing.x; };
    return {width(minCols), width(prefCols), 0};
  }
  // In Flexible mode Columns reads the current rect width, so the width has to be settled before
  // the height is asked for.
  int cols = Columns(n);
  // An empty grid still counts one row and so asks for the height of one cell.
  int rows = std::max(1, (n + cols - 1) / cols);
  float h = padding.vertical() + rows * cellSize.y + (rows - 1) * spacing.y;
  return {h, h, 0};
}

void GridLayoutGroup::SetChildrenAlongAxis(int axis, const LayoutPropsFn&) {
  auto kids = LayoutChildren();
  int n = int(kids.size());
  if (n == 0) return;
  // Capped at the number of children so that alignment works on the columns in use: two children
  // where five would fit are centred as two.
  int cols = std::min(Columns(n), n);
  int rows = (n + cols - 1) / cols;
  float required = axis == 0 ? cols * cellSize.x + (cols - 1) * spacing.x : rows * cellSize.y + (rows - 1) * spacing.y;
  float start = StartOffset(axis, required);
  for (int i = 0; i < n; ++i) {
    // Fills row by row: with 3 columns, child 4 lands in column 1 of row 1, counting from 0.
    int cell = axis == 0 ? i % cols : i / cols;
    float step = axis == 0 ? cellSize.x + spacing.x : cellSize.y + spacing.y;
    SetChildAlongAxis(kids[size_t(i)], axis, start + float(cell) * step, cellSize[axis]);
  }
}

// ---------------------------------------------------------------------------

namespace {

// Finds what one object asks for: first from its content, then with the values set on its
// LayoutElement written over that. An enabled group comes before text and image, and is measured
// even when a preferred size is set, since its min and flexible may still be used.
LayoutProps ContentProps(GameObject* go, int axis, const LayoutPropsFn& fn) {
  LayoutProps p;
  RectTransform* rt = AsRectTransform(go->transform());
  if (!rt) return p;
  const UINode& node = UINodeOf(*rt);
  LayoutElement* le = node.layoutElement && node.layoutElement->enabled() ? node.layoutElement : nullptr;
  float fixedPref = le ? (axis == 0 ? le->preferredWidth : le->preferredHeight) : -1;
  if (auto* g = node.layoutGroup; g && g->enabled()) {
    p = g->CalculateAlongAxis(axis, fn);
  } else if (fixedPref >= 0) {
    // The element decides: no need to measure the content.
  } else if (auto* t = node.text; t && t->enabled()) {
    p.preferred = axis == 0 ? t->preferredWidth() : t->preferredHeight();
  } else if (auto* img = node.image; img && img->enabled()) {
    p.preferred = img->PreferredSize()[axis];
  }
  if (le) {
    float mn = axis == 0 ? le->minWidth : le->minHeight;
    float pr = axis == 0 ? le->preferredWidth : le->preferredHeight;
    float fl = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (mn >= 0) p.min = mn;
    if (pr >= 0) p.preferred = pr;
    if (fl >= 0) p.flexible = fl;
  }
  // A min above the preferred size lifts it: min 80 with preferred 50 gives 80.
  p.preferred = std::max(p.preferred, p.min);
  return p;
}

// One walk over the tree for one axis. fn holds a pointer to this object, so a Pass must not be
// copied or moved while fn is in use.
struct Pass {
  int axis;
  std::uint32_t id;
  LayoutPropsFn fn;

  explicit Pass(int a) : axis(a), id(BeginUIPass()) {
    // What each object asks for is worked out once per pass and kept on its node.
    fn = [this](GameObject* go, int ax) -> LayoutProps {
      RectTransform* rt = AsRectTransform(go->transform());
      // Only the pass's own axis is cached; a question about the other axis is worked out afresh.
      if (ax != axis || !rt) return ContentProps(go, ax, fn);
      UINode& node = UINodeOf(*rt);
      // A matching pass number marks the stored values as belonging to this walk. They are not
      // renewed if a rect changes later in the same pass.
      if (node.propsPass[ax] == id) return {node.props[ax][0], node.props[ax][1], node.props[ax][2]};
      LayoutProps p = ContentProps(go, ax, fn);
      node.propsPass[ax] = id;
      node.props[ax][0] = p.min;
      node.props[ax][1] = p.preferred;
      node.props[ax][2] = p.flexible;
      return p;
    };
  }

  void Descend(RectTransform* rt) {
    GameObject* go = rt->gameObject();
    if (!go->activeSelf()) return;
    const UINode& node = UINodeOf(*rt);
    // A childless object without fitter or group has nothing to size or place.
    if (!node.fitter && !node.layoutGroup && rt->childCount() == 0) return;
    // The fitter goes first because the group below divides the size it sets. It also runs after
    // the parent group has placed this object, so its size replaces the one the parent gave.
    if (auto* f = node.fitter; f && f->enabled()) {
      FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
      if (mode != FitMode::Unconstrained) {
        LayoutProps p = fn(go, axis);
        rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                      mode == FitMode::MinSize ? p.min : p.preferred);
      }
    }
    if (auto* g = node.layoutGroup; g && g->enabled()) g->SetChildrenAlongAxis(axis, fn);
    // Goes into children that ignore layout too, since they may hold groups of their own. A child
    // that is not a RectTransform ends the walk on that branch.
    for (Transform* c : rt->children()) {
      if (RectTransform* crt = AsRectTransform(c)) Descend(crt);
    }
  }
};

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform* root) {
  for (int axis = 0; axis < 2; ++axis) {
    Pass pass(axis);
    pass.Descend(root);
  }
}

// Starts a pass of its own so that answers stored by an earlier walk are not reused. Sizes that
// depend on a rect use it as it stands now.
LayoutProps LayoutRebuilder::PropsOf(GameObject* go, int axis) {
  Pass pass(axis);
  return pass.fn(go, axis);
}

}  // namespace vexo
