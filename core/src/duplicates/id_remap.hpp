#pragma once
// Rewriting the references that named a merged-away person so that they name
// the kept one, and dropping the repeats that this creates.
#include <string>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// Removes repeated ids, keeping the first of each; the rest keep their order.
// One pass with a hash set of the ids seen.
void dedupe_id_list(std::vector<std::string>& ids);

// In one event's participant list: `ids.first` becomes `ids.second`, every
// id of `excluded` goes (an event never lists its own person or partners),
// then repeats go.
void remap_participant_ids(const std::pair<std::string, std::string>& ids, const std::vector<std::string>& excluded,
                           std::vector<std::string>& participants);

// In the four unresolved parent lists: resolved ids `old_id` become `new_id`
// (link texts are untouched), then entries that repeat an earlier one (same
// couple key of their first two resolved ids and equal links) go.
// `marriages` and `parent_unions` are not touched.
void remap_unresolved_parent_ids(UnresolvedLinks& links, const std::string& old_id, const std::string& new_id);

}  // namespace corvane
