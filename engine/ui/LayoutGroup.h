#pragma once
// Automatic layout: groups place their children in a row, a column or a
// grid; a content size fitter sizes its own rect to its content; a layout
// element overrides what a child asks for. Layout runs once per frame
// (UISystem::UpdateLayout): widths first, then heights (wrapped text needs its width).
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace vexo {

struct RectOffset {
  static void Reflect(FieldTable<RectOffset>& t) {
    t.Field("left", &RectOffset::left).Field("right", &RectOffset::right).Field("top", &RectOffset::top).Field(
        "bottom", &RectOffset::bottom);
  }
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

struct LayoutProps {
  float min = 0, preferred = 0, flexible = 0;
};
using LayoutPropsFn = std::function<LayoutProps(GameObject*, int axis)>;

class LayoutElement : public Behaviour {
 public:
  static void Reflect(FieldTable<LayoutElement>& t);
  bool ignoreLayout = false;
  // Values below 0 are not set (the content decides).
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Behaviour {
 public:
  static void Reflect(FieldTable<LayoutGroup>& t);
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  virtual LayoutProps CalculateAlongAxis(int axis, const LayoutPropsFn& props) = 0;
  virtual void SetChildrenAlongAxis(int axis, const LayoutPropsFn& props) = 0;

 protected:
  RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
  // Active children that take part (not ignoring layout).
  std::vector<RectTransform*> LayoutChildren() const;
  float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float AlignmentOnAxis(int axis) const;
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  static void Reflect(FieldTable<HorizontalOrVerticalLayoutGroup>& t);
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;

 protected:
  LayoutProps Calc(int axis, bool vertical, const LayoutPropsFn& props);
  void Set(int axis, bool vertical, const LayoutPropsFn& props);
  LayoutProps ChildProps(RectTransform* child, int axis, const LayoutPropsFn& props) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static void Reflect(FieldTable<HorizontalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); }
  LayoutProps CalculateAlongAxis(int axis, const LayoutPropsFn& p) override { return Calc(axis, false, p); }
  void SetChildrenAlongAxis(int axis, const LayoutPropsFn& p) override { Set(axis, false, p); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static void Reflect(FieldTable<VerticalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); }
  LayoutProps CalculateAlongAxis(int axis, const LayoutPropsFn& p) override { return Calc(axis, true, p); }
  void SetChildrenAlongAxis(int axis, const LayoutPropsFn& p) override { Set(axis, true, p); }
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
VEXO_ENUM(GridConstraint, {GridConstraint::Flexible, "Flexible"},
          {GridConstraint::FixedColumnCount, "FixedColumnCount"}, {GridConstraint::FixedRowCount, "FixedRowCount"})

// Cells of one size, filled left to right, top to bottom.
class GridLayoutGroup : public LayoutGroup {
 public:
  static void Reflect(FieldTable<GridLayoutGroup>& t);
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  LayoutProps CalculateAlongAxis(int axis, const LayoutPropsFn& props) override;
  void SetChildrenAlongAxis(int axis, const LayoutPropsFn& props) override;

 private:
  int Columns(int n) const;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };
VEXO_ENUM(FitMode, {FitMode::Unconstrained, "Unconstrained"}, {FitMode::MinSize, "MinSize"},
          {FitMode::PreferredSize, "PreferredSize"})

class ContentSizeFitter : public Behaviour {
 public:
  static void Reflect(FieldTable<ContentSizeFitter>& t);
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

class LayoutRebuilder {
 public:
  // Lays out every group and fitter under `root`.
  static void Rebuild(RectTransform* root);
  // What `go` asks for along `axis` (0 width, 1 height), without a running rebuild.
  static LayoutProps PropsOf(GameObject* go, int axis);
};

}  // namespace vexo
