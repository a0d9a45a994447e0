#pragma once
// Benchmarks that open a window measure it at 1280 × 720 under Xvfb, as a CI
// machine would: without a display the program runs itself again under
// xvfb-run. Returns only when it should go on in this process (a display is
// there, or xvfb-run is missing: then SDL's offscreen driver is used).
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vexo::bench {

inline void RunUnderXvfbWithoutADisplay(int argc, char** argv) {
  if (std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER") || std::getenv("VEXO_BENCH_UNDER_XVFB")) return;
  setenv("VEXO_BENCH_UNDER_XVFB", "1", 1);
  std::vector<const char*> args = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", argv[0]};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", const_cast<char* const*>(args.data()));
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace vexo::bench
