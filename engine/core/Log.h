#pragma once
// Debug lines to stderr; tests can capture them.
#include <functional>
#include <string>

namespace vexo::Log {
enum class Level { Info, Warning, Error };
void Info(const std::string& message);
void Warning(const std::string& message);
void Error(const std::string& message);
// Replaces the sink (null restores stderr). Returns the previous sink.
using Sink = std::function<void(Level, const std::string&)>;
Sink SetSink(Sink sink);
}  // namespace vexo::Log
