/*
 * Maps each failure to a pair of fixed texts, a snake_case name and a full sentence, kept side by
 * side in one switch so that a case cannot gain one without the other. The two public functions
 * run the same lookup and each hand back one half of the pair. No state is kept between calls.
 */
#include "app/Failure.h"

namespace SnapOpen {

namespace {

// Both views point at string literals, which live as long as the program, so they stay valid after
// this struct is gone. Text built at run time would dangle here.
struct Words {
  std::string_view name;
  std::string_view sentence;
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// new Failure without a case.
Words WordsFor(Failure failure) {
  switch (failure) {
    case Failure::ServerUnreachable:
      return {"server_unreachable", "Can't reach the game server. Playing offline."};
    case Failure::ServerTrouble:
      return {"server_trouble", "The game server is having trouble. Try again later."};
    case Failure::NameNotSaved:
      return {"name_not_saved", "Couldn't save your name. Try again when you're online."};
    case Failure::NameRefused:
      return {"name_refused", "That name can't be used. Try another one."};
    case Failure::ProgressNotSaved:
      return {"progress_not_saved", "Couldn't save your progress online. It's kept on this device."};
    case Failure::HatNotBought:
      return {"hat_not_bought", "Couldn't buy the hat. Nothing was spent; try again later."};
    case Failure::HatRefused:
      // One value covers both too little money and a hat already owned, so the sentence has to
      // name both; it suggests no retry, unlike HatNotBought.
      return {"hat_refused", "You can't buy this hat: too few to pay for it, or it's yours already. Nothing was spent."};
    case Failure::HatAlreadyOwned:
      return {"hat_already_owned", "You already own this hat. Nothing was spent."};
    case Failure::PrizeNotOpened:
      return {"prize_not_opened", "Couldn't open your prize hat. Try again later."};
    case Failure::RewardRefused:
      return {"reward_refused", "This reward was already paid or isn't due yet, so it wasn't added."};
    case Failure::LeaderboardUnavailable:
      return {"leaderboard_unavailable", "Couldn't load the leaderboard. Try again later."};
    case Failure::MultiplayerUnreachable:
      return {"multiplayer_unreachable", "Can't reach multiplayer right now. Single player still works."};
    case Failure::MatchConnectionLost:
      return {"match_connection_lost", "Lost the connection to the match, so it's over for you."};
    case Failure::MatchServerRestarted:
      return {"match_server_restarted", "The match's server restarted, so the match is over."};
    case Failure::PlayingElsewhere:
      return {"playing_elsewhere", "You're playing on another device, so this one left the match."};
    case Failure::MatchAlreadyOpen:
      return {"match_already_open", "A match under your name is already open. Try again in a moment."};
    case Failure::MatchNotSetUp:
      return {"match_not_set_up", "The match could not be set up. Please try again."};
    case Failure::VideoUnavailable:
      return {"video_unavailable", "The video couldn't play. Try again later."};
    case Failure::ShareFailed:
      return {"share_failed", "Couldn't share your picture. Try again later."};
    case Failure::LinkNotOpened:
      return {"link_not_opened", "Couldn't open the link. Is a web browser installed?"};
    case Failure::SaveRestored:
      return {"save_restored", "Your saved game was damaged, so its last good copy was restored."};
    case Failure::SaveLost:
      return {"save_lost", "Your saved game was damaged. Progress kept online comes back when you connect."};
    case Failure::TutorialMissing:
      return {"tutorial_missing", "The tutorial couldn't be loaded. You can still play."};
  }
  // Reached by a value that matches no case, such as static_cast<Failure>(99); without it the
  // function would end without returning, which is undefined behaviour.
  return {"unknown", "Something went wrong. Try again later."};
}

}  // namespace

// The temporary Words ends with this statement, but the returned view is a copy that still refers
// to the literal.
std::string_view FailureSentence(Failure failure) { return WordsFor(failure).sentence; }

std::string_view FailureName(Failure failure) { return WordsFor(failure).name; }

}  // namespace SnapOpen
