#include "lock/InGameUI.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "app/MasterManager.h"
#include "app/WarpTextParent.h"
#include "hats/HatDatabase.h"
#include "lock/BuyHatPrompt.h"
#include "lock/GameManager.h"
#include "lock/GradientBackground.h"
#include "lock/InGameServices.h"
#include "player/PlayerManager.h"
#include "lock/Lock.h"
#include "lock/ProgressBar.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "rewards/NineLockRewardManager.h"
#include "services/AnalyticsManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {
constexpr const char* kContinuePlacement = "Continue";
constexpr const char* kDoublePlacement = "Double_Single";
}  // namespace

int InGameUI::BandOf(int level, int bands) { return std::clamp(level / 10, 0, std::max(bands - 1, 0)); }

void InGameUI::Awake() {
  isAnimatingGameOver = false;
  if (continuePanel) continuePanel->localScale = {1.f, 0.f, 0.f};
  if (doubleButton)
    doubleButton->onClick.AddListener([this] { InGameServices::ShowVideo(kDoublePlacement, [this] { DoubleGems(); }); });
  if (payoutCloseButton) payoutCloseButton->onClick.AddListener([this] { ShowPayout(false); });
  if (retryButton)
    retryButton->onClick.AddListener([] {
      if (GameManager::instance) GameManager::instance->TryRestart();
    });
  if (menuButton) menuButton->onClick.AddListener([] { InGameServices::BackToMenu(); });
  if (continueButton) continueButton->onClick.AddListener([this] { OnContinuePressed(); });
  if (buyNewHatButton) buyNewHatButton->onClick.AddListener([this] { BuyNewHat(); });
}

void InGameUI::OnContinuePressed() {
  if (MasterManager::inInventory || MasterManager::isBuyingNewHat || !InGameServices::Connected()) return;
  ShowContinue(false);
  const bool shown = InGameServices::ShowVideo(kContinuePlacement, [this] {
    ShowLose(false);
    if (GameManager::instance && GameManager::instance->playerLock) GameManager::instance->playerLock->ContinueGame();
  }, [this] {
    // Closed without the reward: the choices come back, so the player is never stuck.
    if (GameManager::instance && !GameManager::instance->playerLock->canContinue) ShowContinue(true);
  });
  if (!shown) ShowContinue(true);
}

void InGameUI::Initialize(GameMode gameMode, bool isMultiplayer) {
  if (starProgress) starProgress->node().SetActive(!isMultiplayer && gameMode != GameMode::Endless);
  if (textRotator) textRotator->SetActive(false);
  if (multiplayerCanvas) multiplayerCanvas->SetEnabled(isMultiplayer);
  if (modeLevelText) modeLevelText->node().SetActive(!isMultiplayer);
  if (isMultiplayer && hatInventoryButton) hatInventoryButton->SetActive(false);
}

void InGameUI::TransitionBackground(int num) {
  if (levelGradients.empty()) return;
  const int band = BandOf(num, static_cast<int>(levelGradients.size()));
  const bool match = GameManager::instance && GameManager::instance->isMultiplayer;
  if (GradientBackground* background = GradientBackground::instance) {
    background->ChangeParticle(match ? 11 : band);
    background->ChangeColor(match ? multiplayerGradient : levelGradients[band], false);
  }
  if (GameManager::instance && GameManager::instance->playerLock && !lockPalettes.empty()) {
    const std::size_t palette = match ? 0 : std::min<std::size_t>(band, lockPalettes.size() - 1);
    GameManager::instance->playerLock->ChangeColor(lockPalettes[palette]);
  }
  currentGradient = levelGradients[band];
}

void InGameUI::UpdateLevelText(GameMode gameMode, int levelNum) {
  if (!modeLevelText) return;
  modeLevelText->text = std::string(GameModeName(gameMode)) + " mode\n<size=150%>level " + std::to_string(levelNum);
}

void InGameUI::Update(float) {
  if (!isAnimatingGameOver || !textRotator) return;
  if (auto* warp = textRotator->GetComponentInChildren<WarpTextParent>()) warp->UpdateText("GAME OVER");
}

void InGameUI::ShowLose(bool show) {
  isAnimatingGameOver = true;
  // As with the choices, a fresh show or hide cuts the last one short, or a slow fade
  // out of the veil would outlast the quick fade in after it.
  if (textRotator) {
    Tweens::Kill(*textRotator);
    if (show) textRotator->SetActive(true);
    for (std::size_t i = 0; i < textRotator->childCount(); ++i)
      if (auto* letter = textRotator->GetChild(i).GetComponent<engine::Text>()) {
        Tweens::Kill(*letter);
        Tweens::Fade(*letter, show ? 1.f : 0.f, 0.1f).SetDelay(show ? 0.1f : 0.f);
      }
    Tweens::Scale(*textRotator, show ? 1.f : 0.f, 0.3f).OnComplete([this] { isAnimatingGameOver = false; });
  } else {
    isAnimatingGameOver = false;
  }
  if (loseScreen) {
    Tweens::Kill(*loseScreen);
    Tweens::Fade(*loseScreen, show ? 0.75f : 0.f, show ? 0.1f : 0.3f);
  }
}

void InGameUI::ShowContinue(bool show) {
  if (GameManager::instance) GameManager::instance->showingContinue = show;
  if (!continuePanel || !retryButton || !menuButton) return;
  engine::Node& retry = retryButton->node();
  engine::Node& menu = menuButton->node();
  engine::Node* offer = continueButton ? &continueButton->node() : nullptr;
  // Each show or hide cuts the last one short: a collapse still under way would
  // otherwise finish over the fresh choices and leave nothing to press.
  for (engine::Node* n : {continuePanel, offer, continueBasePanel, &retry, &menu})
    if (n) Tweens::Kill(*n);
  if (!show) {
    Tweens::Scale(retry, 0.f, 0.3f).SetEase(Ease::InBack);
    Tweens::Scale(menu, 0.f, 0.3f).SetEase(Ease::InBack);
    Tweens::ScaleY(*continuePanel, 0.f, 0.1f).SetDelay(0.3f);
    return;
  }
  continuePanel->localScale = {1.f, 0.f, 0.f};
  for (engine::Node* n : {offer, continueBasePanel, &retry, &menu})
    if (n) n->localScale = glm::vec3(0.f);
  continuePanel->localScale.y = 1.f;

  auto seq = Tweens::Sequence();
  const bool offered = GameManager::instance && GameManager::instance->currentLevel > 4 &&
                       InGameServices::Connected() && InGameServices::VideoReady(kContinuePlacement);
  if (offered && offer) {
    seq.Append(Tweens::Scale(*offer, 1.f, 0.3f).SetEase(Ease::OutBack));
    if (continueBasePanel) seq.Join(Tweens::Scale(*continueBasePanel, 1.f, 0.3f).SetEase(Ease::OutBack));
    seq.AppendInterval(1.f);
  }
  seq.Append(Tweens::Scale(retry, 1.f, 0.3f).SetEase(Ease::OutBack));
  seq.Join(Tweens::Scale(menu, 1.f, 0.3f).SetEase(Ease::OutBack));
  seq.SetTarget(*continuePanel);
}

void InGameUI::InitPayout() {
  Invoke("ShowRewardPanel", 1.5f, [this] { ShowRewardPanel(); });
}

void InGameUI::ShowRewardPanel() {
  if (nineLockRewardManager) nineLockRewardManager->InitRewardPanelForUse();
}

engine::Tween InGameUI::CountPayout(float from, float to) {
  return Tweens::Float(from, to, 1.f, [this](float v) { AnimatePayout(v); }).SetEase(Ease::Linear).SetTarget(*this);
}

void InGameUI::ShowPayout(bool show) {
  if (payoutCloseButton) payoutCloseButton->interactable = show;
  if (doubleButton) doubleButton->interactable = show;
  if (!payoutCanvas || !payoutGroup) return;
  engine::Node& panel = payoutGroup->node();
  if (show) {
    if (payoutCloseButton) payoutCloseButton->node().localScale = glm::vec3(0.f);
    if (doubleButton) doubleButton->node().localScale = glm::vec3(0.f);
    payoutGroup->alpha = 0.f;
    panel.rect.anchoredPosition = {0.f, -100.f};
    payoutCanvas->SetEnabled(true);
    const int amount = payout.gemPayout;
    auto seq = Tweens::Sequence();
    seq.AppendInterval(1.f);
    seq.AppendCallback([] {
      if (SoundManager::instance) SoundManager::instance->PlaySound("multiplayerPayout", 0, 1.f, false, 1.f);
    });
    seq.Append(Tweens::Fade(*payoutGroup, 1.f, 0.3f));
    seq.Join(Tweens::AnchorPosY(panel, 0.f, 0.4f));
    seq.AppendCallback([this] {
      if (payoutExplosion) payoutExplosion->Play();
    });
    seq.Append(CountPayout(0.f, static_cast<float>(amount)));
    seq.AppendCallback([amount] { InGameServices::AddStars(amount); });
    if (doubleButton && !InGameServices::Capped(kDoublePlacement)) {
      seq.Append(Tweens::Scale(doubleButton->node(), 1.f, 0.3f));
      seq.AppendInterval(2.f);
      if (payoutCloseButton) seq.Join(Tweens::Scale(payoutCloseButton->node(), 1.f, 0.3f));
    } else if (payoutCloseButton) {
      seq.Append(Tweens::Scale(payoutCloseButton->node(), 1.f, 0.3f));
    }
    seq.SetTarget(*this);
    return;
  }
  auto seq = Tweens::Sequence();
  if (payoutCloseButton) seq.Append(Tweens::Scale(payoutCloseButton->node(), 0.f, 0.3f));
  if (doubleButton) seq.Join(Tweens::Scale(doubleButton->node(), 0.f, 0.3f));
  seq.Append(Tweens::Fade(*payoutGroup, 0.f, 0.3f));
  seq.Join(Tweens::AnchorPosY(panel, -100.f, 0.4f));
  seq.OnComplete([this] { payoutCanvas->SetEnabled(false); });
  seq.SetTarget(*this);
}

void InGameUI::DoubleGems() {
  const int amount = payout.gemPayout;
  CountPayout(static_cast<float>(amount), static_cast<float>(2 * amount)).OnComplete([amount] {
    InGameServices::AddStars(amount);
  });
}

void InGameUI::AnimatePayout(float amount) {
  if (payoutText) payoutText->text = std::to_string(static_cast<long>(std::lround(amount)));
}

bool InGameUI::CanBuyHat() const { return InGameServices::Connected() && PlayerManager::CanAffordRandomHat(); }

void InGameUI::BuyNewHat() {
  if (MasterManager::isBuyingNewHat || !CanBuyHat()) return;
  PurchaseHat(true);
}

void InGameUI::WinNewHat() {
  if (MasterManager::isBuyingNewHat || !InGameServices::Connected()) return;
  PurchaseHat(false);
}

void InGameUI::PurchaseHat(bool charged) {
  MasterManager::isBuyingNewHat = true;
  const int price = InGameServices::HatPrice();
  InGameServices::BuyRandomHat(
      charged,
      [this, charged, price](const std::string& hatId) {
        AnalyticsManager::UnlockHat();
        if (charged) InGameServices::AddStars(-price);
        HatItem* hat = hatDatabase ? &hatDatabase->GetHatItem(hatId) : nullptr;
        InGameServices::RevealHat(hat);
        // The prompt stays while another hat could be bought.
        BuyHatPrompt* prompt = GameManager::instance ? GameManager::instance->buyHatPopUp : nullptr;
        if (prompt && !CanBuyHat()) prompt->SlideAway();
      },
      // A failed purchase must not leave the game blocked behind the flag.
      [] { MasterManager::isBuyingNewHat = false; });
}

}  // namespace SnapOpen
