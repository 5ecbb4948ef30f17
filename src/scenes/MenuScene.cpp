/*
 * Puts together the menu scene and wires its parts to one another. Manager components go under one
 * "Managers" node, and the screens come from their own builders. Those builders return references
 * that later steps need, so the order matters: the main menu comes before the popups and the hat
 * reveal, and the lock purchase menu before the battle pass. Button presses and player events are
 * then connected to the popup manager, and sound and ads are set up last.
 */
#include "scenes/MenuScene.h"

#include "platform/core/Scene.h"
#include "app/AssetsDir.h"
#include "app/BubbleButton.h"
#include "app/GameSettings.h"
#include "app/LinkOpener.h"
#include "app/MenuUI.h"
#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "app/TutorialMenu.h"
#include "multiplayer/MultiplayerManager.h"
#include "player/LocalDate.h"
#include "player/PlayerManager.h"
#include "app/MenuManager.h"
#include "hats/BattlePassMenu.h"
#include "hats/HatMenu.h"
#include "hats/HatPopUp.h"
#include "lock/LockPalette.h"
#include "lock/Theme.h"
#include "scenes/HatScreensBuilder.h"
#include "scenes/IntroBuilder.h"
#include "scenes/LobbyBuilder.h"
#include "scenes/MenuBuilder.h"
#include "scenes/MenuPopupsBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/ShareScreenBuilder.h"
#include "scenes/TutorialBuilder.h"
#include "platform/ads/LocalRewardedVideo.h"
#include "platform/ads/RewardedVideoConfig.h"
#include "services/AdManager.h"
#include "services/SoundBank.h"

namespace SnapOpen {

void BuildMenuScene(engine::Scene& scene, MenuSceneSettings settings) {
  engine::Node& managers = scene.CreateNode("Managers");
  auto& master = managers.CreateChild("Master Manager").AddComponent<MasterManager>();
  // Components get the bare pointer, and settings with its share of the catalogue ends with this
  // call, so another owner must keep the catalogue alive while the scene is in use.
  master.hatDatabase = settings.hats.get();
  master.startMode = settings.startMode;
  master.startLevel = settings.startLevel;
  auto& player = managers.CreateChild("Player Manager").AddComponent<PlayerManager>();
  managers.CreateChild("Multiplayer Manager").AddComponent<MultiplayerManager>();
  managers.CreateChild("Link Opener").AddComponent<LinkOpener>();
  player.hats = settings.hats.get();
  MainMenuParts menu = BuildMainMenu(scene, settings.hats.get());
  player.starText = &menu.starText;
  player.gemText = &menu.gemText;
  master.lockObject = &menu.lockObject;
  PopupScene popups = BuildPopups(scene, &menu.starCounter, &menu.gemCounter);
  menu.nameButton.onClick.AddListener(&popups.manager, &PopupManager::ShowNameMenu);
  // Needs the menu's own lock, so the main menu has to be built first.
  HatRevealParts reveal = BuildHatReveal(scene, true, menu.manager.menuLock);
  popups.manager.hatPopUp = &reveal.popUp;
  // Captures the manager's address by value, because popups is a local that is gone when the
  // callback runs.
  menu.menuUI.showHatReveal = [manager = &popups.manager](HatItem& hat) { manager->UnlockHat(0, &hat); };
  HatMenu& inventory = BuildHatInventory(scene, settings.hats.get());
  inventory.openButton = &menu.hatsButton;
  BuyLockMenu& buyLock = BuildBuyLockMenu(scene, settings.hats.get());
  popups.manager.buyLockMenu = &buyLock;
  BattlePassMenu& pass = BuildBattlePass(scene, settings.hats.get(), buyLock);
  pass.openButton = &menu.passButton;
  popups.manager.intro = &BuildIntro(scene);
  TutorialMenu& tutorial = BuildTutorialMenu(scene, AssetsDir());
  inventory.onShown.AddListener(&tutorial, &TutorialMenu::OnHatMenuOpened);
  const GameSettings links = GameSettings::Load(AssetsDir());
  menu.menuUI.twitterUrl = links.socialPageUrl;
  menu.menuUI.discordUrl = links.chatInviteUrl;
  BuildPauseMenu(scene, popups.manager, links);
  BuildCalendarMenu(scene, popups.manager, settings.hats.get());
  BuildLobbyMenu(scene, popups.manager, Theme::Load(AssetsDir()).LockPalettes());
  // The event passes an int that showing the calendar does not need, so the lambda drops it.
  player.onShowCalendar.AddListener([manager = &popups.manager](int) { manager->ShowCalendar(); });
  menu.settingsButton.onClick.AddListener(&popups.manager, &PopupManager::ShowPause);
  if (settings.today) {
    const auto today = *settings.today;
    // The chosen day, at the time of day of the clock.
    player.clock = [today] {
      const auto now = LocalDate::Now();
      return today + (now - std::chrono::floor<std::chrono::days>(now));
    };
  }
  BuildShareScreen(scene, managers, settings.dataDir, links.storeUrl);

  auto& sound = managers.CreateChild("Sound Manager").AddComponent<SoundManager>();
  // Moves the clips out of settings, so nothing after this line may read them there.
  sound.audioClips = std::move(settings.clips);
  sound.mixer = SoundBank::CreateMixer();

  auto config = engine::RewardedVideoConfig::Load(AssetsDir() / engine::RewardedVideoConfig::kFileName);
  auto& video = managers.CreateChild("Rewarded Video").AddComponent<engine::LocalRewardedVideo>();
  // Copied rather than moved, since the application keys are still read from config below.
  video.config = config;
  auto& ads = managers.CreateChild("Ad Manager").AddComponent<AdManager>();
  ads.androidAdKey = config.applicationKeys.android;
  ads.iOSAdKey = config.applicationKeys.iOS;
  ads.desktopAdKey = config.applicationKeys.desktop;
  ads.rewardedVideo = &video;
}

}  // namespace SnapOpen
