// What the game shows, handed to the page that hosts it, for the browser tests to read
// (as window.Module.gameState). Natively there is no page and it goes nowhere.
#pragma once

#include <string_view>

namespace SnapOpen::engine {

class PageState {
 public:
  PageState() = delete;

  // `json`: one JSON object, replacing the last.
  static void Publish(std::string_view json);
};

}  // namespace SnapOpen::engine
