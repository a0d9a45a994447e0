#pragma once
// The stage screens' services for tests: a stage without an advert manager,
// the master volume kept in memory. Installed while the object lives.
#include <functional>

#include "game/ui/stage/StageUILink.h"

namespace vexo::test {

class FakeStageScreenServices final : public StageUILink::Adverts, public StageUILink::Volume {
 public:
  FakeStageScreenServices() { StageUILink::Install({this, this}); }
  ~FakeStageScreenServices() override { StageUILink::Install({}); }
  FakeStageScreenServices(const FakeStageScreenServices&) = delete;
  FakeStageScreenServices& operator=(const FakeStageScreenServices&) = delete;

  bool HasAdverts() const override { return false; }
  void ShowSpannerAd(std::function<void()> onFailed) override { onFailed(); }
  float MasterVolume() const override { return decibels; }
  void SetMasterVolume(float value) override { decibels = value; }

  float decibels = 0;
};

}  // namespace vexo::test
