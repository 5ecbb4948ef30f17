// Input that once got past the checks: bodies nested without bound and display names
// that show nothing or pile marks on one letter.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/JsonInput.h"
#include "server/support/ApiHarness.h"

namespace SnapOpen::server {
namespace {

using nlohmann::json;

// Sends oversized nesting and unreadable names through ApiHarness, and checks the message as well
// as the status, so that a 400 given for another reason does not pass. Nested wraps a core in
// depth copies of an opening and a closing string: depth 2 with square brackets around 5 gives
// [[5]]. The name test first obtains the error for a control character, then expects the same text
// for each refused name.
std::string Nested(std::size_t depth, const std::string& open, const std::string& close, const std::string& core) {
  std::string out;
  out.reserve(depth * (open.size() + close.size()) + core.size());
  for (std::size_t i = 0; i < depth; ++i) out += open;
  out += core;
  for (std::size_t i = 0; i < depth; ++i) out += close;
  return out;
}

TEST(InputLimitsTest, DeeplyNestedBodiesAreRefusedBeforeAnyStepRecursesIntoThem) {
  ApiHarness api(ApiSettings{});
  const auto [playerId, ticket] = api.Login("d");
  // No body limit applies here: the nesting check alone must hold.
  struct Case {
    const char* what;
    std::string target, body, key;
  };
  // In the last case the body object, the events array and the event object are three levels, so
  // kMaxDepth - 2 more make kMaxDepth + 1.
  const Case cases[] = {
      {"arrays in a keyed purchase", "/api/v1/purchase",
       R"({"itemId":"RandomHat","currency":"SR","price":)" + Nested(75000, "[", "]", "500") + "}", "buy-1"},
      {"objects in event params", "/api/v1/events",
       R"({"events":[{"name":"e","params":)" + Nested(100000, R"({"a":)", "}", "1") + "}]}", ""},
      {"a million arrays in a server function", "/api/v1/functions/GrantHats",
       R"({"itemIds":)" + Nested(1000000, "[", "]", "") + "}", "grant-1"},
      {"one level past the limit", "/api/v1/events",
       R"({"events":[{"name":"e","params":)" + Nested(JsonInput::kMaxDepth - 2, R"({"a":)", "}", "1") + "}]}", ""},
  };
  for (const auto& c : cases) {
    auto r = api.Call("POST", c.target, c.body, ticket, c.key);
    EXPECT_EQ(r.status, 400) << c.what;
    EXPECT_NE(r.body.find("deeper than 64"), std::string::npos) << c.what << ": " << r.body.substr(0, 200);
  }
  // Brackets inside strings are text, and nesting up to the limit parses: what refuses it
  // then is the route's own rule that event params are flat.
  const std::string atLimit =
      R"({"events":[{"name":"e","params":)" + Nested(JsonInput::kMaxDepth - 3, R"({"a":)", "}", R"("[[[[{{{{")") + "}]}";
  // Here 3 + (kMaxDepth - 3) levels meet the limit exactly. The innermost string holds eight
  // opening brackets, which would exceed it if they were counted.
  const auto parsed = api.Call("POST", "/api/v1/events", atLimit, ticket);
  EXPECT_EQ(parsed.status, 400);
  EXPECT_NE(parsed.body.find("nested object or array"), std::string::npos) << parsed.body.substr(0, 200);
}

TEST(InputLimitsTest, NamesThatShowNothingOrStackMarksGetTheControlCharacterError) {
  ApiHarness api(ApiSettings{});
  const auto [playerId, ticket] = api.Login("d");
  // The init-capture copies the ticket, because a structured binding cannot be captured by a plain
  // & in C++17.
  auto setName = [&, ticket = ticket](const std::string& name) {
    return api.Call("PUT", "/api/v1/profile/display-name", json{{"displayName", name}}.dump(), ticket);
  };
  // The literal is split after \x01 because B is a hex digit and would be read as part of the
  // escape.
  const std::string controlError = json::parse(setName("A\x01" "B").body)["error"]["message"];
  EXPECT_NE(controlError.find("control"), std::string::npos);

  const std::string acute = "\xcc\x81";  // U+0301
  std::string zalgo = "a";
  for (int i = 0; i < 23; ++i) zalgo += acute;
  // The grapheme joiner case has three marks, U+034F and two more, so a count of marks that starts
  // afresh at the joiner would see only short runs.
  const struct {
    const char* what;
    std::string name;
  } refused[] = {
      {"only zero-width spaces", "\xe2\x80\x8b\xe2\x80\x8b\xe2\x80\x8b"},
      {"a zero-width joiner and a Hangul filler", "\xe2\x80\x8d\xe3\x85\xa4"},
      {"only combining marks", acute + acute},
      {"one letter and 23 accents", zalgo},
      {"marks stacked across a grapheme joiner", "a" + acute + acute + acute + "\xcd\x8f" + acute + acute},
      {"a tag character", "AB\xf3\xa0\x80\x81"},
      {"a byte-order mark", "\xef\xbb\xbf" "AB"},
      {"a noncharacter", "AB\xef\xb7\x90"},
      {"a plane-end noncharacter", "AB\xf0\x9f\xbf\xbf"},
  };
  for (const auto& c : refused) {
    auto r = setName(c.name);
    EXPECT_EQ(r.status, 400) << c.what;
    EXPECT_EQ(json::parse(r.body)["error"]["message"], controlError) << c.what;
  }
  // These hold marks, a variation selector or a zero-width joiner beside visible characters. A
  // check that banned such code points outright would fail here.
  for (const std::string fine : {"Zoe\xcc\x88", "Vie\xcc\xa3\xcc\x82t", "\xe2\x9d\xa4\xef\xb8\x8f", "\xe5\xb0\x8f\xe6\x98\x8e",
                                 "a b", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9"})
    EXPECT_EQ(setName(fine).status, 200) << fine;
}

}  // namespace
}  // namespace SnapOpen::server
