/*
 * Fills, mixes and draws from a list the caller owns, and turns prize codes into star counts and
 * label text; the codes and stars come from the shared reward tables.
 */
#include "rewards/PrizePool.h"

#include <array>
#include <utility>

#include "platform/core/Random.h"
#include "rules/RewardTables.h"

namespace SnapOpen {

namespace {
constexpr const auto& kPool = rules::kEventPool;
constexpr const auto& kStars = rules::kEventStars;
}  // namespace

void PrizePool::Generate(std::vector<int>& list) {
  list.assign(kPool.begin(), kPool.end());
  Shuffle(list);
}

void PrizePool::Shuffle(std::vector<int>& list) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
    // Range leaves out its upper end, so j is below i and no entry stays at its own index.
    const int j = engine::Random::Range(0, i);
    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
  }
}

std::optional<int> PrizePool::Draw(std::vector<int>& list) {
  if (list.empty()) return std::nullopt;
  // Each draw shortens the list: the first picks among nine indices, the next among eight.
  const auto index = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())));
  const int code = list[index];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  return code;
}

int PrizePool::StarsOf(int code) {
  return code >= 1 && code <= static_cast<int>(kStars.size()) ? kStars[static_cast<std::size_t>(code - 1)] : 0;
}

std::string PrizePool::LabelOf(int code) {
  const int stars = StarsOf(code);
  return stars > 0 ? std::to_string(stars) + "<SIZE=70%>\nSTARS" : std::string();
}

}  // namespace SnapOpen
