#include "game/course/CourseTypes.h"

#include "engine/scene/Reflect.h"
#include "game/car/CarStage.h"
#include "game/course/BGMPlayer.h"
#include "game/course/BoosterFloor.h"
#include "game/course/ForceRotateFloor.h"
#include "game/course/KeyFloor.h"
#include "game/course/ObjectActiveFloor.h"
#include "game/course/SFXObject.h"
#include "game/course/SoundManager.h"
#include "game/course/SwitchObject.h"
#include "game/course/TeleportFloor.h"

namespace vexo {

void RegisterCourseTypes() {
  RegisterComponent<SoundManager>("SoundManager");
  RegisterComponent<BGMPlayer>("BGMPlayer");
  RegisterComponent<BGMStageMusic>("BGMStageMusic");
  RegisterComponent<SFXObject>("SFXObject");
  RegisterComponent<SwitchObject>("SwitchObject");
  RegisterComponent<BoosterFloor>("BoosterFloor");
  RegisterComponent<ForceRotateFloor>("ForceRotateFloor");
  RegisterComponent<KeyFloor>("KeyFloor");
  RegisterComponent<ObjectActiveFloor>("ObjectActiveFloor");
  RegisterComponent<TeleportFloor>("TeleportFloor");
}

void ConnectCourseSound() {
  CarStage::services().playEffect = [](const std::shared_ptr<const AudioClip>& clip, float pitch) {
    if (SoundManager::instanceExists) SoundManager::instance->Play(clip, SoundManager::Sound::Effect, pitch);
  };
}

}  // namespace vexo
