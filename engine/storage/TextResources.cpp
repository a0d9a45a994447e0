/*
 * Loads a named .txt file from the asset root's text folder as one string, throwing AssetError for
 * an unacceptable name or a file that cannot be opened.
 */
#include "engine/storage/TextResources.h"

#include <fstream>
#include <sstream>

#include "engine/scene/AssetDatabase.h"

namespace vexo::TextResources {

std::string Load(const std::string& name) {
  // Names come from code, but a separator or ".." would still reach outside assets/text.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
    throw AssetError("bad text resource name '" + name + "'");
  }
  const auto file = AssetDatabase::Root() / "text" / (name + ".txt");
  // Binary mode keeps line endings as they are in the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError("missing text resource '" + name + "' (" + file.string() + ")");
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // Drops a leading UTF-8 byte order mark, which would otherwise become part of the text.
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return s;
}

}  // namespace vexo::TextResources
