// The benchmarks' entry: headless SDL drivers unless the caller chose others, and only
// warnings in the log so the tables stay readable.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <spdlog/spdlog.h>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  spdlog::set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
