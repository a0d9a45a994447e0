#pragma once
// Collects the log's error and warning lines while it lives (tests only); the previous
// sink comes back when it goes.
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace vexo::test {

class LogCapture {
 public:
  LogCapture() {
    previous_ = Log::SetSink([this](Log::Level level, const std::string& line) {
      if (level == Log::Level::Error) errors.push_back(line);
      if (level == Log::Level::Warning) warnings.push_back(line);
    });
  }
  ~LogCapture() { Log::SetSink(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> errors;
  std::vector<std::string> warnings;

 private:
  Log::Sink previous_;
};

}  // namespace vexo::test
