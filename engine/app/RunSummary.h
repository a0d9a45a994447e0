#pragma once
// Something outside the runner that adds its fields to the run report
// (--report json), e.g. a game's results. The runner asks every added
// source once, at the end of the run, after its own fields.
#include <nlohmann/json_fwd.hpp>

namespace vexo {

class RunSummarySource {
 public:
  virtual ~RunSummarySource() = default;
  virtual void WriteSummary(nlohmann::json& report) const = 0;
};

}  // namespace vexo
