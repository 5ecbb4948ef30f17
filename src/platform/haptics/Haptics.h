// Short vibrations that acknowledge a hit or a win. On the desktop they are a gamepad's
// rumble when one is connected, and nothing otherwise.
#pragma once

#include "platform/core/EngineService.h"

namespace SnapOpen::engine {

class Haptics : public EngineService {
 public:
  enum class Pattern { Success, MediumImpact };

  virtual ~Haptics() = default;
  virtual void Play(Pattern pattern) = 0;
};

// Rumbles every connected game controller; silent when there is none.
class GamepadHaptics : public Haptics {
 public:
  void Play(Pattern pattern) override;

  struct Rumble {
    unsigned short low;   // strong motor, 0–65535
    unsigned short high;  // weak motor, 0–65535
    unsigned int milliseconds;
  };
  static Rumble RumbleFor(Pattern pattern);
};

}  // namespace SnapOpen::engine
