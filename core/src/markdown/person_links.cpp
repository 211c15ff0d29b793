/*
 * Brings a person's links into one fixed order, so that equal links listed in a different order
 * come out alike, and turns family ids into union number texts. The sorting works from the inside
 * out: lists that take part in a comparison are sorted before the list that holds them. It changes
 * the links in place, moves unresolved parent unions to the resolved side and drops the display
 * part of the unions' citations.
 */
#include "markdown/person_links.hpp"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

namespace corvane {

namespace {

bool event_less(const Event& a, const Event& b) {
  static const std::string kEmpty;
  auto key = [](const Event& e) {
    return std::make_tuple(event_kind_word(e.kind), std::string_view(e.event_type ? *e.event_type : kEmpty),
                           std::string_view(e.date ? *e.date : kEmpty));
  };
  return key(a) < key(b);
}

template <class U>
bool union_less(const U& a, const U& b) {
  if (a.spouse != b.spouse) return a.spouse < b.spouse;
  return a.union_id < b.union_id;  // absent first, then ascending
}

void clear_display(std::vector<SourceCitation>& list) {
  for (auto& c : list) c.display.reset();
}

}  // namespace

void canonicalize_person_links(PersonLinks& links) {
  ResolvedLinks& r = links.resolved;
  UnresolvedLinks& u = links.unresolved;
  for (std::size_t k = 0; k < 4; ++k) {
    auto& groups = *parent_groups(r, k);
    // Groups compare element by element, so each must be sorted before the groups are: {b, a} and
    // {a, c} become {a, b} and {a, c}.
    for (auto& g : groups) std::stable_sort(g.begin(), g.end());
    std::stable_sort(groups.begin(), groups.end());
  }
  for (auto& m : r.marriages) std::stable_sort(m.events.begin(), m.events.end(), event_less);
  std::stable_sort(r.marriages.begin(), r.marriages.end(), union_less<ResolvedUnion>);

  for (auto& t : u.parent_unions) r.parent_unions.push_back(std::move(t));
  u.parent_unions.clear();
  // std::unique removes only neighbours that are equal, so the sort must come first. Parent unions
  // are the one list here that loses its duplicates.
  std::stable_sort(r.parent_unions.begin(), r.parent_unions.end());
  r.parent_unions.erase(std::unique(r.parent_unions.begin(), r.parent_unions.end()), r.parent_unions.end());

  for (auto& m : r.marriages) {
    clear_display(m.sources);
    for (auto& e : m.events) clear_display(e.sources);
  }
  for (auto& m : u.marriages) {
    for (auto& e : m.events) clear_display(e.sources);
    clear_display(m.sources);
  }
  for (auto& m : u.marriages) std::stable_sort(m.events.begin(), m.events.end(), event_less);
  for (std::size_t k = 0; k < 4; ++k) {
    auto& couples = *unresolved_couples(u, k);
    for (auto& c : couples) {
      std::stable_sort(c.resolved.begin(), c.resolved.end());
      std::stable_sort(c.links.begin(), c.links.end());
    }
    // Couples compare by their resolved list first and by their links only on a tie, which relies
    // on both lists being sorted above.
    std::stable_sort(couples.begin(), couples.end(), [](const UnresolvedCouple& a, const UnresolvedCouple& b) {
      return std::tie(a.resolved, a.links) < std::tie(b.resolved, b.links);
    });
  }
  std::stable_sort(u.marriages.begin(), u.marriages.end(), union_less<UnresolvedUnion>);
}

std::vector<std::string> union_id_texts(const FamilyTree& tree, const std::vector<std::string>& family_ids) {
  std::vector<std::string> out;
  for (const auto& id : family_ids) {
    auto it = tree.families.find(id);
    // Ids with no family or no union number are skipped, so positions in the result need not match
    // family_ids. Number 12 gives "U12".
    if (it != tree.families.end() && it->second.union_id) out.push_back(fmt::format("U{}", it->second.union_id->value));
  }
  return out;
}

}  // namespace corvane
