#pragma once
// What a change of a few place entries needs to patch the place state
// instead of building it again: every distinct place text of the graph with
// its references counted and its resolution, the tallies the state sums from
// them, and where each name list's rows and groups sit in the state's lists.
// Built with the state from one graph and place index (compute_place_state);
// good while the graph is unchanged and the index changes only through the
// entries a patch is told of.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/place_records.hpp"
#include "gui/app/revision.hpp"
#include "model/place_uses.hpp"
#include "places/gazetteer.hpp"
#include "places/person_place_refs.hpp"

namespace corvane {
struct PlaceRefTable;
}  // namespace corvane

namespace corvane::ui {

inline constexpr std::uint32_t kNoPlaceRow = std::numeric_limits<std::uint32_t>::max();

// One distinct place text of the graph. "Bare" references carry no id;
// "loose" ones count for the place uses as unlinked: bare ones and those
// whose id names no entry. Counts and first rows of loose and of "uses" are
// over the references of persons not marked research and of families.
struct PlaceMemoText {
  std::string text;  // as met first
  std::string name_key;
  PlaceResolution resolution;  // against the index, when `resolved`
  bool resolved = false;
  std::uint32_t bare_all = 0, bare_uses = 0;
  std::uint32_t first_bare_all = kNoPlaceRow, first_bare_uses = kNoPlaceRow;
  std::uint32_t loose_uses = 0;
  std::uint32_t first_loose_uses = kNoPlaceRow;
  std::vector<std::uint32_t> links;  // into PlaceStateMemo::links
  // What the text adds to the tallies now.
  std::string counted_id;  // the one place its loose references count for
  std::uint32_t counted_uses = 0;
  std::string used_id;  // the one place its bare references put in use
  UnlinkedPlaceTarget target;  // where the backfill links its bare references
};

// The references of one text that carry one id.
struct PlaceMemoLink {
  std::string id;
  std::uint32_t text = 0;
  std::uint32_t uses = 0;
  std::uint32_t first_uses = kNoPlaceRow;
};

struct PlaceStateMemo {
  // The graph, its derived lists (which replace the term lists) and the
  // index the memo was built or last patched on.
  Revision tree_revision = 0;
  Revision data_revision = 0;
  Revision place_revision = 0;
  // False when the index's name lists do not hold exactly the entries of
  // their name: no patch is then attempted.
  bool usable = true;

  std::vector<PlaceMemoText> texts;
  std::vector<std::uint32_t> by_key;  // text indexes by name key, then index
  std::vector<PlaceMemoLink> links;
  TextMap<std::vector<std::uint32_t>> links_by_id;

  TextMap<std::size_t> use_counts;       // what collect_place_uses counts per entry
  TextMap<std::uint32_t> used_refs;      // holders of each id in used_place_ids
  std::map<std::string, std::pair<std::string, std::size_t>> unresolved;  // name key -> (first text, count)
  std::vector<std::string> ambiguous_keys;  // the name key of each ambiguous use
  std::uint64_t backfill_links = 0;
  std::map<NewPlaceKey, std::uint32_t> backfill_new;  // texts per new place

  // The name-list key of each choice row of place_uses, then the name key
  // of each unresolved row after them.
  std::vector<std::string> use_row_keys;
  std::size_t choice_rows = 0;
  TextMap<std::uint32_t> label_refs;     // rows giving each place label
  TextMap<std::uint32_t> use_text_refs;  // rows giving each use text

  // place_text_list: the graph's texts (sorted), then one text per new name
  // key in id order.
  std::size_t graph_texts = 0;
  std::vector<std::pair<std::string, std::string>> graph_text_keys;  // (key, text) by key
  std::vector<std::string> list_ids;  // the id of each gazetteer text of the list
  std::map<std::string, std::pair<std::string, std::string>> list_items;  // key -> (id, text)
  bool had_historical = false;

  std::vector<std::string> namesake_keys;  // the name list of each namesake group
  std::vector<std::string> indistinct_keys;
};

// The memo of a state compute_place_state has just made from `table`; the
// place text list held `graph_texts` texts of the graph, then the texts of
// the entries `list_ids`. Revisions are left 0.
std::shared_ptr<PlaceStateMemo> build_place_state_memo(const PlaceRefTable& table, const PlaceDerivedState& state,
                                                       std::size_t graph_texts, std::vector<std::string> list_ids);

// Pieces of compute_place_state that a patch does again.
bool auto_located_present(const Gazetteer& places);
// The folded historical names of the place a text resolves to.
std::vector<std::string> historical_name_forms(const Gazetteer& places, std::string_view text);
// Keeps the expanded places that are still in a group and lists their
// fields again, ordered by owner when there are several.
void refresh_expanded_place_references(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state);

}  // namespace corvane::ui
