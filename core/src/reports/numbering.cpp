/*
 * Builds person titles and flat lists of relatives by following the ids that link persons and
 * families. Ancestors are walked with an explicit stack and sorted by number afterwards;
 * descendants are walked recursively, and the visiting order is already the result order. Each
 * walk keeps its own set of ids, so a loop in the family links ends instead of running on.
 */
#include "reports/numbering.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "model/labels.hpp"

namespace corvane {

std::string report_title_of_person(const FamilyTree& tree, std::string_view id) {
  std::string name = person_label_or_id(tree, id);
  auto it = tree.persons.find(std::string(id));
  if (it == tree.persons.end()) return name;
  std::vector<std::string> lines = person_life_lines(it->second);
  if (lines.empty()) return name;
  return fmt::format("{} ({})", name, fmt::join(lines, " – "));
}

std::vector<AhnentafelEntry> ahnentafel_numbers(const FamilyTree& tree, std::string_view root_id,
                                                unsigned generations) {
  std::vector<AhnentafelEntry> out;
  if (!tree.persons.contains(std::string(root_id))) return out;
  // Numbers stay below 2^63, so doubling never overflows.
  const std::uint64_t limit = std::uint64_t{2} << std::min(generations, 62u);
  std::vector<AhnentafelEntry> stack{{1, std::string(root_id)}};
  std::unordered_set<std::string> expanded;
  while (!stack.empty()) {
    AhnentafelEntry entry = std::move(stack.back());
    stack.pop_back();
    const std::uint64_t n = entry.number;
    // For 4 generations the limit is 32: number 15 still yields 30 and 31, while 16 is only
    // listed. The number is tested first, so a person met in the last generation is not marked and
    // can still be expanded under a smaller number.
    if (2 * n < limit && expanded.insert(entry.id).second) {
      if (auto person = tree.persons.find(entry.id); person != tree.persons.end()) {
        for (const std::string& family_id : person->second.families_as_child) {
          auto family = tree.families.find(family_id);
          if (family == tree.families.end()) continue;
          PartnerPair parents = order_partners_male_first(tree, family->second.partner1, family->second.partner2);
          // The mother is pushed last, so her line is walked first.
          if (parents.first) stack.push_back({2 * n, *parents.first});
          if (parents.second) stack.push_back({2 * n + 1, *parents.second});
          // Only the first family found in the tree supplies parents; a second pair would claim
          // the same two numbers.
          break;
        }
      }
    }
    out.push_back(std::move(entry));
  }
  // The walk emits 1, 3, 7, 6, 2 for a root with both parents and maternal grandparents, hence the
  // sort.
  std::stable_sort(out.begin(), out.end(),
                   [](const AhnentafelEntry& a, const AhnentafelEntry& b) { return a.number < b.number; });
  return out;
}

namespace {

struct DescendantWalk {
  const FamilyTree& tree;
  std::unordered_set<std::string> visited;
  std::vector<DescendantEntry> out;

  void collect(const std::string& id, const std::string& label, std::uint32_t depth) {
    // The first path to reach a person decides the label, even when a later one is shorter.
    if (!visited.insert(id).second) return;
    out.push_back({label, id, depth});
    if (depth > 5) return;  // seven generations: depth 6 is listed, never expanded
    auto person = tree.persons.find(id);
    if (person == tree.persons.end()) return;
    // Children of all marriages are pooled before numbering, and one found in two families counts
    // once, so the numbers run on across families.
    std::vector<std::string> children;
    for (const std::string& family_id : person->second.families_as_spouse) {
      auto family = tree.families.find(family_id);
      if (family == tree.families.end()) continue;
      for (const std::string& child : family->second.children)
        if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
    }
    // Stable, so children the comparison leaves equal keep their family order.
    std::stable_sort(children.begin(), children.end(), [this](const std::string& a, const std::string& b) {
      return compare_by_birth_year(tree, a, b);
    });
    // A child already listed elsewhere still takes its number.
    for (std::size_t k = 0; k < children.size(); ++k)
      collect(children[k], fmt::format("{}.{}", label, k + 1), depth + 1);
  }
};

}  // namespace

std::vector<DescendantEntry> numbered_descendants(const FamilyTree& tree, std::string_view root_id) {
  std::string root(root_id);
  if (!tree.persons.contains(root)) return {};
  DescendantWalk walk{tree, {}, {}};
  walk.collect(root, "1", 0);
  // A member is not moved implicitly on return; without the move the list would be copied.
  return std::move(walk.out);
}

}  // namespace corvane
