#pragma once
// Shared set-up for the stage tests: the wallet tests' world, save store, game
// manager and wall clock, with the stage's types and the time scale put back.
#include "engine/time/Time.h"
#include "game/stage/StageTypes.h"
#include "tests/game/wallet/WalletFixture.h"

namespace vexo::testing_stage {

using testing_wallet::StartTime;

class StageFixture : public testing_wallet::WalletFixture {
 protected:
  void SetUp() override {
    WalletFixture::SetUp();
    RegisterStageTypes();
  }
  void TearDown() override {
    WalletFixture::TearDown();
    Time::SetTimeScale(1);
  }
};

}  // namespace vexo::testing_stage
