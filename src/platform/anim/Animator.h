// Named parameters that drive a model's animation: bools, floats and triggers. The
// animator holds no clips itself; pose components listen to `parameterChanged` and
// tween their nodes towards the state the parameters select.
//
// Parameters can be set at any time. While the animator is disabled (or its node
// inactive) changes are kept but not announced; when it runs again, every parameter
// that differs from what its listeners last heard is announced, so a pose catches up.
// Reading a parameter that was never set gives false, 0 or "not set".
#pragma once

#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace SnapOpen::engine {

class Animator : public Component {
 public:
  // How fast the poses play, 1 at normal speed; poses read it when they start a move.
  float speed = 1.f;

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;

  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;

  // A trigger stays set until a listener consumes it or it is reset; neither of those
  // is announced.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;
  // True once for a set trigger, clearing it.
  bool ConsumeTrigger(const std::string& name);

  bool HasParameter(const std::string& name) const;

  // The name of a parameter whose value changed, raised while the animator runs.
  Event<const std::string&> parameterChanged;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Value {
    float current = 0.f;    // bools and triggers as 0 or 1
    float announced = 0.f;  // what listeners last heard
  };
  std::map<std::string, Value, std::less<>> values_;
  bool running_ = false;  // between OnEnable and OnDisable

  void Set(const std::string& name, float value);
  float Get(const std::string& name) const;
  void Announce(const std::string& name);
  void Clear(const std::string& name);
};

}  // namespace SnapOpen::engine
