/*
 * Checks the sentence of every listed failure against the rules for wording that players see, then
 * turns the same pattern on sample reports to show that it does catch them.
 */
#include "app/Failure.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace SnapOpen {
namespace {

// Kept by hand: a failure that is not listed here is not checked by the test below.
constexpr Failure kEvery[] = {
    Failure::ServerUnreachable, Failure::ServerTrouble,       Failure::NameNotSaved,
    Failure::NameRefused,       Failure::ProgressNotSaved,    Failure::HatNotBought,  Failure::HatRefused,  Failure::HatAlreadyOwned,
    Failure::PrizeNotOpened,    Failure::LeaderboardUnavailable, Failure::MultiplayerUnreachable,
    Failure::MatchAlreadyOpen,  Failure::MatchNotSetUp,
    Failure::VideoUnavailable,  Failure::ShareFailed,         Failure::LinkNotOpened,
    Failure::MatchConnectionLost, Failure::MatchServerRestarted, Failure::PlayingElsewhere,
    Failure::SaveRestored,      Failure::SaveLost,            Failure::TutorialMissing,
    Failure::RewardRefused,
};

// A sentence for people: short, ending as a sentence does, with nothing of the
// machinery in it.
TEST(FailureTest, EverySentenceIsShortPlainAndHoldsNoRouteAddressOrCode) {
  // Case is ignored, so a slash before any letter counts as a route. Any whole number from 100 to
  // 599 counts as a status code, so a sentence could not say "200 coins".
  const std::regex machinery(
      R"((/[a-z]|https?:|://|\b\d{1,3}(\.\d{1,3}){3}\b|:\d{2,5}\b|\b[1-5]\d\d\b|HTTP|_|\[|\]|\{|\}|exception|errno))",
      std::regex::icase);
  std::set<std::string> sentences, names;
  for (Failure failure : kEvery) {
    const std::string sentence(FailureSentence(failure));
    SCOPED_TRACE(std::string(FailureName(failure)));
    EXPECT_FALSE(std::regex_search(sentence, machinery)) << sentence;
    EXPECT_LE(sentence.size(), 90u) << sentence;
    EXPECT_TRUE(sentence.back() == '.' || sentence.back() == '?') << sentence;
    // std::isupper is undefined for negative values other than EOF, hence the cast.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(sentence.front()))) << sentence;
    sentences.insert(sentence);
    names.insert(std::string(FailureName(failure)));
  }
  // A set drops duplicates, so two failures with one sentence leave it smaller than the list.
  EXPECT_EQ(sentences.size(), std::size(kEvery)) << "two failures read alike";
  EXPECT_EQ(names.size(), std::size(kEvery));
  // The check itself catches what a report holds.
  for (const char* report : {"POST /api/v1/purchase failed", "nothing answers at 127.0.0.1:7350",
                             "[insufficient_funds, HTTP 422]", "http://127.0.0.1", "status 503"})
    EXPECT_TRUE(std::regex_search(std::string(report), machinery)) << report;
}

}  // namespace
}  // namespace SnapOpen
