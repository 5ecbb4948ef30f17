// Named shader properties ("_Tint", "_Color0", "_Alpha", ...) shared by the drawables
// that use the material. What each property does is up to the drawable that reads it:
// "_Tint" multiplies a shape's colour, "_Alpha" its opacity.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/render/Color.h"

namespace SnapOpen::engine {

class Material {
 public:
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name, float fallback = 0.f) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
  }
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }

  void SetColor(const std::string& name, Color value) { colors_[name] = value; }
  Color GetColor(const std::string& name, Color fallback = {}) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
  }
  bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace SnapOpen::engine
