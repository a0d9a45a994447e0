#pragma once
// The controls a click would reach now, where they are on the window: for
// scripts that drive a real window and must find a button by its name
// rather than by a pixel position that a layout change moves.
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace vexo {

struct ClickTarget {
  // Object names from the root, "HUD/PauseScreen/Card/Resume"; a name
  // that siblings share carries its place among them, "ListItem#2".
  std::string path;
  std::string label;  // the first text under the control ("" when none)
  UIRect windowRect;  // window pixels, origin top-left, y down (as the window system counts)
};

// Every active, interactable control on a shown canvas whose centre hits the
// control itself rather than something in front of it, in object order.
std::vector<ClickTarget> ListClickTargets();

struct ShownText {
  std::string path;  // as a ClickTarget's
  std::string text;  // as set, markup included
  UIRect windowRect;
};

// Every non-empty text drawn now (active, on a shown canvas, not faded out)
// at least partly inside the window, in object order.
std::vector<ShownText> ListShownTexts();

}  // namespace vexo
