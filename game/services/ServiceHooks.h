#pragma once
// What the services need from modules above them (dialogs, texts, wallet),
// installed by the app at start-up. A hook left empty is a set-up fault: using
// it logs an error naming the hook and does nothing else.
#include <functional>
#include <string>

namespace vexo::ServiceHooks {

struct Hooks {
  std::function<void(const std::string& text)> notice;             // DialogSystem::Notice
  std::function<std::string(const std::string& key)> dynamicText;  // LocalizationManager::GetDynamicText
  std::function<void(int amount)> earnSpanner;                     // Spanner::onEarnSpanner
  std::function<void(int amount, bool updateDisplay)> earnGem;     // Gem::onEarnGem
};
Hooks& hooks();

// A notice with the text of `textKey`.
void ShowNotice(const std::string& textKey);
void EarnSpanner(int amount);
void EarnGem(int amount, bool updateDisplay);

}  // namespace vexo::ServiceHooks
