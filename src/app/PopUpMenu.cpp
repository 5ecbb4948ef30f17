/*
 * Gives popups their shared opening and closing. Open takes the modal hold, enables the canvas and
 * starts the pop-in; Close gives the hold back at once, starts the shrink and leaves the canvas to
 * a delayed DisableGroup. The fade of group runs only when panel is set too.
 */
#include "app/PopUpMenu.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

namespace {
constexpr float kPanelInSeconds = .35f;
constexpr float kPanelOutSeconds = .2f;
constexpr float kGroupFadeSeconds = .2f;
constexpr float kPanelSmall = .85f;
}  // namespace

void PopUpMenu::Awake() {
  // Through the virtual call, so a subclass's Open or Close is what its buttons run.
  if (openButton) openButton->onClick.AddListener(this, &PopUpMenu::Open);
  if (closeButton) closeButton->onClick.AddListener(this, &PopUpMenu::Close);
  Init();
}

void PopUpMenu::Open() {
  engine::Engine::current().modalPanels().Hold(*this);
  if (canvas) canvas->SetEnabled(true);
  if (panel) {
    panelMove_.Kill();
    // Each opening starts from the small size, even if a closing shrink was cut short.
    panel->localScale = glm::vec3(kPanelSmall);
    panelMove_ = engine::Tweens::Scale(*panel, 1.f, kPanelInSeconds).SetEase(engine::Ease::OutBack);
    if (group) {
      engine::Tweens::Kill(*group);
      group->alpha = 0.f;
      engine::Tweens::Fade(*group, 1.f, kGroupFadeSeconds);
    }
  }
}

void PopUpMenu::Close() {
  // The game goes on as the popup leaves, not 0.3 s later.
  engine::Engine::current().modalPanels().Release(*this);
  // The 0.3 s delay outlasts the 0.2 s shrink and fade, so both finish before the canvas goes.
  Invoke("DisableGroup", kCloseDelay, [this] { DisableGroup(); });
  if (panel) {
    panelMove_.Kill();
    panelMove_ = engine::Tweens::Scale(*panel, kPanelSmall, kPanelOutSeconds).SetEase(engine::Ease::InBack);
    if (group) {
      engine::Tweens::Kill(*group);
      engine::Tweens::Fade(*group, 0.f, kGroupFadeSeconds);
    }
  }
}

void PopUpMenu::DisableGroup() {
  engine::Engine::current().modalPanels().Release(*this);
  if (canvas) canvas->SetEnabled(false);
}

// Still true during the closing delay, because it reads the canvas and not the last call.
bool PopUpMenu::isOpen() const { return canvas && canvas->enabled(); }

}  // namespace SnapOpen
