#pragma once
// Fills the numbered placeholders {0}, {1}, ... of a dynamic text.
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// Each {n} is replaced by args[n]; "{{" and "}}" stand for literal braces.
// A placeholder without an argument, or a brace that opens no placeholder, is a
// programming error and throws std::invalid_argument naming the format.
std::string FormatText(std::string_view format, const std::vector<std::string>& args);

}  // namespace vexo
