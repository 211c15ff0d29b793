/*
 * Rebuilds the four parent lists by looking up each stored couple among the current ones, filing
 * the entry under the kind found there and merging entries that meet on the same couple.
 */
#include "model/unresolved.hpp"

#include <algorithm>
#include <optional>

#include "model/ids.hpp"

namespace corvane {
namespace {

// The numbers follow ChildKind order; callers pass 0 to 3, and the default takes 3.
std::vector<UnresolvedCouple>& list_of(UnresolvedLinks& links, std::size_t kind) {
  switch (kind) {
    case 0: return links.parents;
    case 1: return links.adoptive_parents;
    case 2: return links.step_parents;
    default: return links.foster_parents;
  }
}

}  // namespace

UnresolvedLinks reconcile_unresolved_parent_links(const UnresolvedLinks& stored,
                                                  const CurrentParentCouples& current) {
  UnresolvedLinks out;
  out.marriages = stored.marriages;
  for (std::size_t kind = 0; kind < 4; ++kind) {
    const auto& entries = unresolved_parents_of_kind(stored, child_kind_key(static_cast<ChildKind>(kind)));
    for (const UnresolvedCouple& entry : entries) {
      std::optional<CoupleKey> key = couple_key_of_list(entry.resolved);
      std::vector<std::string> ids;
      std::size_t target_kind = kind;
      if (key) {
        bool found = false;
        // The first kind holding the couple wins. An adoptive entry whose couple now stands only
        // under step parents moves from kind 1 to 2. Without a match it keeps its kind and texts,
        // but its resolved ids are left empty.
        for (std::size_t k = 0; k < 4 && !found; ++k) {
          for (const ParentCouple& couple : current.by_kind[k]) {
            auto ck = couple_key_of_list(couple);
            if (ck && *ck == *key) {
              ids = couple;
              target_kind = k;
              found = true;
              break;
            }
          }
        }
      }
      auto& list = list_of(out, target_kind);
      std::optional<CoupleKey> new_key = couple_key_of_list(ids);
      // Entries with a couple merge by couple key. Unresolved ones merge only when their link
      // texts are identical, so different texts stay apart.
      auto match = std::find_if(list.begin(), list.end(), [&](const UnresolvedCouple& t) {
        if (new_key) return couple_key_of_list(t.resolved) == new_key;
        return t.resolved.empty() && t.links == entry.links;
      });
      if (match != list.end()) {
        // Merging links a, b with b, c gives a, b, c.
        for (const auto& link : entry.links)
          if (std::find(match->links.begin(), match->links.end(), link) == match->links.end())
            match->links.push_back(link);
      } else {
        list.push_back(UnresolvedCouple{std::move(ids), entry.links});
      }
    }
  }
  return out;
}

}  // namespace corvane
