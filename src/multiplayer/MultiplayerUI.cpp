/*
 * Shows a finished match's payout panel and then the match table, and sees to the payment.
 * InitPayout works out the reward and submits it once: with a match id through Claim, whose answer
 * comes back to ShowPaid, and without one by adding points to the profile and keeping the gems in
 * owedGems_ until the count-up ends. Closing the payout fires onPayoutClosed, and InitLeaderboard
 * fills and opens the table. Both panels animate through one stored sequence each, which is killed
 * before a new one starts.
 */
#include "multiplayer/MultiplayerUI.h"

#include <cmath>
#include <spdlog/spdlog.h>

#include "app/MasterManager.h"
#include "app/MenuInfoBubble.h"
#include "app/Utilities.h"
#include "lock/GameManager.h"
#include "lock/InGameServices.h"
#include "lock/Lock.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/PlacingText.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "services/AnalyticsManager.h"
#include "services/SocialManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {

constexpr engine::Color kWhite{1.f, 1.f, 1.f, 1.f};

std::string PlayerName() {
  return PlayerManager::instance ? PlayerManager::instance->playerName.value_or("") : std::string();
}

Lock* PlayerLock() { return GameManager::instance ? GameManager::instance->playerLock : nullptr; }

}  // namespace

void MultiplayerUI::Awake() {
  if (doubleButton)
    doubleButton->onClick.AddListener([this] { InGameServices::ShowVideo(kDoublePlacement, [this] { DoubleGems(); }); });
  if (leadboardMenuButton) leadboardMenuButton->onClick.AddListener([this] { BackToMenu(false); });
  if (leaderboardPlayAgainButton) leaderboardPlayAgainButton->onClick.AddListener([this] { BackToMenu(true); });
  if (shareButton) shareButton->onClick.AddListener([this] { Share(); });
  if (payoutMenuButton) payoutMenuButton->onClick.AddListener([this] { BackToMenu(false); });
  if (payoutCloseButton)
    payoutCloseButton->onClick.AddListener([this] {
      // The payout starts closing before the listeners run. Its buttons shrink in 0.3 s and the
      // panel slides off in 0.4 s, within the one second the leaderboard waits before it appears.
      ShowPayout(false);
      onPayoutClosed.Invoke();
    });

  leaderbordShowing = false;
  infos.clear();
  if (templateLeaderboard) {
    // The template is itself the first row, so the loop adds rows up to kTableRows in total.
    // Without makeRow or a holder the table has this one row.
    infos.push_back(templateLeaderboard);
    if (makeRow && leaderboardBubbleHolder)
      while (infos.size() < kTableRows) infos.push_back(&makeRow(*leaderboardBubbleHolder));
  }
}

void MultiplayerUI::OnDestroy() {
  // Leaving during a count-up must not cost the player its gems.
  PayOwedGems();
}

void MultiplayerUI::InitPayout(int pos) {
  // One payment per match: showing the result again pays nothing more.
  if (pointsSubmitted_) {
    ShowPayout(true);
    return;
  }
  position = pos;
  payout = MultiplayerManager::instance ? MultiplayerManager::instance->info.GetPayout(position)
                                        : MultiplayerInfo::Default().GetPayout(position);
  const std::string placing = PositionText(position);
  if (placementText) placementText->text = placing;
  if (placementShadowText) placementShadowText->text = placing;
  if (leaderboardRewardText) leaderboardRewardText->text = std::to_string(payout.pointPayout) + " LEADERBOARD POINTS";
  matchId_ = MultiplayerManager::instance ? MultiplayerManager::instance->matchId : std::string();
  // A match the server recorded is paid by the server; the panel shows what it paid.
  if (matchId_.empty()) owedGems_ += payout.gemPayout;
  SubmitPoints();
  ShowPayout(true);
}

// Asks the server to pay the recorded match. PlayerManager::instance must exist, which both
// callers check. The tap count is read now because the lock may be gone when the answer comes.
void MultiplayerUI::Claim(bool doubleGems) {
  const Lock* lock = PlayerLock();
  const int goals = lock ? lock->currentCorrectTaps : 0;
  const auto alive = lifetimeToken();
  PlayerManager::instance->ClaimMatch(
      {matchId_, doubleGems}, [this, alive, doubleGems, goals](const PlayerManager::MatchPaid& paid) {
        // Reported even when the panel is gone, so it uses captured values and comes before the
        // token test. A doubling claim belongs to the same round and isn't reported again.
        if (!doubleGems) AnalyticsManager::MultiplayerRoundComplete(paid.placing, paid.totalPoints, 1, goals);
        if (alive.expired()) return;
        ShowPaid(paid);
      });
}

void MultiplayerUI::ShowPaid(const PlayerManager::MatchPaid& paid) {
  position = paid.placing;
  payout.pointPayout = paid.points;
  // gemPayout holds the single amount, and the count-up multiplies it by the share. A doubled
  // claim paid with 40 gems gives 20 here, which share 2 shows as 40.
  payout.gemPayout = doubled_ ? paid.gems / 2 : paid.gems;
  const std::string placing = PositionText(position);
  if (placementText) placementText->text = placing;
  if (placementShadowText) placementShadowText->text = placing;
  if (leaderboardRewardText) leaderboardRewardText->text = std::to_string(payout.pointPayout) + " LEADERBOARD POINTS";
  // Repaints at the share last shown, so an answer in the middle of the count corrects the number
  // without restarting it.
  AnimatePayout(shownShare_);
}

void MultiplayerUI::SubmitPoints() {
  pointsSubmitted_ = true;
  if (!matchId_.empty() && PlayerManager::instance) return Claim(false);
  const Lock* lock = PlayerLock();
  const int goals = lock ? lock->currentCorrectTaps : 0;
  const int placing = position;
  if (!PlayerManager::instance) {
    spdlog::warn("no profile to add the match's {} points to", payout.pointPayout);
    return;
  }
  // Kept until the backend has them; the answer may come after the game scene is gone,
  // and needs nothing of it.
  PlayerManager::instance->AddMultiplayerPoints(
      payout.pointPayout, [placing, goals](const std::vector<engine::StatisticValue>& statistics) {
        if (statistics.empty()) return;
        AnalyticsManager::MultiplayerRoundComplete(placing, statistics.front().value, 1, goals);
      });
}

// Counted in shares of the placing's gems, so an answer of the server that comes during
// the count changes what it counts to.
engine::Tween MultiplayerUI::CountGems(float from, float to) {
  return Tweens::Float(from, to, 1.f, [this](float share) { AnimatePayout(share); })
      .SetEase(Ease::Linear)
      .SetTarget(*this);
}

void MultiplayerUI::PayOwedGems() {
  if (owedGems_ == 0) return;
  const int gems = owedGems_;
  // Cleared before the gems are added, so the several callers (end of a count, OnDestroy) can't
  // pay the same gems twice.
  owedGems_ = 0;
  if (PlayerManager::instance) PlayerManager::instance->AddGems(gems);
}

// Builds the opening or closing animation. The buttons stop reacting as soon as closing begins,
// not when they have shrunk, so a second click can't fire the close again.
void MultiplayerUI::ShowPayout(bool show) {
  engine::Button* const buttons[] = {doubleButton, shareButton, payoutCloseButton, payoutMenuButton};
  for (engine::Button* b : buttons)
    if (b) b->interactable = show;
  if (!payoutCanvas || !payoutGroup) return;
  // An older closing sequence would otherwise finish later and switch the canvas off under a panel
  // that has just been reopened. Gems still owed by a killed count stay in owedGems_.
  payoutSequence_.Kill();
  engine::Node& panel = payoutGroup->node();
  auto seq = Tweens::Sequence();
  if (show) {
    seq.AppendInterval(1.f);
    seq.AppendCallback([] {
      if (SoundManager::instance) SoundManager::instance->PlaySound("multiplayerPayout", 0, 1.f, false, 1.f);
    });
    for (engine::Button* b : buttons)
      if (b) b->node().localScale = glm::vec3(0.f);
    payoutGroup->alpha = 0.f;
    panel.rect.anchoredPosition = {0.f, kHiddenY};
    payoutCanvas->SetEnabled(true);
    seq.Append(Tweens::Fade(*payoutGroup, 1.f, 0.3f));
    seq.Join(Tweens::AnchorPosY(panel, 0.f, 0.4f));
    seq.AppendCallback([this] {
      if (payoutExplosion) payoutExplosion->Play();
    });
    seq.Append(CountGems(0.f, 1.f));
    seq.AppendCallback([this] { PayOwedGems(); });
    // The doubling offer grows first and stands alone for two seconds before the other buttons
    // appear. When it is capped, its scale stays 0 and the others follow at once.
    if (doubleButton && !InGameServices::Capped(kDoublePlacement)) {
      seq.Append(Tweens::Scale(doubleButton->node(), 1.f, 0.3f));
      seq.AppendInterval(2.f);
    }
    bool first = true;
    // The menu button is left out while the leaderboard is open, which has one of its own. The
    // first button present opens a new step and the rest join it, so a missing button leaves no
    // gap.
    for (engine::Button* b : {shareButton, payoutCloseButton, leaderbordShowing ? nullptr : payoutMenuButton}) {
      if (!b) continue;
      auto grow = Tweens::Scale(b->node(), 1.f, 0.3f);
      first ? seq.Append(grow) : seq.Join(grow);
      first = false;
    }
  } else {
    bool first = true;
    for (engine::Button* b : {payoutCloseButton, shareButton, payoutMenuButton, doubleButton}) {
      if (!b) continue;
      auto shrink = Tweens::Scale(b->node(), 0.f, 0.3f);
      first ? seq.Append(shrink) : seq.Join(shrink);
      first = false;
    }
    seq.Append(Tweens::Fade(*payoutGroup, 0.f, 0.3f));
    seq.Join(Tweens::AnchorPosY(panel, kHiddenY, 0.4f));
    seq.OnComplete([this] { payoutCanvas->SetEnabled(false); });
  }
  seq.SetTarget(*this);
  payoutSequence_ = seq;
}

// Doubles the reward after the video. doubled_ is set before the claim because ShowPaid halves the
// answer by it. Without a match id the single amount is owed once more: 20 gems already paid leave
// another 20 for the end of this count. The count runs outside payoutSequence_, so closing the
// panel doesn't stop it.
void MultiplayerUI::DoubleGems() {
  doubled_ = true;
  if (!matchId_.empty() && PlayerManager::instance) Claim(true);
  else owedGems_ += payout.gemPayout;
  CountGems(1.f, 2.f).OnComplete([this] { PayOwedGems(); });
}

void MultiplayerUI::AnimatePayout(float share) {
  shownShare_ = share;
  // Rounds to the nearest gem, halves upwards: share 0.5 of 25 gems is 12.5 and shows 13.
  if (payoutText) payoutText->text = std::to_string(std::lround(share * static_cast<float>(payout.gemPayout)));
}

void MultiplayerUI::InitLeaderboard(std::span<const Lock* const> locks, const OpponentName& opponentName) {
  const std::string player = PlayerName();
  // Locks must come in placing order, as the row number is simply the index plus one. Locks beyond
  // the available rows are dropped, and a null lock leaves its row's text as it was.
  for (std::size_t i = 0; i < locks.size() && i < infos.size(); ++i) {
    if (!locks[i]) continue;
    // A null result means the lock is the player's own, which gets the profile name and the
    // highlight colour.
    const std::string* opponent = opponentName ? opponentName(*locks[i]) : nullptr;
    const std::string& name = opponent ? *opponent : player;
    infos[i]->UpdateText(std::to_string(i + 1) + " " + name, std::to_string(locks[i]->currentCorrectTaps),
                         opponent ? kWhite : kPlayerRowColor);
  }
  if (leaderboardTopText) leaderboardTopText->text = "You placed " + Utilities::Ordinal(position) + "!";
  if (playerLeaderboard) {
    const Lock* lock = PlayerLock();
    playerLeaderboard->UpdateText(std::to_string(position) + " " + player,
                                  std::to_string(lock ? lock->currentCorrectTaps : 0), kWhite);
  }
  ShowLeaderboard(true);
}

void MultiplayerUI::ShowLeaderboard(bool show) {
  // Set even when the canvas is missing, as ShowPayout reads it to choose its buttons.
  leaderbordShowing = show;
  if (!leaderboardCanvas || !leaderboardGroup) return;
  leaderboardSequence_.Kill();
  engine::Node& panel = leaderboardGroup->node();
  engine::Button* const buttons[] = {leadboardMenuButton, leaderboardPlayAgainButton};
  auto seq = Tweens::Sequence();
  auto scaleButtons = [&](float to) {
    bool first = true;
    for (engine::Button* b : buttons) {
      if (!b) continue;
      auto tween = Tweens::Scale(b->node(), to, 0.3f);
      first ? seq.Append(tween) : seq.Join(tween);
      first = false;
    }
  };
  if (show) {
    seq.AppendInterval(1.f);
    // Runs a second later, when this function has returned, so the button array is captured by
    // value. Resetting the panel here rather than at once leaves the screen unchanged during the
    // wait.
    seq.AppendCallback([this, &panel, buttons] {
      leaderboardCanvas->SetEnabled(true);
      leaderboardGroup->alpha = 0.f;
      for (engine::Button* b : buttons)
        if (b) b->node().localScale = glm::vec3(0.f);
      panel.rect.anchoredPosition = {0.f, kHiddenY};
    });
    seq.Append(Tweens::Fade(*leaderboardGroup, 1.f, 0.3f));
    seq.Join(Tweens::AnchorPosY(panel, 0.f, 0.4f));
    scaleButtons(1.f);
  } else {
    scaleButtons(0.f);
    seq.Append(Tweens::Fade(*leaderboardGroup, 0.f, 0.3f));
    seq.Join(Tweens::AnchorPosY(panel, kHiddenY, 0.4f));
    seq.OnComplete([this] { leaderboardCanvas->SetEnabled(false); });
  }
  seq.SetTarget(*this);
  leaderboardSequence_ = seq;
}

void MultiplayerUI::BackToMenu(bool playAgain) {
  if (MasterManager::instance) MasterManager::instance->BackToMenu(playAgain);
}

void MultiplayerUI::Share() {
  const Lock* lock = PlayerLock();
  // The lock's animator is dereferenced for the recording below, so sharing needs it as well as
  // the service.
  if (!SocialManager::instance || !lock || !lock->animator) {
    spdlog::warn("nothing to share the placing with: no sharing service or no lock");
    return;
  }
  SocialManager::instance->ShareMedia(true, position, *lock->animator);
}

}  // namespace SnapOpen
