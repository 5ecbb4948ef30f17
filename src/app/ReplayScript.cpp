/*
 * Turns a text script into a time-ordered list of steps and hands them out as time passes. Parse
 * checks each line completely before storing its step, so a script with a bad line yields an
 * exception and no steps. TakeDue then moves one cursor forward through the sorted list and never
 * back, which is how a step is handed out only once.
 */
#include "app/ReplayScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace SnapOpen {

namespace {
[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("input script line " + std::to_string(line) + ": " + what);
}

std::string RestOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  auto first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // The '\r' is trimmed too, so a script with Windows line ends does not get node names or paths
  // ending in an unseen character.
  auto last = rest.find_last_not_of(" \t\r");
  return rest.substr(first, last - first + 1);
}

// "wait 2 NAME": a leading whole number before a name is the count of nodes to wait for.
void TakeCount(ReplayStep& step) {
  const auto space = step.argument.find(' ');
  if (space == std::string::npos) return;
  const std::string number = step.argument.substr(0, space);
  // "2 Star" gives count 2 and the name "Star", while "2nd Star" stays a name as a whole. The
  // limit of three digits keeps stoi within range; a longer number is taken as part of the name.
  if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 3) return;
  const int count = std::stoi(number);
  if (count < 1) Fail(step.line, "wait needs a count of 1 or more");
  step.count = count;
  step.argument = step.argument.substr(step.argument.find_first_not_of(" \t", space));
}
}  // namespace

ReplayScript ReplayScript::Parse(std::istream& in) {
  ReplayScript script;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::istringstream words(text);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    ReplayStep step;
    step.line = line;
    try {
      std::size_t used = 0;
      step.time = std::stod(first, &used);
      // stod stops at the first character it cannot use, so "2.5x" would pass as 2.5 without the
      // length check. This throw and stod's own end in the same catch, which adds the line number.
      if (used != first.size() || !std::isfinite(step.time) || step.time < 0) throw std::invalid_argument(first);
    } catch (const std::exception&) {
      Fail(line, "expected a time in seconds, found \"" + first + "\"");
    }
    std::string verb;
    if (!(words >> verb)) Fail(line, "missing the action after the time");
    if (verb == "tap") {
      step.kind = ReplayStep::Kind::Tap;
      if (!(words >> step.x >> step.y)) Fail(line, "tap needs X and Y in canvas units");
      if (!RestOfLine(words).empty()) Fail(line, "unexpected text after tap X Y");
    } else if (verb == "click" || verb == "key" || verb == "screenshot" || verb == "wait") {
      step.kind = verb == "click"  ? ReplayStep::Kind::Click
                  : verb == "key"  ? ReplayStep::Kind::Key
                  : verb == "wait" ? ReplayStep::Kind::Wait
                                   : ReplayStep::Kind::Screenshot;
      step.argument = RestOfLine(words);
      if (step.argument.empty()) Fail(line, verb + " needs an argument");
      if (step.kind == ReplayStep::Kind::Wait) TakeCount(step);
      if (step.kind == ReplayStep::Kind::Key && step.argument != "Space" && step.argument != "Enter" &&
          step.argument != "Escape")
        Fail(line, "unknown key \"" + step.argument + "\" (Space, Enter or Escape)");
    } else if (verb == "type") {
      step.kind = ReplayStep::Kind::Type;
      // Takes off just the one space after the verb; further spaces belong to the typed text, so
      // RestOfLine, which trims, is not used here.
      if (words.get() == ' ') std::getline(words, step.argument);
      if (step.argument.ends_with('\r')) step.argument.pop_back();
      if (step.argument.empty()) Fail(line, "type needs the text to type");
    } else if (verb == "quit") {
      step.kind = ReplayStep::Kind::Quit;
    } else {
      Fail(line, "unknown action \"" + verb + "\"");
    }
    script.steps_.push_back(std::move(step));
  }
  // Lines may stand in any order of time; a stable sort keeps steps of equal time in the order
  // they were written.
  std::stable_sort(script.steps_.begin(), script.steps_.end(),
                   [](const ReplayStep& a, const ReplayStep& b) { return a.time < b.time; });
  return script;
}

ReplayScript ReplayScript::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open input script " + path);
  return Parse(in);
}

std::vector<ReplayStep> ReplayScript::TakeDue(double time) {
  std::vector<ReplayStep> due;
  while (next_ < steps_.size() && steps_[next_].time <= time + 1e-9) {
    due.push_back(steps_[next_++]);
    // Steps after a wait stay in the list even when they are due, since the wait may hold them
    // back; a later call picks up right behind it.
    if (due.back().kind == ReplayStep::Kind::Wait) break;
  }
  return due;
}

}  // namespace SnapOpen
