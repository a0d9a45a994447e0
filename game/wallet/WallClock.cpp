/*
 * Converts between the device's clock, calendar fields and the stored text. Now asks the
 * replaceable function held by Source first and falls back to the system clock; Make is the one
 * place where fields become a time, used by both Now and Parse. Format and Parse are inverses at
 * whole-second precision, and ParseOrNow lets a caller load stored text without handling failure.
 */
#include "game/wallet/WallClock.h"

#include <cstdio>
#include <ctime>

namespace vexo::WallClock {

namespace {
std::function<LocalDateTime()>& Source() {
  static std::function<LocalDateTime()> source;
  return source;
}
}  // namespace

// The parameters hide chrono's year, month and day, hence the full names below. Fields are not
// checked here; Parse does that before it calls.
LocalDateTime Make(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const local_days date{std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::day{unsigned(day)}};
  return LocalDateTime{date} + hours{hour} + minutes{minute} + seconds{second};
}

LocalDateTime Now() {
  if (auto& source = Source()) return source();
  using namespace std::chrono;
  const auto stamp = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t now = system_clock::to_time_t(time_point_cast<seconds>(stamp));
  std::tm local{};
  localtime_r(&now, &local);
  // The cast rounds toward zero, so a time before 1970 gives a negative fraction: -1500 ms splits
  // into -1 s and -500 ms. It is then raised to zero below.
  const auto fraction = stamp - time_point_cast<seconds>(stamp);
  return Make(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
              local.tm_sec) +
         (fraction < milliseconds{0} ? milliseconds{0} : fraction);
}

void SetSource(std::function<LocalDateTime()> source) { Source() = std::move(source); }

std::string Format(LocalDateTime time) {
  using namespace std::chrono;
  // Flooring, unlike a cast, keeps the time of day from going negative for dates before 1970.
  const local_days date = floor<days>(time);
  const year_month_day ymd{date};
  const hh_mm_ss<seconds> tod{floor<seconds>(time - date)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), int(tod.hours().count()), int(tod.minutes().count()),
                int(tod.seconds().count()));
  return text;
}

std::optional<LocalDateTime> Parse(std::string_view text) {
  // Exactly "YYYY-MM-DDTHH:MM:SS": fixed widths, digits only.
  static constexpr std::string_view pattern = "dddd-dd-ddTdd:dd:dd";
  // Equal lengths make each index used below valid.
  if (text.size() != pattern.size()) return std::nullopt;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = text[i];
    if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return std::nullopt;
  }
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
  const int hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                           std::chrono::day{unsigned(day)}};
  // The pattern admits any digits, so ranges are checked here: 2026-02-29 fails ok(), and a second
  // of 60 is refused.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return Make(year, month, day, hour, minute, second);
}

LocalDateTime ParseOrNow(const std::optional<std::string>& text) {
  if (text) {
    if (auto parsed = Parse(*text)) return *parsed;
  }
  return Now();
}

}  // namespace vexo::WallClock
