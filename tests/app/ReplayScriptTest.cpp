/*
 * Checks how a text script of timed actions is read and handed out. Parse turns each "time action
 * argument" line into a step, sorted by time, and throws a std::runtime_error on a malformed line.
 * TakeDue then returns the steps whose time has come and removes them, so the order of its calls
 * matters in these tests. A wait closes the batch it is in, even when later steps are due.
 */
#include "app/ReplayScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace SnapOpen {
namespace {

ReplayScript ParseText(const std::string& text) {
  std::istringstream in(text);
  return ReplayScript::Parse(in);
}

TEST(ReplayScriptTest, ReadsEveryActionInTimeOrder) {
  auto script = ParseText(
      "# warm-up\n"
      "4.0 click Retry Button\n"
      "2.5 tap 540 960\n"
      "\n"
      "6 key Space\n"
      "6.5 type  <b>Ann</b> Lee \r\n"
      "7.0 screenshot /tmp/a b.png\n"
      "9.0 quit\n");
  const auto& s = script.steps();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].kind, ReplayStep::Kind::Tap);
  EXPECT_FLOAT_EQ(s[0].x, 540);
  EXPECT_EQ(s[1].argument, "Retry Button");
  // Sorting puts the tap at 2.5 ahead of this click at 4.0, but each step keeps its source line,
  // and the comment line counts.
  EXPECT_EQ(s[1].line, 2);
  EXPECT_EQ(s[2].argument, "Space");
  EXPECT_EQ(s[3].kind, ReplayStep::Kind::Type);
  EXPECT_EQ(s[3].argument, " <b>Ann</b> Lee ");  // verbatim after "type ", but for the line end
  EXPECT_EQ(s[4].argument, "/tmp/a b.png");
  EXPECT_EQ(s[5].kind, ReplayStep::Kind::Quit);

  EXPECT_TRUE(script.TakeDue(2.4).empty());
  // A step is due at exactly its time: 2.5 and 4.0 come out here, nothing on the repeat, and the
  // last four at 100.
  EXPECT_EQ(script.TakeDue(4.0).size(), 2u);
  EXPECT_TRUE(script.TakeDue(4.0).empty());
  EXPECT_EQ(script.TakeDue(100).size(), 4u);
  EXPECT_TRUE(script.finished());
}

TEST(ReplayScriptTest, AWaitEndsItsBatch) {
  auto script = ParseText("1 click A\n2 wait Open Button\n2 click Open Button\n3 quit\n");
  // All four steps are due at 10, yet the batch stops after the wait. The two steps at time 2 keep
  // their written order.
  const auto first = script.TakeDue(10);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].kind, ReplayStep::Kind::Wait);
  EXPECT_EQ(first[1].argument, "Open Button");
  EXPECT_EQ(first[1].count, 1);
  EXPECT_EQ(script.TakeDue(10).size(), 2u);
  EXPECT_TRUE(script.finished());
}

TEST(ReplayScriptTest, AWaitMayCountTheNodesItWaitsFor) {
  // A leading number is a count only as a whole word with a name after it, so "3D Button" and a
  // lone "7" are names, with a count of 1.
  const std::pair<const char*, std::pair<int, const char*>> cases[] = {
      {"1 wait 2 Player Placing", {2, "Player Placing"}},
      {"1 wait 10   Row", {10, "Row"}},
      {"1 wait 3D Button", {1, "3D Button"}},
      {"1 wait 7", {1, "7"}},
  };
  for (const auto& [text, expected] : cases) {
    const auto steps = ParseText(text).steps();
    ASSERT_EQ(steps.size(), 1u) << text;
    EXPECT_EQ(steps[0].count, expected.first) << text;
    EXPECT_EQ(steps[0].argument, expected.second) << text;
  }
}

TEST(ReplayScriptTest, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"soon tap 1 2", "line 1: expected a time"},
      {"1.0\n", "line 1: missing the action"},
      {"\n1 tap 5", "line 2: tap needs X and Y"},
      {"1 tap 5 6 7", "unexpected text"},
      {"1 key Tab", "unknown key"},
      {"1 click", "click needs an argument"},
      {"1 type", "type needs the text"},
      {"1 wait", "wait needs an argument"},
      {"1 wait 0 Row", "a count of 1 or more"},
      {"1 type ", "type needs the text"},
      {"1 jump", "unknown action"},
      {"-1 quit", "expected a time"},
      {"nan quit", "expected a time"},
  };
  for (const auto& c : cases) {
    try {
      ParseText(c.text);
      // Reached only when Parse did not throw.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace SnapOpen
