/*
 * Builds a timeline through a chainable handle: calls on an empty handle do nothing, the others
 * pass straight to the shared SequenceCore. Its true or false answer is dropped, so a refused
 * tween leaves the chain running.
 */
#include "platform/tween/Sequence.h"

namespace SnapOpen::engine {

Sequence& Sequence::Append(const Tween& tween) {
  if (core_) timeline()->Append(tween.core());
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (core_) timeline()->Join(tween.core());
  return *this;
}

// A negative time is raised to 0 by the core, which also refuses a null tween.
Sequence& Sequence::Insert(float time, const Tween& tween) {
  if (core_) timeline()->Insert(time, tween.core());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (core_) timeline()->AppendInterval(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (core_) timeline()->PrependInterval(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (core_) timeline()->AppendCallback(std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
  if (core_) timeline()->InsertCallback(time, std::move(fn));
  return *this;
}

}  // namespace SnapOpen::engine
