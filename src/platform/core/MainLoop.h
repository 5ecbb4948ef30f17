// The program's frame loop. Natively a plain loop; in the browser the page calls the
// frame once per animation frame, so Run returns before the first frame and whatever
// the frame uses must outlive it.
#pragma once

#include <functional>

namespace SnapOpen::engine {

class MainLoop {
 public:
  MainLoop() = delete;

  // Whether a frame should wait out the rest of its time itself (the browser paces them).
  static const bool kPaced;

  // Calls `frame` until it returns false, then `finish`, whose answer is the exit status.
  // Natively returns that status; in the browser returns 0 at once.
  static int Run(std::function<bool()> frame, std::function<int()> finish);
};

}  // namespace SnapOpen::engine
