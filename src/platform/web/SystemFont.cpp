// The page's fonts: the files its data package carries.
#include <filesystem>
#include <string_view>

#include "platform/render/text/FontLibrary.h"

namespace SnapOpen::engine {

// Matches by case-sensitive prefix, so "DejaVu Sans:bold" gives the DejaVu file.
std::string FontLibrary::FindSystemFont(const std::string& pattern) {
  static constexpr std::pair<std::string_view, std::string_view> kFaces[] = {
      {"Quicksand", "/fonts/Quicksand-Bold.ttf"},
      {"DejaVu Sans", "/fonts/DejaVuSans-Bold.ttf"},
  };
  for (const auto& [family, file] : kFaces) {
    // With an error_code, a failed lookup counts as no file instead of throwing.
    std::error_code error;
    if (std::string_view(pattern).starts_with(family) && std::filesystem::is_regular_file(file, error))
      return std::string(file);
  }
  // Reached when no family begins the pattern or its file is absent.
  return {};
}

}  // namespace SnapOpen::engine
