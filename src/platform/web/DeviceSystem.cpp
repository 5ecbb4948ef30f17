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

void Device::OfferPicture(const std::filesystem::path& file) {
  EM_ASM({
    const path = UTF8ToString($0);
    const bytes = FS.readFile(path);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    link.download = path.split('/').pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }, file.c_str());
}

// Pictures stay out of the save folder (copied to IndexedDB): they are offered as downloads.
std::optional<std::filesystem::path> Device::PicturesDir() { return std::filesystem::path("/pictures"); }

}  // namespace SnapOpen::engine
