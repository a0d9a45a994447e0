#pragma once
// Display names as the leaderboard service keeps them. A name is NFC-
// normalised and trimmed of white space before any rule; what is kept is that
// form. Two names are the same name when their keys are equal: the key folds
// case and compatibility forms (NFKC case fold, which also drops default-
// ignorable characters such as zero-width spaces) and then maps look-alike
// letters onto one skeleton (ICU's confusable detection), so "UniqueName1",
// "uniquename1" and "UniqueNarne1" are one name.
#include <optional>
#include <string>
#include <string_view>

#include "game/services/protocol/BackendRules.h"

namespace vexo::backend {

struct NormalizedName {
  std::string text;  // NFC, trimmed: what is stored and shown
  std::string key;   // the uniqueness key of `text`
};

// The stored form of a requested name, or nothing with the reason in `why`
// (a sentence a player can read): broken UTF-8, empty once trimmed, longer
// than 32 characters, control characters, text-direction controls,
// noncharacters, or nothing visible at all.
std::optional<NormalizedName> NormalizeDisplayName(std::string_view requested, std::string* why = nullptr);

// The uniqueness key of an already stored name (as NormalizeDisplayName makes it).
std::string DisplayNameKey(std::string_view name);

}  // namespace vexo::backend
