// vexo: the game. See README "Command line" for the flags.
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "engine/app/Runner.h"

// Parses the command line, locks the save, then sets up and runs the game, stopping at the first
// step that yields an exit code.
int main(int argc, char** argv) {
  vexo::GameOptions options;
  vexo::ParseResult parsed = vexo::GameCommandLine(options).Parse(argc, argv);
  if (parsed.exitCode) return *parsed.exitCode;
  // Zero also ends the program; a negative code means carry on.
  if (int code = vexo::LockTheSave(parsed.config, options); code >= 0) return code;
  vexo::Runner runner(parsed.config);
  if (int code = vexo::SetUpGame(runner, vexo::RealGameServices(), options); code >= 0) return code;
  return vexo::FinishGame(runner.Run());
}
