// Every failure the game tells the player about, and the one sentence each is told
// in. The sentences are for people: they say what happened and what to do, and never
// carry a route, an address, a status code or an exception's text — those go to the
// log with the failure.
#pragma once

#include <string_view>

namespace SnapOpen {

enum class Failure {
  ServerUnreachable,       // the backend cannot be reached; the game plays on its local copy
  ServerTrouble,           // the backend answered, but not with what the game needs
  NameNotSaved,            // the display name could not be sent
  NameRefused,             // the backend will not take that display name
  ProgressNotSaved,        // the online copy of the progress was not updated
  HatNotBought,            // a hat purchase did not go through; worth another try
  HatRefused,              // the backend turned the purchase down; the same one fails again
  HatAlreadyOwned,         // a battle-pass tier bought again; the backend took nothing
  PrizeNotOpened,          // a won hat could not be opened
  RewardRefused,           // the server's records do not bear out a claimed reward
  LeaderboardUnavailable,
  MultiplayerUnreachable,  // the room service cannot be reached
  MatchAlreadyOpen,        // a room under the player's name is still open
  MatchNotSetUp,           // the room service would not make the match's room
  MatchConnectionLost,     // the room's place could not be taken back after a cut
  MatchServerRestarted,    // the room's node restarted: nothing left to go back to
  PlayingElsewhere,        // a newer connection of this player took the place over
  VideoUnavailable,        // a rewarded video could not be shown
  ShareFailed,
  LinkNotOpened,           // no browser took a link
  SaveRestored,            // the local save was damaged and restored from its backup
  SaveLost,                // the local save was damaged beyond repair
  TutorialMissing,         // the tutorial screens could not be read
};

// What the player reads for `failure`.
std::string_view FailureSentence(Failure failure);
// A short name for the log ("name_not_saved").
std::string_view FailureName(Failure failure);

}  // namespace SnapOpen
