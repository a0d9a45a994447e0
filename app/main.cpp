// vexo: the game. See README "Command line" for the flags.
#include "app/GameSetup.h"
#include "engine/app/AppConfig.h"
#include "engine/app/Runner.h"

int main(int argc, char** argv) {
  vexo::ParseResult parsed = vexo::ParseCommandLine(argc, argv);
  if (parsed.exitCode) return *parsed.exitCode;
  vexo::Runner runner(parsed.config);
  if (int code = vexo::SetUpGame(runner); code >= 0) return code;
  return vexo::FinishGame(runner.Run());
}
