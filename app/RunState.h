#pragma once
// The game's part of the state a window run writes after every frame
// (--state-file): what a driving script waits on instead of sleeping.
namespace vexo {

class Runner;

void AddGameRunState(Runner& runner);

}  // namespace vexo
