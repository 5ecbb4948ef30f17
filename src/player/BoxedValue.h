// A value that carries its exact type: null, a 32-bit int, a 32-bit float, a string, a
// bool, or anything else. "Exact" is meant strictly: an enumeration, a char, a 64-bit
// integer or a double is not an int or a float here, it is Other. The local settings
// store uses the type to choose how a value is kept.
//
//   BoxedValue(3).Is<int>()              true
//   BoxedValue(GameMode::Shifty).kind()  Kind::Other
//   BoxedValue("us").Get<std::string>()  "us"
#pragma once

#include <any>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace SnapOpen {

class BoxedValue {
 public:
  enum class Kind { Null, Int, Float, String, Bool, Other };

  BoxedValue() = default;
  BoxedValue(std::nullptr_t) {}
  BoxedValue(int value) : value_(value) {}
  BoxedValue(float value) : value_(value) {}
  BoxedValue(bool value) : value_(value) {}
  BoxedValue(std::string value) : value_(std::move(value)) {}
  BoxedValue(std::string_view value) : value_(std::string(value)) {}
  // A null pointer boxes null.
  BoxedValue(const char* value) {
    if (value) value_ = std::string(value);
  }
  // Everything that is not exactly one of the types above.
  template <class T>
  requires(!std::same_as<std::decay_t<T>, BoxedValue>) BoxedValue(T value) : value_(std::any(std::move(value))) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // The value when it is exactly a T, else null.
  template <class T>
  const T* TryGet() const {
    if constexpr (IsNative<T>()) {
      return std::get_if<T>(&value_);
    } else {
      const auto* other = std::get_if<std::any>(&value_);
      return other ? std::any_cast<T>(other) : nullptr;
    }
  }
  template <class T>
  bool Is() const {
    return TryGet<T>() != nullptr;
  }
  // The value; throws std::bad_variant_access when it is not exactly a T.
  template <class T>
  const T& Get() const {
    if (const T* value = TryGet<T>()) return *value;
    throw std::bad_variant_access();
  }

 private:
  template <class T>
  static constexpr bool IsNative() {
    return std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
           std::is_same_v<T, std::string>;
  }

  // In the order of Kind.
  std::variant<std::monostate, int, float, std::string, bool, std::any> value_;
};

}  // namespace SnapOpen
