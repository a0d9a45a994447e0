#pragma once
// Race services for tests. Installed while the object lives; each hook is a
// plain function the test may replace. The defaults behave like a game with
// no popup open, raw keys as texts and silent effects.
#include <functional>
#include <memory>
#include <string>

#include "game/race/RaceServices.h"

namespace vexo::test {

class FakeRaceServices final : public RaceDialogs, public RaceTexts, public RacePause, public RaceEffects {
 public:
  FakeRaceServices() { RaceServices::Install({this, this, this, this}); }
  ~FakeRaceServices() override { RaceServices::Install({}); }
  FakeRaceServices(const FakeRaceServices&) = delete;
  FakeRaceServices& operator=(const FakeRaceServices&) = delete;

  bool IsPopupShown() const override { return isPopupShown(); }
  void HidePopup() override { hidePopup(); }
  void Notice(const std::string& text) override { notice(text); }
  std::string GetDynamicText(const std::string& key) const override { return dynamicText(key); }
  void RaisePause() override { raisePause(); }
  void PlayEffect(const std::shared_ptr<const AudioClip>& clip, float pitch) override { playEffect(clip, pitch); }

  std::function<bool()> isPopupShown = [] { return false; };
  std::function<void()> hidePopup = [] {};
  std::function<void(const std::string&)> notice = [](const std::string&) {};
  std::function<void()> raisePause = [] {};
  std::function<std::string(const std::string&)> dynamicText = [](const std::string& key) { return key; };
  std::function<void(const std::shared_ptr<const AudioClip>&, float)> playEffect =
      [](const std::shared_ptr<const AudioClip>&, float) {};
};

}  // namespace vexo::test
