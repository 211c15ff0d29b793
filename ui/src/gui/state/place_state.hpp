#pragma once
// What the window shows about the places of the open vault (the places
// panel, the place-duplicates list, the backfill prompt, the place pick
// lists), computed in one pass from the family graph and the place index and
// kept in the workspace.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/place_records.hpp"
#include "gui/app/revision.hpp"
#include "gui/state/place_lists.hpp"
#include "model/place_uses.hpp"
#include "places/place_references.hpp"

namespace corvane {
class Gazetteer;
}  // namespace corvane

namespace corvane::ui {

struct TreeIdOrder;

class App;
struct VaultTermIndex;
struct VaultWorkspace;

PlaceCounts count_place_uses(const std::vector<PlaceUse>& uses);

// The ids of the place notes the tree's place references cite: linked
// references and texts naming one place, as the tree stands now.
std::set<std::string> cited_place_ids(const FamilyTree& tree, const Gazetteer& places);

// Recomputes every field of `state` but the pack summary and the relief flag
// (process-wide installs, read by the App), and puts the place texts, labels
// and use texts into `terms`. It also keeps in `state` what a patch needs.
void compute_place_state(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state,
                         VaultTermIndex& terms);
// The same with the tree's id order already taken.
void compute_place_state(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state,
                         VaultTermIndex& terms, const TreeIdOrder& order);

// A state compute_place_state made from the workspace's tree and place
// index (here or on a worker) made the workspace's own: its memo takes the
// workspace's revisions, and the process-wide installs are read.
void adopt_computed_place_state(VaultWorkspace& ws);

// One entry of the place index that a change adds, alters or removes: its
// key, and the name and alias keys it was filed under before the change.
struct PlaceEntryChange {
  std::string key;
  std::vector<std::string> keys_before;
  bool existed_before = false;
};
// The entry `key` as it is filed now (to be taken before the change).
PlaceEntryChange place_entry_change(const Gazetteer& places, std::string_view key);

// What a change of the given entries does to a state that compute_place_state
// made from the same graph and the index before the change: only the texts
// whose name key starts with a key the entries were or are filed under are
// resolved again, only the name lists holding them are listed again. The
// result equals compute_place_state on the changed index. False, with
// nothing touched, when the state keeps nothing to patch or the index's
// name lists are not as a patch needs them.
bool patch_place_state(const FamilyTree& tree, const Gazetteer& places, std::span<const PlaceEntryChange> changes,
                       PlaceDerivedState& state, VaultTermIndex& terms);

// After a change of the given entries (made since the index had revision
// `place_revision_before`): the workspace's state patched when it was built
// on the same graph and that revision, else built again.
void patch_or_rebuild_place_state(App& app, std::span<const PlaceEntryChange> changes, Revision place_revision_before);

}  // namespace corvane::ui
