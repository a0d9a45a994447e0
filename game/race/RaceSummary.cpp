/*
 * Keeps one process-wide tally of a race and writes to the report only what was recorded, so a
 * missing key means it did not happen.
 */
#include "game/race/RaceSummary.h"

#include <nlohmann/json.hpp>

namespace vexo {

RaceSummary& RaceSummary::Current() {
  static RaceSummary summary;
  return summary;
}

void RaceSummary::RecordFinish(const Finish& finish, int explosions) {
  finish_ = finish;
  explosions_ = explosions;
}

void RaceSummary::WriteSummary(nlohmann::json& report) const {
  if (finish_) {
    report["finished"] = true;
    report["lapTime"] = finish_->lapTime;
    report["crown"] = finish_->crown;
    report["gemsEarned"] = finish_->gemsEarned;
  }
  // Tests for presence, not value: a finish without explosions still writes 0.
  if (explosions_) report["explosions"] = *explosions_;
  if (pauses_ > 0) report["pauses"] = pauses_;
  if (restarts_ > 0) report["restarts"] = restarts_;
  if (falls_ > 0) report["falls"] = falls_;
  if (!car_.empty()) report["car"] = car_;
}

}  // namespace vexo
