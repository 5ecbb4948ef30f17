// The clip a local rewarded video plays: a short tour of the game's modes drawn in code.
// A padlock's needle sweeps and reverses on each goal it meets, the goal pops in a
// burst of stars and the face counts down until the shackle springs open; then the
// next mode's lock pops in. Under the title "SnapOpen 2", a row of mode chips marks
// the mode being shown and a caption says what it is about.
//
// Every pose is a function of the clip time alone, so the clip plays the same at any
// frame rate and loops for as long as the video runs.
#pragma once

#include <array>
#include <vector>

namespace SnapOpen::engine {

class Image;
class Node;
class ShapeRenderer;
class Text;

class PromoClip {
 public:
  static constexpr float kLevelSeconds = 4.2f;  // one mode's lock, from pop-in to opening
  static constexpr int kModes = 4;

  // Builds the clip's nodes under `parent`, a node filling the canvas.
  explicit PromoClip(Node& parent);

  // Shows the clip `t` seconds in.
  void Pose(float t);

 private:
  struct Burst {
    Node* node;
    ShapeRenderer* star;
  };

  Node* title_;
  Node* lock_;
  Node* shackle_;
  Node* body_;
  ShapeRenderer* slab_;
  Node* needle_;
  Node* goal_;
  ShapeRenderer* goalDot_;
  Text* counter_;
  Text* caption_;
  std::array<Image*, kModes> chips_;
  std::array<Text*, kModes> chipLabels_;
  std::vector<Burst> stars_;

  void PoseLock(int mode, float levelTime);
  void PoseStars(float levelTime);
};

}  // namespace SnapOpen::engine
