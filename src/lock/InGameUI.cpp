/*
 * Drives the in-game screens: title and background, the lose screen with its timed offer to
 * continue, the level payout and the hat purchase. After a loss the offer counts down in Update
 * until it is taken, declined or runs out, and the last two bring up the retry and menu buttons.
 * The payout is one tween sequence that counts up, pays and then reveals its buttons, with
 * paidOut_ recording what has been paid and so gating the doubling. Hat purchases hold
 * MasterManager::isBuyingNewHat from the request until the reveal ends or the purchase fails.
 */
#include "lock/InGameUI.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "app/HatPriceLabel.h"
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
#include "platform/core/Engine.h"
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
constexpr float kPayoutDimAlpha = 0.7f;
}  // namespace

// Ten levels to a band, with the last band taking everything above: of 5 bands, level 7 gives 0,
// level 23 gives 2 and level 80 gives 4. The inner max keeps the upper bound from falling below 0
// when there are no bands, which std::clamp does not allow.
int InGameUI::BandOf(int level, int bands) { return std::clamp(level / 10, 0, std::max(bands - 1, 0)); }

void InGameUI::Awake() {
  isAnimatingGameOver = false;
  if (continuePanel) continuePanel->localScale = {1.f, 0.f, 0.f};
  if (doubleButton) doubleButton->onClick.AddListener([this] { OnDoublePressed(); });
  if (payoutCloseButton) payoutCloseButton->onClick.AddListener([this] { ShowPayout(false); });
  if (retryButton)
    retryButton->onClick.AddListener([] {
      if (GameManager::instance) GameManager::instance->TryRestart();
    });
  if (menuButton) menuButton->onClick.AddListener([] { InGameServices::BackToMenu(); });
  if (continueButton) continueButton->onClick.AddListener([this] { OnContinuePressed(); });
  if (noThanksButton) noThanksButton->onClick.AddListener([this] { DeclineContinue(); });
  if (buyNewHatButton) buyNewHatButton->onClick.AddListener([this] { BuyNewHat(); });
}

// Hiding the choices first also stops the offer's clock, so it cannot run out and decline during
// the video. A watched video clears the lose screen and resumes the lock; if none can be shown,
// the choices return without the offer.
void InGameUI::OnContinuePressed() {
  if (MasterManager::inInventory || MasterManager::isBuyingNewHat || !InGameServices::Connected()) return;
  ShowContinue(false);
  const bool shown = InGameServices::ShowVideo(kContinuePlacement, [this] {
    ShowLose(false);
    if (GameManager::instance && GameManager::instance->playerLock) GameManager::instance->playerLock->ContinueGame();
  }, [this] {
    // Closed without the reward: the lose screen's choices, so the player is never stuck.
    if (GameManager::instance && !GameManager::instance->playerLock->canContinue) ShowChoices(false);
  });
  if (!shown) ShowChoices(false);
}

void InGameUI::Initialize(GameMode gameMode, bool isMultiplayer) {
  if (starProgress) starProgress->node().SetActive(!isMultiplayer && gameMode != GameMode::Endless);
  if (textRotator) textRotator->SetActive(false);
  if (multiplayerCanvas) multiplayerCanvas->SetEnabled(isMultiplayer);
  if (modeLevelText) modeLevelText->node().SetActive(!isMultiplayer);
  if (isMultiplayer && hatInventoryButton) hatInventoryButton->SetActive(false);
  ShowShare(false);
}

void InGameUI::ShowShare(bool show) {
  for (engine::Button* share : {twitterButton, facebookButton})
    if (share) share->node().SetActive(show);
}

// A match uses a fixed particle system, its own gradient and the first palette, whatever the
// level. currentGradient still takes the band's gradient then, while the title colour is chosen
// against the one really drawn.
void InGameUI::TransitionBackground(int num) {
  if (levelGradients.empty()) return;
  const int band = BandOf(num, static_cast<int>(levelGradients.size()));
  const bool match = GameManager::instance && GameManager::instance->isMultiplayer;
  if (GradientBackground* background = GradientBackground::instance) {
    background->ChangeParticle(match ? 11 : band);
    background->ChangeColor(match ? multiplayerGradient : levelGradients[band], false);
  }
  if (GameManager::instance && GameManager::instance->playerLock && !lockPalettes.empty()) {
    // There may be fewer palettes than gradients: band 6 with 4 palettes uses the last, index 3.
    const std::size_t palette = match ? 0 : std::min<std::size_t>(band, lockPalettes.size() - 1);
    GameManager::instance->playerLock->ChangeColor(lockPalettes[palette]);
  }
  currentGradient = levelGradients[band];
  if (modeLevelText) modeLevelText->color = TitleColorOn(match ? multiplayerGradient : currentGradient);
}

// White is kept while it contrasts enough with the gradient 85% of the way from start to end;
// otherwise a dark colour replaces it.
engine::Color InGameUI::TitleColorOn(const ColorGradient& background) {
  // The title sits high on the screen, where the gradient is nearly its top colour.
  const engine::Color behind = engine::Color::Lerp(background.start, background.end, .85f);
  const engine::Color white{1.f, 1.f, 1.f, 1.f};
  return LockPalette::Contrast(white, behind) >= kMinTitleContrast ? white : engine::Color::FromHex("#2A1F63");
}

std::string InGameUI::LevelText(GameMode gameMode, int count) {
  const char* counted = gameMode == GameMode::Endless ? "SCORE " : "LEVEL ";
  return ModeTitle(gameMode) + "\n<size=150%>" + counted + std::to_string(count);
}

void InGameUI::UpdateLevelText(GameMode gameMode, int levelNum) {
  if (!modeLevelText) return;
  // Endless counts the run, not the best that levelNum holds there.
  const Lock* lock = GameManager::instance ? GameManager::instance->playerLock : nullptr;
  if (gameMode == GameMode::Endless) levelNum = lock ? lock->faceNumber() : 0;
  std::string text = LevelText(gameMode, levelNum);
  // Update gets here every frame in Endless, so the text is assigned only when it differs.
  if (modeLevelText->text != text) modeLevelText->text = std::move(text);
}

void InGameUI::FollowEndlessCount() {
  const GameManager* game = GameManager::instance;
  if (game && game->gameMode == GameMode::Endless && !game->isMultiplayer) UpdateLevelText(GameMode::Endless, 0);
}

// The offer's clock has to come before the early return below, which skips the rest whenever the
// GAME OVER text is not animating. Stopping at exactly 0 makes the decline happen once, since the
// next frame fails the > 0 test.
void InGameUI::Update(float deltaTime) {
  FollowEndlessCount();
  // The offer waits while a panel holds the game (a video, the pause menu).
  if (offerLeft_ > 0.f && !engine::Engine::current().modalPanels().any()) {
    offerLeft_ = std::max(offerLeft_ - deltaTime, 0.f);
    if (offerLeft_ > 0.f)
      ShowOfferClock();
    else
      DeclineContinue();
  }
  if (!isAnimatingGameOver || !textRotator) return;
  if (auto* warp = textRotator->GetComponentInChildren<WarpTextParent>()) warp->UpdateText("GAME OVER");
}

// isAnimatingGameOver stays set until the scaling completes, and Update refreshes the warped text
// for that long. Hiding scales the text to 0 but leaves its node active; Initialize is what
// deactivates it.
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
    // No tween will run to clear the flag, so it is cleared here.
    isAnimatingGameOver = false;
  }
  if (loseScreen) {
    Tweens::Kill(*loseScreen);
    Tweens::Fade(*loseScreen, show ? 0.75f : 0.f, show ? 0.1f : 0.3f);
  }
}

// The video is offered above level 4, with the profile connected and a video ready. Otherwise the
// player goes straight to retry and menu.
void InGameUI::ShowContinue(bool show) {
  if (!show) {
    if (GameManager::instance) GameManager::instance->showingContinue = false;
    offerLeft_ = 0.f;
    if (!continuePanel || !retryButton || !menuButton) return;
    engine::Node& retry = retryButton->node();
    engine::Node& menu = menuButton->node();
    // Each show or hide cuts the last one short: a collapse still under way would
    // otherwise finish over the fresh choices and leave nothing to press.
    for (engine::Node* n : {continuePanel, &retry, &menu}) Tweens::Kill(*n);
    Tweens::Scale(retry, 0.f, 0.3f).SetEase(Ease::InBack);
    Tweens::Scale(menu, 0.f, 0.3f).SetEase(Ease::InBack);
    // Delayed by the 0.3 s the buttons take to shrink, so the panel folds up after they have gone.
    Tweens::ScaleY(*continuePanel, 0.f, 0.1f).SetDelay(0.3f);
    return;
  }
  const bool offered = GameManager::instance && GameManager::instance->currentLevel > 4 &&
                       InGameServices::Connected() && InGameServices::VideoReady(kContinuePlacement);
  ShowChoices(offered);
}

// Starts from a known state whatever was on screen: running tweens killed, the panel open and each
// button at zero scale. With an offer, the continue and decline buttons pop in while retry and
// menu stay hidden until DeclineContinue brings them up; without one, that happens at once.
void InGameUI::ShowChoices(bool offer) {
  if (GameManager::instance) GameManager::instance->showingContinue = true;
  offerLeft_ = 0.f;
  if (!continuePanel || !retryButton || !menuButton) return;
  engine::Node& retry = retryButton->node();
  engine::Node& menu = menuButton->node();
  engine::Node* cont = continueButton ? &continueButton->node() : nullptr;
  engine::Node* decline = noThanksButton ? &noThanksButton->node() : nullptr;
  for (engine::Node* n : {continuePanel, cont, continueBasePanel, decline, &retry, &menu})
    if (n) Tweens::Kill(*n);
  continuePanel->localScale = {1.f, 0.f, 0.f};
  for (engine::Node* n : {cont, continueBasePanel, decline, &retry, &menu})
    if (n) n->localScale = glm::vec3(0.f);
  continuePanel->localScale.y = 1.f;

  if (!offer || !cont) {
    DeclineContinue();
    return;
  }
  if (continueCost) {
    // Rounded to whole seconds, so 14.6 shows as "15s"; left blank when the service does not tell
    // the length.
    const auto seconds = InGameServices::VideoSeconds(kContinuePlacement);
    continueCost->text = seconds ? std::to_string(static_cast<int>(std::lround(*seconds))) + "s" : "";
  }
  auto seq = Tweens::Sequence();
  seq.Append(Tweens::Scale(*cont, 1.f, 0.3f).SetEase(Ease::OutBack));
  if (continueBasePanel) seq.Join(Tweens::Scale(*continueBasePanel, 1.f, 0.3f).SetEase(Ease::OutBack));
  if (decline) seq.Join(Tweens::Scale(*decline, 1.f, 0.3f).SetEase(Ease::OutBack));
  // Tied to the panel so that the Kill of continuePanel in a later show or hide stops this
  // sequence too.
  seq.SetTarget(*continuePanel);
  offerLeft_ = kOfferSeconds;
  ShowOfferClock();
}

// Reached from the no-thanks button, from the clock running out and from ShowChoices without an
// offer. The clock is zeroed before anything else, so Update cannot decline a second time even if
// the buttons are missing.
void InGameUI::DeclineContinue() {
  offerLeft_ = 0.f;
  if (!retryButton || !menuButton) return;
  for (engine::Node* n : {continueButton ? &continueButton->node() : nullptr, continueBasePanel,
                          noThanksButton ? &noThanksButton->node() : nullptr}) {
    if (!n) continue;
    Tweens::Kill(*n);
    Tweens::Scale(*n, 0.f, 0.2f).SetEase(Ease::InBack);
  }
  engine::Node& retry = retryButton->node();
  engine::Node& menu = menuButton->node();
  Tweens::Kill(retry);
  Tweens::Kill(menu);
  Tweens::Scale(retry, 1.f, 0.3f).SetEase(Ease::OutBack);
  Tweens::Scale(menu, 1.f, 0.3f).SetEase(Ease::OutBack);
}

// The ring shows the fraction left and the number is rounded up: with 3.2 s left it reads 4, and 0
// does not appear before the time is up.
void InGameUI::ShowOfferClock() {
  if (noThanksRing) noThanksRing->fillAmount = offerLeft_ / kOfferSeconds;
  if (noThanksCount) noThanksCount->text = std::to_string(static_cast<int>(std::ceil(offerLeft_)));
}

void InGameUI::InitPayout() {
  // The event is the prize of the level just reached: its claim names it.
  if (nineLockRewardManager && GameManager::instance)
    nineLockRewardManager->OpenedBy(GameManager::instance->gameMode, GameManager::instance->currentLevel);
  // Held from now: a round started in the wait would run on under the event.
  engine::Engine::current().modalPanels().Hold(*this);
  Invoke("ShowRewardPanel", 1.5f, [this] { ShowRewardPanel(); });
}

// InitPayout's hold is dropped unless the payout canvas is on. ShowPayout holds under this same
// object, so releasing then would let the game run beneath an open payout.
void InGameUI::ShowRewardPanel() {
  if (nineLockRewardManager) nineLockRewardManager->InitRewardPanelForUse();
  // The event holds the game itself from here.
  if (!payoutCanvas || !payoutCanvas->enabled()) engine::Engine::current().modalPanels().Release(*this);
}

// Targeted at this component, so Kill(*this) in ShowPayout stops a count still running from an
// earlier payout.
engine::Tween InGameUI::CountPayout(float from, float to) {
  return Tweens::Float(from, to, 1.f, [this](float v) { AnimatePayout(v); }).SetEase(Ease::Linear).SetTarget(*this);
}

// Showing fades the panel in, counts up to the amount, pays it and only then scales the buttons
// in, so the player is not offered a way out before the stars are paid. Hiding reverses the look
// and turns the canvas off at the very end; DoubleGems and OfferDouble take an enabled canvas to
// mean the panel is on show.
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
    engine::Engine::current().modalPanels().Hold(*this);
    // Stays 0 until the stars are added, which makes OnDoublePressed and DoubleGems do nothing
    // before then.
    paidOut_ = 0;
    // Copied, so the count and the payment use the same figure even if `payout` changes during the
    // animation.
    const int amount = payout.gemPayout;
    Tweens::Kill(*this);
    auto seq = Tweens::Sequence();
    if (payoutDim) {
      Tweens::Kill(*payoutDim);
      Tweens::Fade(*payoutDim, kPayoutDimAlpha, 0.3f);
    }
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
    seq.AppendCallback([this, amount] {
      InGameServices::AddStars(amount);
      paidOut_ = amount;
    });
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
  engine::Engine::current().modalPanels().Release(*this);
  if (payoutDim) {
    Tweens::Kill(*payoutDim);
    Tweens::Fade(*payoutDim, 0.f, 0.3f);
  }
  auto seq = Tweens::Sequence();
  if (payoutCloseButton) seq.Append(Tweens::Scale(payoutCloseButton->node(), 0.f, 0.3f));
  if (doubleButton) seq.Join(Tweens::Scale(doubleButton->node(), 0.f, 0.3f));
  seq.Append(Tweens::Fade(*payoutGroup, 0.f, 0.3f));
  seq.Join(Tweens::AnchorPosY(panel, -100.f, 0.4f));
  seq.OnComplete([this] { payoutCanvas->SetEnabled(false); });
  seq.SetTarget(*this);
}

// The button is locked for the length of the video. A video that closes early or cannot be shown
// unlocks it through OfferDouble directly; a watched one does so through DoubleGems, once the new
// count has finished.
void InGameUI::OnDoublePressed() {
  if (!doubleButton || paidOut_ <= 0) return;
  doubleButton->interactable = false;  // one video at a time
  const bool shown = InGameServices::ShowVideo(
      kDoublePlacement, [this] { DoubleGems(); },
      [this] { OfferDouble(); });
  if (!shown) OfferDouble();
}

// Adds what has been paid so far and doubles the record: with 50 paid it adds 50, and the count
// runs from 50 to 100. A further video would then add 100 and end at 200.
void InGameUI::DoubleGems() {
  // Only a panel on show that has paid can double what it shows.
  if (!payoutCanvas || !payoutCanvas->enabled() || paidOut_ <= 0) return;
  const int from = paidOut_;
  // Paid at once; the count only shows it.
  InGameServices::AddStars(from);
  paidOut_ = 2 * from;
  if (doubleButton) {
    doubleButton->interactable = false;
    Tweens::Kill(doubleButton->node());
    Tweens::Scale(doubleButton->node(), 0.f, 0.2f);
  }
  CountPayout(static_cast<float>(from), static_cast<float>(paidOut_)).OnComplete([this] { OfferDouble(); });
}

// Asked again after each video, since that one may have used up the placement; the button then
// shrinks away instead of returning.
void InGameUI::OfferDouble() {
  if (!doubleButton || !payoutCanvas || !payoutCanvas->enabled()) return;
  const bool offered = !InGameServices::Capped(kDoublePlacement);
  doubleButton->interactable = offered;
  Tweens::Kill(doubleButton->node());
  Tweens::Scale(doubleButton->node(), offered ? 1.f : 0.f, 0.3f);
}

void InGameUI::AnimatePayout(float amount) {
  if (payoutText) payoutText->text = std::to_string(static_cast<long>(std::lround(amount)));
}

bool InGameUI::CanBuyHat() const { return InGameServices::Connected() && PlayerManager::CanAffordRandomHat(); }

// After a loss the hat is offered even if the stars do not reach; BuyNewHat then answers the press
// with the not-enough-stars label. After a win the player must be able to afford it.
bool InGameUI::OffersHat(bool roundLost) const {
  return InGameServices::Connected() && (roundLost || PlayerManager::CanAffordRandomHat());
}

void InGameUI::BuyNewHat() {
  if (MasterManager::isBuyingNewHat || !InGameServices::Connected()) return;
  if (!PlayerManager::CanAffordRandomHat()) {
    auto* price = buyNewHatButton ? buyNewHatButton->node().GetComponentInChildren<HatPriceLabel>() : nullptr;
    if (price) price->SayNotEnoughStars();
    return;
  }
  PurchaseHat();
}

// The answer can arrive after this screen is gone, so the lifetime token is tested before any
// member is touched. The busy flag is set on the answer, not on the request, and the reveal is
// skipped if another purchase holds it by then. The hat is put on here because ClaimPrize, unlike
// BuyRandomHat, does not do it.
void InGameUI::WinNewHat(nlohmann::json claim) {
  InGameServices::ClaimPrize(std::move(claim), 0, [this, alive = lifetimeToken()](const std::string& hatId) {
    if (alive.expired() || MasterManager::isBuyingNewHat) return;
    MasterManager::isBuyingNewHat = true;
    AnalyticsManager::UnlockHat();
    if (PlayerManager::instance) PlayerManager::instance->UpdatePlayerHat(hatId);
    InGameServices::RevealHat(hatDatabase ? &hatDatabase->GetHatItem(hatId) : nullptr);
  });
}

// The flag goes up before the request, so a second press cannot buy again while the first is
// pending. The price is read once at the start, so the sum deducted on success is the one that
// stood when the purchase began.
void InGameUI::PurchaseHat() {
  MasterManager::isBuyingNewHat = true;
  const int price = InGameServices::HatPrice();
  InGameServices::BuyRandomHat(
      [this, price](const std::string& hatId) {
        AnalyticsManager::UnlockHat();
        InGameServices::AddStars(-price);
        HatItem* hat = hatDatabase ? &hatDatabase->GetHatItem(hatId) : nullptr;
        InGameServices::RevealHat(hat);
        // The prompt stays while another hat could be bought.
        BuyHatPrompt* prompt = GameManager::instance ? GameManager::instance->buyHatPopUp : nullptr;
        // Tested after the price has been deducted, so it reflects the stars that remain.
        if (prompt && !CanBuyHat()) prompt->SlideAway();
      },
      // A failed purchase must not leave the game blocked behind the flag.
      [] { MasterManager::isBuyingNewHat = false; });
}

}  // namespace SnapOpen
