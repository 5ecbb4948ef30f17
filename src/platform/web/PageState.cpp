/*
 * Leaves the parsed JSON in Module.gameState, each call replacing the previous object.
 */
#include "platform/core/PageState.h"

#include <emscripten.h>

#include <string>

namespace SnapOpen::engine {

void PageState::Publish(std::string_view json) {
  // UTF8ToString reads up to a zero, which a string_view need not end with.
  const std::string text(json);
  EM_ASM({ Module.gameState = JSON.parse(UTF8ToString($0)); }, text.c_str());
}

}  // namespace SnapOpen::engine
