// A scripted replay of a player's actions, one step a line at seconds of running time
// from start (real time, so a script goes on while the pause menu holds the game still):
//   2.5 tap X Y        press and release at canvas units (1080 × 1920)
//   4.0 click NAME     press and release on the active node of that name
//   6.0 key Space      a key press (Space, Enter, Escape)
//   6.5 type TEXT      text typed into the focused field: the rest of the line as it stands
//   7.0 screenshot P   save the frame as PNG at P
//   8.0 wait NAME      hold the script until the node of that name is active and drawn
//                      (an answer from the backend, say); later times count from then
//   8.0 wait 2 NAME    the same until two (or N) nodes of that name are drawn at once
//   9.0 quit           stop the game
// Blank lines and lines starting with '#' are ignored.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace SnapOpen {

struct ReplayStep {
  enum class Kind { Tap, Click, Key, Type, Screenshot, Wait, Quit };
  double time = 0.0;
  Kind kind = Kind::Tap;
  float x = 0.f, y = 0.f;
  std::string argument;  // node name, key name, typed text or file path
  int count = 1;         // a wait's number of nodes
  int line = 0;
};

class ReplayScript {
 public:
  // Throws std::runtime_error naming the line for anything it cannot read.
  static ReplayScript Parse(std::istream& in);
  static ReplayScript Load(const std::string& path);

  const std::vector<ReplayStep>& steps() const { return steps_; }
  // The steps due by `time`, each handed out once, in order; a wait step ends its batch.
  std::vector<ReplayStep> TakeDue(double time);
  bool finished() const { return next_ >= steps_.size(); }

 private:
  std::vector<ReplayStep> steps_;
  std::size_t next_ = 0;
};

}  // namespace SnapOpen
