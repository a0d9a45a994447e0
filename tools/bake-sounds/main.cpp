// Writes the game's synthesised sounds as WAV files, for listening to them or
// checking them with other tools (sox <file> -n stats).
//   vexo-bake-sounds [DIR]             (default: ./baked-audio)
// The build runs it once more for the game itself, which then reads its sounds
// and painted sprites instead of making them at every start:
//   vexo-bake-sounds --for-game DIR    (DIR/audio/*.wav, DIR/ui/*.rgba, DIR/stamp)
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/audio/synth/SoundBank.h"
#include "game/sounds/GameSounds.h"
#include "game/ui/style/UISprites.h"

int main(int argc, char** argv) {
  const bool forGame = argc > 1 && !std::strcmp(argv[1], "--for-game");
  const std::filesystem::path dir = argc > (forGame ? 2 : 1) ? argv[forGame ? 2 : 1] : "baked-audio";
  try {
    vexo::RegisterGameSounds();
    vexo::SoundBank::MakeAllInBackground();  // every clip at once; WriteAll waits for each
    if (forGame) {
      vexo::SoundBank::WriteAll(dir / "audio");
      vexo::WriteUISprites(dir / "ui");
      // The build's output: written last, so a bake cut short is done again.
      std::ofstream stamp(dir / "stamp", std::ios::trunc);
      stamp << "baked\n";
      if (!stamp) throw std::runtime_error("cannot write " + (dir / "stamp").string());
      return 0;
    }
    vexo::SoundBank::WriteAll(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexo-bake-sounds: %s\n", e.what());
    return 1;
  }
  for (auto& e : vexo::SoundBank::Entries()) {
    auto clip = vexo::SoundBank::Get(e.path);
    std::printf("%-28s %6.3f s  rms %.3f  peak %.3f%s\n", e.path.c_str(), clip->length(), clip->Rms(), clip->Peak(),
                e.loop ? "  loop" : "");
  }
  return 0;
}
