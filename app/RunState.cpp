#include "app/RunState.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/app/Runner.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/ClickTargets.h"
#include "game/data/GameManager.h"
#include "game/race/RaceCarMotion.h"
#include "game/race/RaceHost.h"
#include "game/stage/RunGhost.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/menu/TitleScreen.h"

namespace vexo {

namespace {
// Frames each key has been held without a break: a script that holds a key
// lets go after a number of the game's frames, not of its own seconds.
class HeldKeys {
 public:
  nlohmann::json Update(const World& world) {
    std::map<KeyCode, int> next;
    if (auto* input = world.GetSystem<InputSystem>()) {
      for (KeyCode key : input->rawFrame().keysHeld) next[key] = frames_[key] + 1;
    }
    frames_ = std::move(next);
    nlohmann::json keys = nlohmann::json::object();
    for (const auto& [key, frames] : frames_) keys[EnumName(key)] = frames;
    return keys;
  }

 private:
  std::map<KeyCode, int> frames_;
};

// Left-button presses the game has seen, and whether the button is down now:
// a script clicks again only after the game saw the last click end, else two
// quick clicks could fall into one frame.
class PointerPresses {
 public:
  nlohmann::json Update(const World& world) {
    const auto* input = world.GetSystem<InputSystem>();
    if (input && input->GetMouseButtonDown(0)) ++presses_;
    return {{"presses", presses_}, {"held", input && input->GetMouseButton(0)}};
  }

 private:
  int presses_ = 0;
};

// The clickable controls with the frames each has kept its place: a script
// clicks once a control stopped sliding in.
class StillTargets {
 public:
  nlohmann::json Update() {
    std::map<std::string, Seen> next;
    nlohmann::json buttons = nlohmann::json::array();
    for (const ClickTarget& target : ListClickTargets()) {
      auto before = seen_.find(target.path);
      const bool kept = before != seen_.end() && before->second.rect == target.windowRect;
      const Seen now{target.windowRect, kept ? before->second.stillFrames + 1 : 0};
      next[target.path] = now;
      const UIRect& r = target.windowRect;
      buttons.push_back({{"path", target.path},
                         {"label", target.label},
                         {"rect", {r.x, r.y, r.width, r.height}},
                         {"still", now.stillFrames}});
    }
    seen_ = std::move(next);
    return buttons;
  }

  static nlohmann::json Texts() {
    nlohmann::json texts = nlohmann::json::array();
    for (const ShownText& shown : ListShownTexts()) {
      const UIRect& r = shown.windowRect;
      texts.push_back({{"path", shown.path}, {"text", shown.text}, {"rect", {r.x, r.y, r.width, r.height}}});
    }
    return texts;
  }

 private:
  struct Seen {
    UIRect rect;
    int stillFrames = 0;
  };
  std::map<std::string, Seen> seen_;
};

template <typename T>
const T* FindActive(const World& world) {
  for (const auto& object : world.objects()) {
    if (!object->activeInHierarchy()) continue;
    if (const T* found = object->GetComponent<T>()) return found;
  }
  return nullptr;
}

nlohmann::json SaveState() {
  const GameManager& game = *GameManager::instance;
  return {{"gems", game.GetGemAount()},
          {"spanners", game.GetSpannerAmount()},
          {"ownCars", game.playerState.ownCars},
          {"selectedCar", game.GetBoardedCarId()}};
}
}  // namespace

void AddGameRunState(Runner& runner) {
  auto keys = std::make_shared<HeldKeys>();
  auto targets = std::make_shared<StillTargets>();
  auto presses = std::make_shared<PointerPresses>();
  runner.AddStateWriter([&runner, keys, targets, presses](nlohmann::json& state) {
    World& world = runner.world();
    state["keys"] = keys->Update(world);
    state["mouse"] = presses->Update(world);
    state["buttons"] = targets->Update();
    state["texts"] = StillTargets::Texts();
    if (const RaceHost* race = RaceHost::Current()) state["race"] = EnumName(race->CurrentGameState());
    if (const RaceCarMotion* car = FindActive<RaceCarMotion>(world)) {
      const Vector3 p = car->transform()->position();
      state["car"] = {{"position", {p.x, p.y, p.z}}, {"grounded", car->isGrounded()}};
    }
    if (const RunGhost* ghost = FindActive<RunGhost>(world)) {
      const Vector3 p = ghost->transform()->position();
      state["ghost"] = {{"position", {p.x, p.y, p.z}}, {"shown", ghost->Shown()}};
    }
    if (GameManager::instanceExists && GameManager::loadCompleted) state["save"] = SaveState();
    if (const auto* title = FindActive<TitleScreen>(world)) state["titleWaitsForATap"] = title->waitsForATap();
    // The message of the notice on screen, as the player reads it.
    if (DialogSystem::instanceExists && DialogSystem::instance->notice &&
        DialogSystem::instance->notice->gameObject()->activeInHierarchy() && DialogSystem::instance->notice->content) {
      state["notice"] = DialogSystem::instance->notice->content->GetText();
    }
  });
}

}  // namespace vexo
