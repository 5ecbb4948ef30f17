// Where the tutorials report that one started or was completed. No analytics service
// is wired yet: the calls are logged and nothing is sent.
#pragma once

#include <string_view>

namespace SnapOpen {

struct TutorialAnalytics {
  static void Started(std::string_view tutorial);
  static void Completed(std::string_view tutorial);
};

}  // namespace SnapOpen
