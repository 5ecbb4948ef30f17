/*
 * Turns a request path into a file answer without keeping anything in memory between requests.
 * Serve maps the path to a plain file name, checks that the file exists, picks a compressed copy
 * if the browser accepts one, and then answers 304 or reads the file. An empty result at one of
 * these steps means that the request is not for this class, and the caller goes on with it.
 */
#include "http/WebRoot.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace SnapOpen::server {

namespace {

// Only plain names in the folder itself: nothing a path could climb out with.
bool IsPlainName(std::string_view name) {
  // The leading dot rules out "..", and a slash is not in the allowed set. Paths are not
  // percent-decoded, so "%2e%2e" fails on the percent sign.
  return !name.empty() && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
         });
}

// The file a path names: "" for the page itself, none for a path outside the page.
std::optional<std::string> FileOf(std::string_view path) {
  if (path == "/" || path == "/play" || path == "/play/") return std::string(WebRoot::kPage);
  std::string_view name = path.substr(1);
  // "/play/app.js" and "/app.js" both give "app.js", so the page's relative links work from either
  // address.
  if (name.starts_with("play/")) name.remove_prefix(5);
  if (!IsPlainName(name)) return std::nullopt;
  return std::string(name);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether Accept-Encoding names `coding` without refusing it ("gzip;q=0").
bool Accepts(const HttpRequest& request, std::string_view coding) {
  // The views below point into this string, so it must be a named local that outlives the loop.
  const std::string header = request.Header("accept-encoding").value_or("");
  std::string_view rest = header;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const auto semi = item.find(';');
    // For "gzip, br;q=0" and "br", the first item does not match, the second does, and its weight
    // of 0 means refused.
    if (Trim(item.substr(0, semi)) != coding) continue;
    if (semi == std::string_view::npos) return true;
    const std::string_view parameter = Trim(item.substr(semi + 1));
    if (!parameter.starts_with("q=")) return true;
    // strtod needs a terminated string, hence the copy. A weight that is no number reads as 0 and
    // so refuses the coding.
    return std::strtod(std::string(parameter.substr(2)).c_str(), nullptr) > 0.0;
  }
  return false;
}

std::optional<std::string> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // The check is on the input stream: for an empty file the output stream reports a failure, yet
  // the empty text is a valid result.
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace

std::string_view WebRoot::ContentType(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
  }};
  for (const auto& [suffix, type] : kTypes)
    if (name.ends_with(suffix)) return type;
  return "application/octet-stream";
}

std::optional<HttpResponse> WebRoot::Serve(const HttpRequest& request) const {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  const std::string_view target = request.target;
  const std::string_view path = target.substr(0, target.find('?'));
  const std::optional<std::string> name = FileOf(path);
  // The copies are not served under their own names, where they would go out without a
  // Content-Encoding.
  if (!name || name->ends_with(".gz") || name->ends_with(".br")) return std::nullopt;
  const std::filesystem::path file = folder_ / *name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;

  // The smallest copy the browser takes.
  std::filesystem::path chosen = file;
  std::string coding;
  // br is tried first, and the first copy both accepted and present wins; neither sizes nor
  // weights are compared.
  for (const char* candidate : {"br", "gzip"}) {
    const std::filesystem::path copy = file.string() + (std::string_view(candidate) == "br" ? ".br" : ".gz");
    if (Accepts(request, candidate) && std::filesystem::is_regular_file(copy, error)) {
      chosen = copy;
      coding = candidate;
      break;
    }
  }
  const auto size = std::filesystem::file_size(chosen, error);
  const auto written = std::filesystem::last_write_time(chosen, error).time_since_epoch().count();
  // A br copy of 1200 bytes written at tick 5 gives "1200-5-br". The coding is part of it so that
  // a plain and a compressed answer never share a tag.
  const std::string etag = "\"" + std::to_string(size) + "-" + std::to_string(written) + (coding.empty() ? "" : "-" + coding) + "\"";

  HttpResponse response;
  // Taken from the plain name, since the suffix of the compressed copy would give the fallback
  // type.
  response.contentType = std::string(ContentType(*name));
  response.headers = {{"Cache-Control", "no-cache"}, {"ETag", etag}, {"Vary", "Accept-Encoding"}};
  // Answered before the file is read, which is what a match saves. A missing header never equals
  // the tag.
  if (request.Header("if-none-match") == etag) {
    response.status = 304;
    return response;
  }
  std::optional<std::string> body = ReadAll(chosen);
  if (!body) return std::nullopt;
  if (!coding.empty()) response.headers.emplace_back("Content-Encoding", coding);
  if (request.method == "GET") response.body = std::move(*body);
  return response;
}

}  // namespace SnapOpen::server
