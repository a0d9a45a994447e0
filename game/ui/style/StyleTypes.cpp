/*
 * Registers two UI components under their string names, then installs the sprite loader that tries
 * painting before asset files.
 */
#include "game/ui/style/StyleTypes.h"

#include "engine/scene/Reflect.h"
#include "game/ui/style/ButtonFeel.h"
#include "game/ui/style/LoadingProgress.h"
#include "game/ui/style/UISprites.h"

namespace vexo {

void RegisterUIStyleTypes() {
  RegisterComponent<ButtonFeel>("ButtonFeel");
  RegisterComponent<LoadingProgress>("LoadingProgress");
  RegisterUISprites();
}

}  // namespace vexo
