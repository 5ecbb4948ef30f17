// The frame clock: game time (scaled, stops in the background) and real time.
#pragma once

namespace SnapOpen::engine {

struct Time {
  float deltaTime = 0.f;          // game seconds since the last frame (scaled)
  float unscaledDeltaTime = 0.f;  // real seconds since the last frame, 0 while paused
  float timeScale = 1.f;
  double time = 0.0;              // game seconds since start
  double unscaledTime = 0.0;      // seconds of running (unpaused) real time since start
  long frameCount = 0;
};

}  // namespace SnapOpen::engine
