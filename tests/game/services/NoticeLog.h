#pragma once
// Records the notices the services show, as the player would read them.
#include <functional>
#include <string>
#include <vector>

#include "game/services/ServiceNotices.h"

namespace vexo::testing {

class NoticeLog final : public ServiceNotices {
 public:
  void ShowNotice(const std::string& textKey) override { shown.push_back(textOf(textKey)); }

  // The text a key reads as (the key itself unless replaced).
  std::function<std::string(const std::string&)> textOf = [](const std::string& key) { return key; };
  std::vector<std::string> shown;
};

}  // namespace vexo::testing
