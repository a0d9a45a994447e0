#pragma once
// Local wall-clock time for the spanner restore clock. In memory a time keeps
// the clock's milliseconds (so a tick right after loading is later than the
// time read at loading); the stored text keeps whole seconds in one fixed,
// culture-independent pattern ("2026-12-23T14:05:09"), so a save written under
// one device language reads back under any other.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

using LocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;

namespace WallClock {
// The current local time.
LocalDateTime Now();
// Replaces the clock (tests move it by hand); an empty function restores the device clock.
void SetSource(std::function<LocalDateTime()> source);

// Whole seconds; the fraction is dropped.
std::string Format(LocalDateTime time);
// nullopt for any text that is not exactly the pattern of Format with a real date.
std::optional<LocalDateTime> Parse(std::string_view text);
// Absent, empty and unreadable texts all read as the current time.
LocalDateTime ParseOrNow(const std::optional<std::string>& text);

// Builds a local time from calendar fields (tests and tools).
LocalDateTime Make(int year, int month, int day, int hour, int minute, int second);
}  // namespace WallClock

}  // namespace vexo
