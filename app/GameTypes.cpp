/*
 * Calls the registration functions of the engine and game modules one after another. It keeps no
 * state, so a second call runs them all again.
 */
#include "app/GameTypes.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIModule.h"
#include "game/car/CarTypes.h"
#include "game/core/CoreTypes.h"
#include "game/course/CourseTypes.h"
#include "game/data/DataTypes.h"
#include "game/race/RaceTypes.h"
#include "game/services/ServiceTypes.h"
#include "game/sounds/GameSounds.h"
#include "game/stage/StageTypes.h"
#include "game/ui/GameUITypes.h"
#include "game/ui/menu/MenuTypes.h"
#include "game/ui/stage/StageUITypes.h"
#include "game/ui/tutorial/TutorialUITypes.h"

namespace vexo {

// SetUpGame calls this before it loads the stage catalogue or validates the assets, as both read
// files that may name these types. A new module's registration has to be added here too.
void RegisterGameTypes() {
  RegisterSceneTypes();
  RegisterAssetsTypes();
  RegisterAudioTypes();
  RegisterGameSounds();  // the clips the audio loader finds without files
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  RegisterInputTypes();
  RegisterUITypes();
  RegisterUIAnimationProperties();  // clips keying UI load in --validate-assets too
  RegisterTweenTypes();
  // The game's own modules start here, after the engine's.
  RegisterCoreTypes();
  RegisterDataTypes();
  RegisterRaceTypes();
  RegisterStageTypes();
  RegisterCarTypes();
  RegisterGameUITypes();
  RegisterStageUITypes();
  RegisterTutorialUITypes();
  RegisterMenuTypes();
  RegisterCourseTypes();
  RegisterServiceTypes();
}

}  // namespace vexo
