/*
 * Blocks the caller while frames run; `finish` runs even if the first frame returns false.
 */
#include "platform/core/MainLoop.h"

namespace SnapOpen::engine {

const bool MainLoop::kPaced = true;

int MainLoop::Run(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

}  // namespace SnapOpen::engine
