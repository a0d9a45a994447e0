#pragma once
// A skill's icon, with the skill's name and description as its tooltip, on
// the shop's cards and the profile's car card. The skill assets belong to the
// car; what these panels show of them (the two captions and the idle icon)
// is plain authored data, read from the asset's file.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

// A rating bar's fill for a rating in [0, 1] (the shop's and the profile's
// speed and handling): the lowest rating still shows a stub of the bar, so a
// zero reads as the bottom of the scale rather than as missing data.
inline float StatBarFill(float rating) { return 0.06f + 0.94f * std::clamp(rating, 0.0f, 1.0f); }

class TooltipTrigger;

class SkillPanel : public Behaviour {
 public:
  static void Reflect(FieldTable<SkillPanel>& t);

  // Shows `skillSprite` (null: the panel's authored picture) and sets
  // the tooltip to (description, header); the caption, when there is one, shows the header.
  void SetSkillPanel(const std::shared_ptr<const Sprite>& skillSprite, const std::string& header,
                     const std::string& description);

  // --- authored
  Ref<Image> icon;
  Ref<TooltipTrigger> tooltipTrigger;
  Ref<Text> caption;  // optional: the skill's name beside the icon

 private:
  // What the panel showed as authored, before a skill changed it.
  std::shared_ptr<const Sprite> placeholder_;
  bool placeholderTaken_ = false;
  float captionFontSize_ = 0;
};

// The parts of a skill asset a menu shows.
struct SkillSummary {
  SimpleLocalizeContainer skillName;
  SimpleLocalizeContainer description;
  std::string iconIdle;  // sprite asset path; empty when the skill has no icon yet
};

// Reads them from the skill asset at `skillAssetPath`; an unreadable file
// gives empty captions and a warning naming it.
SkillSummary ReadSkillSummary(const std::string& skillAssetPath);

// Fills `panel` with the skill at `skillAssetPath` in the current language
// and activates it; an empty path (no skill in that slot) deactivates it.
void ShowSkill(SkillPanel* panel, const std::string& skillAssetPath);

}  // namespace vexo
