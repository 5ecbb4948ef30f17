// The browser build served by the real server in-process: types, compressed copies,
// revalidation, paths that may not climb out, and other origins' preflights.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "api/JsonLog.h"
#include "app/ServerApp.h"
#include "server/support/TestDatabase.h"
#include "server/support/TestHttpClient.h"

namespace SnapOpen::server {
namespace {

namespace fs = std::filesystem;

// Starts a whole server for each test over a small web folder. The database is declared before the
// app, so it is destroyed after it.
class WebPageTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side apart. Tests within one process
  // reuse the path, so TearDown has to empty it.
  fs::path root = fs::temp_directory_path() / ("snapopen-webroot-" + std::to_string(::getpid()));
  TestDatabase database{"sqlite"};
  ServerApp app;
  std::uint16_t port = 0;

  void SetUp() override {
    // Each body names its own copy, so a response shows which file was sent. The wasm file has a
    // gzip copy, the script has both brotli and gzip, and the page and the data file have none.
    fs::create_directories(root);
    Write("snapopen.html", "<html>page</html>");
    Write("snapopen.wasm", "plain wasm");
    Write("snapopen.wasm.gz", "gzip wasm");
    Write("snapopen.js", "plain js");
    Write("snapopen.js.br", "brotli js");
    Write("snapopen.js.gz", "gzip js");
    Write("snapopen.data", "data");
    JsonLog::Setup("off");
    ServerConfig config;
    // Port 0 lets the system pick a free port, and Start returns the one it got.
    config.listen = "127.0.0.1:0";
    config.db = database.Url();
    config.assetsDir = SNAPOPEN_SERVER_ASSETS;
    config.shutdownGraceSeconds = 1;
    config.webRoot = root.string();
    // The trailing slash is deliberate: browsers send an origin without it, and the preflight test
    // expects the two to match.
    config.corsOrigins = {"https://games.example.org/"};
    port = app.Start(config);
  }
  void TearDown() override {
    app.Stop();
    fs::remove_all(root);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next step.
  void Write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
  TestResponse Get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return TestHttpClient("127.0.0.1", port).Send("GET", target, "", headers);
  }
};

TEST_F(WebPageTest, ThePageAndItsFilesComeWithTheirTypesAndTheSmallestCopyTheBrowserTakes) {
  // An empty encoding means the plain file is expected. The rows cover a missing compressed copy,
  // brotli chosen over gzip, brotli ruled out by q=0, a query string that does not affect the
  // lookup, and the /play/ prefix leading to the same files.
  const struct {
    std::string target, acceptEncoding, body, type, encoding;
  } cases[] = {
      {"/", "", "<html>page</html>", "text/html; charset=utf-8", ""},
      {"/play/", "gzip", "<html>page</html>", "text/html; charset=utf-8", ""},
      {"/snapopen.wasm", "", "plain wasm", "application/wasm", ""},
      {"/play/snapopen.wasm", "gzip, deflate, br", "gzip wasm", "application/wasm", "gzip"},
      {"/snapopen.js", "gzip, br", "brotli js", "text/javascript; charset=utf-8", "br"},
      {"/snapopen.js", "br;q=0, gzip", "gzip js", "text/javascript; charset=utf-8", "gzip"},
      {"/snapopen.js?v=2", "identity", "plain js", "text/javascript; charset=utf-8", ""},
      {"/snapopen.data", "gzip", "data", "application/octet-stream", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " / " + c.acceptEncoding);
    auto response = Get(c.target, {{"Accept-Encoding", c.acceptEncoding}});
    ASSERT_EQ(response.status, 200) << response.body;
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.Header("content-type"), c.type);
    EXPECT_EQ(response.Header("content-encoding"), c.encoding);
    EXPECT_EQ(response.Header("cache-control"), "no-cache");
    // Expected on plain answers too: without it a cache could hand one browser's copy to another
    // that cannot decode it.
    EXPECT_EQ(response.Header("vary"), "Accept-Encoding");
  }
}

TEST_F(WebPageTest, AnUnchangedFileIsRevalidatedWithoutItsBody) {
  auto first = Get("/snapopen.wasm", {{"Accept-Encoding", "gzip"}});
  const std::string etag = first.Header("etag");
  // With an empty tag the requests below would prove nothing, so the test stops here.
  ASSERT_FALSE(etag.empty());
  auto again = Get("/snapopen.wasm", {{"Accept-Encoding", "gzip"}, {"If-None-Match", etag}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  // The plain copy is another representation: the gzip copy's tag does not match it.
  EXPECT_EQ(Get("/snapopen.wasm", {{"If-None-Match", etag}}).status, 200);
}

TEST_F(WebPageTest, PathsOutsideTheFolderOrToHiddenOrMissingFilesAreNotServed) {
  Write(".secret", "hidden");
  fs::create_directories(root / "sub");
  Write("sub/inner.js", "inner");
  // Some of these files do exist: the compressed copy is not served under its own name, nor is a
  // file in a subfolder. The last path would resolve to the page inside the folder and is refused
  // all the same.
  for (const char* target : {"/../snapopen.html", "/%2e%2e/etc/passwd", "/.secret", "/sub/inner.js", "/nothing.js",
                             "/snapopen.wasm.gz", "/play/../snapopen.html"}) {
    auto response = Get(target);
    EXPECT_EQ(response.status, 404) << target << ": " << response.body;
    // "hidden" is the content of .secret, so this catches an answer that has the right status but
    // still leaks the file.
    EXPECT_EQ(response.body.find("hidden"), std::string::npos);
  }
  // The API still answers beside the page.
  EXPECT_EQ(Get("/healthz").status, 200);
}

TEST_F(WebPageTest, OnlyListedOriginsArePreflightedAndGrantedAccess) {
  TestHttpClient client("127.0.0.1", port);
  const std::vector<std::pair<std::string, std::string>> asked = {
      {"Origin", "https://games.example.org"}, {"Access-Control-Request-Method", "POST"},
      {"Access-Control-Request-Headers", "content-type, authorization"}};
  // A preflight carries no ticket, so it has to be answered without a login. The origin comes back
  // without the slash that the configuration has.
  auto allowed = client.Send("OPTIONS", "/api/v1/login/device", "", asked);
  EXPECT_EQ(allowed.status, 204);
  EXPECT_EQ(allowed.Header("access-control-allow-origin"), "https://games.example.org");
  EXPECT_NE(allowed.Header("access-control-allow-headers").find("Authorization"), std::string::npos);
  EXPECT_NE(allowed.Header("access-control-allow-methods").find("POST"), std::string::npos);

  auto other = client.Send("OPTIONS", "/api/v1/login/device", "",
                           {{"Origin", "https://evil.example.com"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(other.status, 403);
  EXPECT_EQ(other.Header("access-control-allow-origin"), "");

  const std::string login = R"({"deviceId": "web-1", "createAccount": true})";
  auto granted = client.Send("POST", "/api/v1/login/device", login, {{"Origin", "https://games.example.org"}});
  EXPECT_EQ(granted.status, 200);
  EXPECT_EQ(granted.Header("access-control-allow-origin"), "https://games.example.org");
  auto refused = client.Send("POST", "/api/v1/login/device", login, {{"Origin", "https://evil.example.com"}});
  // Just the header is checked, not the status: it is the browser that withholds an answer from
  // the page when this header is missing.
  EXPECT_EQ(refused.Header("access-control-allow-origin"), "");
}

TEST(WebPageConfigTest, AnOriginWithAPathOrAnotherSchemeIsRefusedAtStart) {
  // In turn: no scheme, a scheme other than http or https, an origin with a path, and a wildcard.
  for (const char* origin : {"games.example.org", "ftp://games.example.org", "https://games.example.org/play", "*"}) {
    TestDatabase database("sqlite");
    ServerConfig config;
    config.listen = "127.0.0.1:0";
    config.db = database.Url();
    config.assetsDir = SNAPOPEN_SERVER_ASSETS;
    config.webRoot = "none";
    config.corsOrigins = {origin};
    ServerApp app;
    // Start throws instead of returning a port, so there is no running server to stop.
    EXPECT_THROW(app.Start(config), std::invalid_argument) << origin;
  }
}

}  // namespace
}  // namespace SnapOpen::server
