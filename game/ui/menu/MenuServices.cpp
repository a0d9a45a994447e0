#include "game/ui/menu/MenuServices.h"

namespace vexo {

namespace {
MenuServices& Installed() {
  static MenuServices services;
  return services;
}
}  // namespace

void MenuServices::Install(MenuServices services) { Installed() = std::move(services); }
const MenuServices& MenuServices::Get() { return Installed(); }

}  // namespace vexo
