/*
 * Maps a level to its step within a cycle of five and shows it as a tweened fill and a text.
 */
#include "lock/ProgressBar.h"

#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

void ProgressBar::UpdateProgressBar(int currentLevel) {
  // The second modulo lifts negative levels into 0 to 4: -1 gives -1, then 4. Level 10 gives 0, an
  // empty bar.
  const int r = ((currentLevel % 5) + 5) % 5;
  if (progressBar) {
    engine::Image* bar = progressBar;
    engine::Tweens::To<float>([bar] { return bar->fillAmount; }, [bar](float v) { bar->fillAmount = v; },
                              static_cast<float>(r) / 5.f, 0.3f)
        .SetEase(engine::Ease::OutBack)
        .SetTarget(*bar);
  }
  if (progressText) progressText->text = std::to_string(r) + "/5";
}

}  // namespace SnapOpen
