/*
 * Expands a format in one left-to-right pass. Inserted arguments are not scanned again, so braces
 * inside them come out unchanged.
 */
#include "game/ui/TextFormat.h"

#include <stdexcept>

namespace vexo {

std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
  auto fail = [&](const std::string& why) {
    throw std::invalid_argument("format \"" + std::string(format) + "\": " + why);
  };
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      fail("a '}' that closes nothing");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    size_t j = i + 1;
    size_t index = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      // The seventh digit fails here (j - i is 7), so index stays at or below 999999 and cannot
      // overflow.
      if (j - i > 6) fail("a placeholder number too large");
      index = index * 10 + size_t(format[j] - '0');
      ++j;
    }
    // Rejects "{}" (no digits), "{1" (the text ends) and "{1x}" (another character before the
    // brace).
    if (j == i + 1 || j >= format.size() || format[j] != '}') fail("a '{' that opens no placeholder");
    if (index >= args.size()) fail("no argument for {" + std::to_string(index) + "}");
    out += args[index];
    // Leaves i on the closing brace; the loop's ++i then steps past it.
    i = j;
  }
  return out;
}

}  // namespace vexo
