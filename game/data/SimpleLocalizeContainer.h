#pragma once
// Authored texts in several languages (stage names, car names, skill texts).
// Lives with the data records because the catalogues hold it; the
// localization manager and its label component use it from above.
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/scene/Reflect.h"

namespace vexo {

namespace Device {
// Authored as "English" / "Korean" in data files.
VEXO_ENUM(Language, {Language::English, "English"}, {Language::Korean, "Korean"})
}  // namespace Device

struct SimpleLocalizeFormat {
  Device::Language targetLanguage = Device::Language::English;
  std::string content;

  static void Reflect(FieldTable<SimpleLocalizeFormat>& t) {
    t.Field("targetLanguage", &SimpleLocalizeFormat::targetLanguage).Field("content", &SimpleLocalizeFormat::content);
  }
};

struct SimpleLocalizeContainer {
  std::vector<SimpleLocalizeFormat> contents;

  // Korean for Korean, English for every other language, then GetContent.
  std::string GetLocalizeContent(Device::Language language) const;
  // Content of the first entry for `language`; "" when there is none.
  std::string GetContent(Device::Language language) const;

  static void Reflect(FieldTable<SimpleLocalizeContainer>& t) {
    t.Field("contents", &SimpleLocalizeContainer::contents);
  }
};

}  // namespace vexo
