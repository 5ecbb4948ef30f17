// Where the tutorials report that one started or was completed: the analytics
// service's tutorial events, and a debug line each.
#pragma once

#include <string_view>

namespace SnapOpen {

struct TutorialAnalytics {
  static void Started(std::string_view tutorial);
  static void Completed(std::string_view tutorial);
};

}  // namespace SnapOpen
