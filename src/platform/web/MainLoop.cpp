#include "platform/core/MainLoop.h"

#include <emscripten.h>

#include <memory>

namespace SnapOpen::engine {

const bool MainLoop::kPaced = false;

namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void OneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  const int status = loop->finish();
  delete loop;
  EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, status);
}

}  // namespace

int MainLoop::Run(std::function<bool()> frame, std::function<int()> finish) {
  // Each frame at the browser's animation frame; Run returns at once so the page stays live.
  auto loop = std::make_unique<Loop>(Loop{std::move(frame), std::move(finish)});
  emscripten_set_main_loop_arg(OneFrame, loop.release(), 0, 0);
  return 0;
}

}  // namespace SnapOpen::engine
