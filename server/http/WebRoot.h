// The browser version of the game, served from one folder: the page at "/" and at
// "/play/", its files beside it. A file with a .br or .gz copy is sent compressed to a
// browser that takes it. Every answer carries an ETag and asks the browser to check it
// before reuse (the file names do not change between builds); a match is answered 304.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http/HttpMessage.h"

namespace SnapOpen::server {

class WebRoot {
 public:
  static constexpr std::string_view kPage = "snapopen.html";

  explicit WebRoot(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The answer to a GET or HEAD of one of the folder's files; none for any other
  // request, so the API answers it.
  std::optional<HttpResponse> Serve(const HttpRequest& request) const;

  // The Content-Type for a file name ("application/octet-stream" when unknown).
  static std::string_view ContentType(std::string_view name);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace SnapOpen::server
