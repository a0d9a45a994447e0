// Writes the game's synthesised sounds as WAV files, for listening to them or
// checking them with other tools (sox <file> -n stats).
//   vexo-bake-sounds [DIR]      (default: ./baked-audio)
#include <cstdio>
#include <exception>

#include "engine/audio/AudioClip.h"
#include "engine/audio/synth/SoundBank.h"
#include "game/sounds/GameSounds.h"

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : "baked-audio";
  try {
    vexo::RegisterGameSounds();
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
