#pragma once
// The display-name rules of the name popup.
#include <string>

namespace vexo::NameRules {

// Length as the name popup counts it: UTF-16 code units (one Hangul syllable is one).
int Utf16Length(const std::string& utf8);
// Only digits, ASCII letters and precomposed Hangul syllables (U+AC00..U+D7A3);
// no spaces, punctuation or loose jamo. Text that is not valid UTF-8 fails.
bool OnlyAllowedCharacters(const std::string& utf8);

}  // namespace vexo::NameRules
