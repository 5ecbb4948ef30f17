/*
 * Listens to the field's two events: a change rewrites the caption and colour, a met limit shakes
 * the box.
 */
#include "app/CharacterCounter.h"

#include "platform/core/Node.h"
#include "platform/input/InputField.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

std::string CharacterCounter::Caption(std::size_t length, std::size_t limit) {
  return std::to_string(length) + "/" + std::to_string(limit);
}

void CharacterCounter::Awake() {
  if (!field) return;
  field->onValueChanged.AddListener(this, &CharacterCounter::OnChanged);
  field->onLimitReached.AddListener(this, &CharacterCounter::Shake);
  // The events tell only of later changes, so the text already in the field is shown here.
  Show();
}

void CharacterCounter::Show() {
  if (!label || !field) return;
  label->text = Caption(field->length(), field->characterLimit);
  label->color = field->length() >= field->characterLimit ? fullColor : color;
}

void CharacterCounter::Shake() {
  if (!shaken) return;
  // From where it rests, so shakes in quick succession never walk the box away.
  engine::Tweens::Complete(*shaken);
  // A punch swings out and returns to its starting point, which is why the previous one is
  // completed first.
  engine::Tweens::PunchPosition(*shaken, {kShakeDistance, 0.f, 0.f}, kShakeSeconds, 12, .6f).SetUpdate(true);
}

}  // namespace SnapOpen
