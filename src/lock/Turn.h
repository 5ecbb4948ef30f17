// A part of the lock turning at a constant rate: its angle is a function of game time,
// so a tap between two frames is judged where the dial really was at that moment, at
// any frame rate.
#pragma once

#include <algorithm>
#include <cmath>

namespace SnapOpen {

struct Turn {
  double since = 0.0;  // game seconds `from` is the angle of
  float from = 0.f;    // degrees
  float rate = 0.f;    // degrees a second while running
  bool running = false;

  static Turn AtRest(float angle, double time) { return Turn{time, angle, 0.f, false}; }

  float AngleAt(double time) const {
    return running ? from + rate * static_cast<float>(std::max(0.0, time - since)) : from;
  }
  // Turns at `newRate` from where it is at `time`.
  void Start(double time, float newRate) {
    Rebase(time);
    rate = newRate;
    running = true;
  }
  // Stands still where it is at `time`; Resume goes on from there at the same rate.
  void Stop(double time) {
    Rebase(time);
    running = false;
  }
  void Resume(double time) {
    since = time;
    running = rate != 0.f;
  }

 private:
  void Rebase(double time) {
    from = std::fmod(AngleAt(time), 360.f);
    since = time;
  }
};

}  // namespace SnapOpen
