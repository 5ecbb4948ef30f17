// The parts of Device that ask the system, in a browser: its crypto source and
// window.open. A link opened in a new tab has worked as far as the page can tell.
#include <emscripten.h>

#include <spdlog/spdlog.h>
#include <string>

#include "platform/core/Device.h"

namespace SnapOpen::engine {

void Device::RandomBytes(unsigned char* out, std::size_t size) {
  EM_ASM({ crypto.getRandomValues(HEAPU8.subarray($0, $0 + $1)); }, out, size);
}

bool Device::OpenUrl(std::string_view url) { return StartOpeningUrl(url).has_value(); }

std::optional<int> Device::StartOpeningUrl(std::string_view url) {
  if (!IsWebLink(url)) {
    spdlog::warn("not opening \"{}\": only http and https links open in the browser", url);
    return std::nullopt;
  }
  const std::string link(url);
  // A blocked pop-up gives no window: that is the failure a player can be told of.
  const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') !== null ? 1 : 0; },
                                link.c_str());
  if (!opened) {
    spdlog::error("the browser did not open {}", link);
    return std::nullopt;
  }
  return 0;
}

std::optional<int> Device::HelperExit(int) { return 0; }

void Device::ReapInBackground(int) {}

std::optional<std::filesystem::path> Device::PicturesDir() { return std::nullopt; }

}  // namespace SnapOpen::engine
