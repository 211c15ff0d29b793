#include "quality/health.hpp"

namespace corvane {

Health compute_research_health(const FamilyTree& tree, const GapRuleContext& gaps) {
  (void)gaps;
  Health health;
  health.sources = tree.sources.size();
  return health;
}

}  // namespace corvane
