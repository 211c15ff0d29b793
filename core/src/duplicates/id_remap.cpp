/*
 * Renames a merged-away person's id inside event participants and unresolved parent lists, then
 * drops the entries that have become equal. Renaming has to come first, because it is what creates
 * the repeats. Lists are changed in place, and the earliest of equal entries survives.
 */
#include "duplicates/id_remap.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "model/ids.hpp"

namespace corvane {

void dedupe_id_list(std::vector<std::string>& ids) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(ids.size());
  std::vector<std::string> kept;
  kept.reserve(ids.size());
  // The views point into `kept`, which never reallocates (reserved).
  for (auto& id : ids) {
    if (seen.contains(id)) continue;
    kept.push_back(std::move(id));
    // The view is taken from `kept`, since `id` has just been moved from.
    seen.insert(kept.back());
  }
  ids = std::move(kept);
}

void remap_participant_ids(const std::pair<std::string, std::string>& ids, const std::vector<std::string>& excluded,
                           std::vector<std::string>& participants) {
  for (auto& id : participants)
    if (id == ids.first) id = ids.second;
  // Runs after the renaming, so an excluded new id goes too: [A, C, B] with A to B and B excluded
  // leaves [C].
  if (!excluded.empty())
    std::erase_if(participants, [&](const std::string& id) {
      return std::find(excluded.begin(), excluded.end(), id) != excluded.end();
    });
  dedupe_id_list(participants);
}

void remap_unresolved_parent_ids(UnresolvedLinks& links, const std::string& old_id, const std::string& new_id) {
  for (auto* list : {&links.parents, &links.adoptive_parents, &links.step_parents, &links.foster_parents}) {
    for (auto& entry : *list)
      for (auto& id : entry.resolved)
        if (id == old_id) id = new_id;
    // Only the first two resolved ids make the couple; the lists are short.
    std::vector<UnresolvedCouple> kept;
    std::vector<std::optional<CoupleKey>> keys;
    for (auto& entry : *list) {
      std::optional<CoupleKey> key = couple_key_of_list(entry.resolved);
      bool repeat = false;
      // `keys[i]` belongs to `kept[i]`. Two entries without a key compare equal here, so their
      // links alone decide.
      for (std::size_t i = 0; i < kept.size() && !repeat; ++i) repeat = keys[i] == key && kept[i].links == entry.links;
      if (repeat) continue;
      keys.push_back(std::move(key));
      kept.push_back(std::move(entry));
    }
    *list = std::move(kept);
  }
}

}  // namespace corvane
