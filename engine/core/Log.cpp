/*
 * Sends each log line to the installed sink, or to stderr when there is none, with one mutex
 * guarding both.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace vexo::Log {
namespace {
std::mutex mutex;
Sink sink;
void Write(Level level, const std::string& message) {
  // Held while the sink runs, so a sink must not log or call SetSink: the mutex is not recursive.
  std::lock_guard lock(mutex);
  if (sink) {
    sink(level, message);
    return;
  }
  const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
  std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
}
}  // namespace
void Info(const std::string& m) { Write(Level::Info, m); }
void Warning(const std::string& m) { Write(Level::Warning, m); }
void Error(const std::string& m) { Write(Level::Error, m); }
Sink SetSink(Sink s) {
  std::lock_guard lock(mutex);
  Sink old = std::move(sink);
  sink = std::move(s);
  return old;
}
}  // namespace vexo::Log
