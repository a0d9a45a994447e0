/*
 * Turns a skill asset's JSON file into what a panel shows. ShowSkill is the entry point: it reads
 * the file through ReadSkillSummary, loads the icon, picks the captions for the current language
 * and hands them to SetSkillPanel. Bad data doesn't stop the menu: a failed read or icon load is
 * logged and the panel is filled with what is left.
 */
#include "game/ui/menu/SkillPanel.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/GameObject.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/TextFit.h"
#include "game/ui/TooltipTrigger.h"

namespace vexo {

void SkillPanel::Reflect(FieldTable<SkillPanel>& t) {
  t.Field("icon", &SkillPanel::icon).Field("tooltipTrigger", &SkillPanel::tooltipTrigger).Field("caption", &SkillPanel::caption);
}

namespace {

void ReadCaption(const nlohmann::json& container, SimpleLocalizeContainer& out) {
  if (!container.is_object() || !container.contains("contents") || !container["contents"].is_array()) return;
  for (const auto& entry : container["contents"]) {
    if (!entry.is_object()) continue;
    SimpleLocalizeFormat f;
    // A language other than "Korean", a missing one included, is stored as English.
    f.targetLanguage = entry.value("targetLanguage", "") == "Korean" ? Device::Language::Korean : Device::Language::English;
    f.content = entry.value("content", "");
    out.contents.push_back(f);
  }
}

}  // namespace

void SkillPanel::SetSkillPanel(const std::shared_ptr<const Sprite>& skillSprite, const std::string& header,
                               const std::string& description) {
  if (icon) {
    // A flag marks the capture because the authored sprite may itself be null; a test on
    // placeholder_ would then take a later skill's icon for it.
    if (!placeholderTaken_) {
      placeholder_ = icon->sprite;
      placeholderTaken_ = true;
    }
    icon->SetEnabled(true);
    icon->SetSprite(skillSprite ? skillSprite : placeholder_);
  }
  if (tooltipTrigger) tooltipTrigger->Initalize(description, header);
  if (caption) {
    // Taken once, so each fit starts from the authored size and not from one an earlier, longer
    // name led to.
    if (captionFontSize_ <= 0) captionFontSize_ = caption->fontSize;
    caption->SetText(header);
    FitOnOneLine(*caption, captionFontSize_);
  }
}

SkillSummary ReadSkillSummary(const std::string& skillAssetPath) {
  SkillSummary summary;
  // What was read before an exception stays in summary, so a bad description can still leave a
  // usable name.
  try {
    std::ifstream in(AssetDatabase::FileOf(skillAssetPath, ".json"));
    if (!in) throw std::runtime_error("no such file");
    const nlohmann::json j = nlohmann::json::parse(in);
    const nlohmann::json& fields = j.at("fields");
    if (fields.contains("skillName")) ReadCaption(fields["skillName"], summary.skillName);
    if (fields.contains("description")) ReadCaption(fields["description"], summary.description);
    if (fields.contains("iconIdle") && fields["iconIdle"].is_object()) {
      summary.iconIdle = fields["iconIdle"].value("asset", "");
    }
  } catch (const std::exception& e) {
    Log::Warning("skill '" + skillAssetPath + "' unreadable for the menus: " + e.what());
  }
  return summary;
}

void ShowSkill(SkillPanel* panel, const std::string& skillAssetPath) {
  if (!panel) return;
  if (skillAssetPath.empty()) {
    panel->gameObject()->SetActive(false);
    return;
  }
  const SkillSummary skill = ReadSkillSummary(skillAssetPath);
  // This stays null when there is no icon or it fails to load, and the panel then falls back to
  // its authored picture.
  std::shared_ptr<const Sprite> sprite;
  if (!skill.iconIdle.empty()) {
    try {
      sprite = AssetDatabase::Load<Sprite>(skill.iconIdle);
    } catch (const std::exception& e) {
      Log::Warning("icon of skill '" + skillAssetPath + "': " + e.what());
    }
  }
  panel->gameObject()->SetActive(true);
  panel->SetSkillPanel(sprite, skill.skillName.GetLocalizeContent(LocalizationManager::mLanguage),
                       skill.description.GetLocalizeContent(LocalizationManager::mLanguage));
}

}  // namespace vexo
