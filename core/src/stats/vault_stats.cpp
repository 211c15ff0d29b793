#include "stats/vault_stats.hpp"

namespace corvane {

std::int32_t decade_of(std::int32_t year) {
  const std::int64_t y = year;
  const std::int64_t q = y >= 0 ? y / 10 : -((-y + 9) / 10);
  return static_cast<std::int32_t>(q * 10);
}

Stats compute_vault_stats(const FamilyTree& tree) {
  Stats stats;
  stats.families = tree.families.size();
  return stats;
}

}  // namespace corvane
