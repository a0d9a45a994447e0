/*
 * Keeps one program-wide set of borrowed service pointers and hands the services out by reference.
 * Install overwrites the whole set, null pointers included, so nothing from an earlier set
 * remains.
 */
#include "game/ui/menu/MenuServices.h"

#include "game/core/RequiredService.h"

namespace vexo {

namespace {
MenuServices& InstalledMenuServices() {
  // Built on first use with three null pointers, so Installed works before any Install.
  static MenuServices services;
  return services;
}
}  // namespace

std::vector<std::string> MenuServices::Missing(const MenuServices& services) {
  std::vector<std::string> names;
  if (!services.scenes) names.emplace_back("scenes");
  if (!services.sound) names.emplace_back("sound");
  if (!services.backend) names.emplace_back("backend");
  return names;
}

void MenuServices::Install(const MenuServices& services) { InstalledMenuServices() = services; }
const MenuServices& MenuServices::Installed() { return InstalledMenuServices(); }

MenuScenes& MenuServices::Scenes() { return RequiredService(InstalledMenuServices().scenes, "scenes"); }
MenuSound& MenuServices::Sound() { return RequiredService(InstalledMenuServices().sound, "sound"); }
MenuBackend& MenuServices::Backend() { return RequiredService(InstalledMenuServices().backend, "backend"); }

}  // namespace vexo
