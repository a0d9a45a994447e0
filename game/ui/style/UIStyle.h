#pragma once
// The game's palette for colours that code sets (scenes use the same values
// as "#RRGGBB" text). Dark navy pages, light text, one warm colour for the
// main action, and one colour per thing the player counts.
#include "engine/core/Color.h"

namespace vexo::UIStyle {

inline const Color kBackground = *Color::ParseHtml("#141B2D");
inline const Color kPanel = *Color::ParseHtml("#222C47");
inline const Color kPanelRaised = *Color::ParseHtml("#2D3A5C");
inline const Color kText = *Color::ParseHtml("#FFFFFF");
inline const Color kTextMuted = *Color::ParseHtml("#A9B4D0");
inline const Color kAction = *Color::ParseHtml("#FF9F1C");
inline const Color kSecondary = *Color::ParseHtml("#3C8DFF");
inline const Color kNeutral = *Color::ParseHtml("#59647E");
inline const Color kSuccess = *Color::ParseHtml("#3DD68C");
inline const Color kDanger = *Color::ParseHtml("#FF5A5F");
inline const Color kGem = *Color::ParseHtml("#FF5CC8");
inline const Color kSpanner = *Color::ParseHtml("#FFC83D");
inline const Color kCube = *Color::ParseHtml("#4D8DFF");
inline const Color kHighlight = *Color::ParseHtml("#FFD54A");

}  // namespace vexo::UIStyle
