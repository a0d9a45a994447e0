/*
 * Decodes a name from UTF-8 into code points, which both rules then read. When decoding fails, the
 * length falls back to the byte count and the character check refuses the name.
 */
#include "game/ui/menu/NameRules.h"

#include <optional>
#include <vector>

namespace vexo::NameRules {

namespace {
std::optional<std::vector<char32_t>> Decode(const std::string& s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    char32_t cp;
    if (c < 0x80) {
      extra = 0, cp = c;
    } else if ((c >> 5) == 0x6) {
      extra = 1, cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
      extra = 2, cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
      extra = 3, cp = c & 0x07;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the text fails here, before its missing bytes are read.
    if (i + extra >= s.size() && extra > 0) return std::nullopt;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return std::nullopt;
      // Each following byte adds six bits: EA B0 80 goes 0xA, 0x2B0, 0xAC00.
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}
}  // namespace

int Utf16Length(const std::string& utf8) {
  auto cps = Decode(utf8);
  if (!cps) return int(utf8.size());
  int n = 0;
  // Code points above U+FFFF take a surrogate pair in UTF-16.
  for (char32_t cp : *cps) n += cp > 0xFFFF ? 2 : 1;
  return n;
}

bool OnlyAllowedCharacters(const std::string& utf8) {
  auto cps = Decode(utf8);
  if (!cps) return false;
  for (char32_t cp : *cps) {
    bool ok = (cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') ||
              (cp >= 0xAC00 && cp <= 0xD7A3);
    if (!ok) return false;
  }
  return true;
}

}  // namespace vexo::NameRules
