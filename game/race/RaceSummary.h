#pragma once
// The race's part of the run report: the level manager records a finish and
// the explosions here, the app hands the summary to the runner, which writes
// it into --report json at the end of the run. Lives for the whole process,
// so a result outlasts the stage scene that made it.
#include <optional>
#include <string>

#include "engine/app/RunSummary.h"

namespace vexo {

class RaceSummary : public RunSummarySource {
 public:
  struct Finish {
    float lapTime = 0;
    int crown = 0;
    int gemsEarned = 0;
  };

  static RaceSummary& Current();

  // The latest finish replaces an earlier one.
  void RecordFinish(const Finish& finish, int explosions);
  // `explosions`: in the current stage scene so far.
  void RecordExplosions(int explosions) { explosions_ = explosions; }
  // One of the explosions was a fall off the course.
  void RecordFall() { ++falls_; }
  // A pause of the race, and a restart from the last checkpoint.
  void RecordPause() { ++pauses_; }
  void RecordRestart() { ++restarts_; }
  // The catalogue id of the car the stage was driven with.
  void RecordCar(const std::string& id) { car_ = id; }

  // "finished", "lapTime", "crown", "gemsEarned" once a race finished;
  // "explosions" once a car exploded or a race finished; "pauses" and
  // "restarts" once there was one; "falls" (of the explosions, the falls off
  // the course) once there was one; "car" once a stage placed one.
  void WriteSummary(nlohmann::json& report) const override;

 private:
  std::optional<Finish> finish_;
  std::optional<int> explosions_;
  int pauses_ = 0;
  int restarts_ = 0;
  int falls_ = 0;
  std::string car_;
};

}  // namespace vexo
