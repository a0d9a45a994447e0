#pragma once
// Plain text resources authored under assets/text/ (word lists and the like).
#include <string>

namespace vexo::TextResources {

// The whole of assets/text/<name>.txt (UTF-8, a leading byte-order mark
// dropped). Throws AssetError naming the file when it is missing or the name
// is not a plain file name.
std::string Load(const std::string& name);

}  // namespace vexo::TextResources
