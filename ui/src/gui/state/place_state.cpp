/*
 * Computes what the screens show about places from the family tree and the gazetteer: uses,
 * counts, text lists, duplicate groups, ids in use and search terms. A full computation builds one
 * PlaceRefTable and derives the reference-based results from it, ending with a memo for later
 * patching. The memo is usable for that only once adopt_computed_place_state has stamped it with
 * the workspace's revisions. After an edit of place entries, patch_or_rebuild_place_state patches
 * the state if those stamps still fit and otherwise computes everything again.
 */
#include "gui/state/place_state.hpp"
#include "gui/state/derived_order.hpp"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/workspace.hpp"
#include "gui/state/place_state_memo.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/folding.hpp"
#include "model/place_name_key.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_choices.hpp"
#include "places/place_ref_table.hpp"
#include "places/place_texts.hpp"
#include "places/place_walk.hpp"
#include "places/relief.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// Sorting comes first because std::unique drops only neighbouring equals. The argument is taken by
// value, so a caller passing a list it keeps does not have it reordered.
std::vector<std::string> sorted_distinct(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// The first graph_texts entries of `list` come from the graph, and ids[i] belongs to
// list[graph_texts + i]. With 3 graph texts, ids[0] is the entry behind list[3].
struct PlaceTextList {
  std::vector<std::string> list;
  std::size_t graph_texts = 0;
  std::vector<std::string> ids;  // the entry of each gazetteer text
};

// The graph's texts, then each gazetteer text whose place key is new, the
// entries taken in id order so the list does not follow the hash map.
PlaceTextList place_text_list_of(const PlaceRefTable& table, const Gazetteer& places) {
  PlaceTextList out;
  std::vector<std::string>& list = out.list;
  list = distinct_place_texts(table);
  out.graph_texts = list.size();
  std::unordered_set<std::string> keys;
  keys.reserve(list.size() + places.entries.size());
  for (const std::string& t : list) keys.insert(place_name_key(t));

  // Pointers to the map's own items are sorted, which avoids copying entries; they hold because
  // the gazetteer is not changed here.
  std::vector<const std::pair<const std::string, GazetteerEntry>*> entries;
  entries.reserve(places.entries.size());
  for (const auto& item : places.entries) entries.push_back(&item);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return place_id_order(a->first, b->first); });
  for (const auto* item : entries) {
    std::string key = place_name_key(item->second.raw_first_seen);
    // A text without a key is left out, as is one whose key the graph or an earlier entry already
    // has. The insert does both the test and the marking.
    if (key.empty() || !keys.insert(std::move(key)).second) continue;
    // The text and its id are added together; a skipped entry must add neither, or the two lists
    // would no longer line up.
    list.push_back(item->second.raw_first_seen);
    out.ids.push_back(item->first);
  }
  return out;
}

// A text without historical forms gets no entry, so a missing key means there are none.
std::map<std::string, std::vector<std::string>> historical_variants(const std::vector<std::string>& texts,
                                                                    const Gazetteer& places) {
  std::map<std::string, std::vector<std::string>> out;
  if (!places.has_historical_names()) return out;
  for (const std::string& t : texts) {
    std::vector<std::string> forms = historical_name_forms(places, t);
    if (!forms.empty()) out.emplace(t, std::move(forms));
  }
  return out;
}

// Every reference, research persons included: unlinked texts naming
// several places are tallied by place key; linked references and texts
// naming one place give the ids in use. Each distinct text or id is
// handled once, in the order first met.
void tally_references(const PlaceRefTable& table, AmbiguousPlaceTally& ambiguous, std::set<std::string>& used) {
  // These views point into the table's strings, which outlive the function; they become owned
  // strings only when copied into `used` at the end.
  std::unordered_set<std::string_view> ids;
  std::vector<std::uint64_t> unlinked(table.texts.size(), 0);
  std::vector<std::uint32_t> first_order;
  std::vector<std::uint8_t> linked(table.links.size(), 0);
  for (const PlaceRefRow& row : table.rows) {
    if (row.link != kNoPlaceLink) {
      // The exchange marks the link as seen and tells whether it was seen before, so a link used
      // by many rows is inserted once.
      if (!std::exchange(linked[row.link], 1)) ids.insert(table.links[row.link].id);
    } else if (unlinked[row.text]++ == 0) {
      // Three rows with unlinked text 4 leave 4 here once and a count of 3 in unlinked[4].
      first_order.push_back(row.text);
    }
  }
  for (std::uint32_t i : first_order) {
    const PlaceRefText& t = table.texts[i];
    const PlaceResolution& r = t.resolution;
    if (r.kind == PlaceResolution::Kind::One) {
      ids.insert(r.ids.front());
    } else if (r.kind == PlaceResolution::Kind::Many) {
      // Different spellings can share a name key. If one was used 2 times and another 3, the entry
      // ends at 5, with the wording and candidates of the one met first.
      auto [entry, inserted] = ambiguous.try_emplace(t.name_key);
      if (inserted) {
        entry->second.text = std::string(text::trim(t.text));
        entry->second.candidates = r.ids;
      }
      entry->second.count += unlinked[i];
    }
  }
  // Adds to `used` without clearing it, so a caller that wants only this table's ids must pass an
  // empty set.
  used.insert(ids.begin(), ids.end());
}

}  // namespace

bool auto_located_present(const Gazetteer& places) {
  for (const auto& [key, entry] : places.entries) {
    // Places lying within another, places off the map and places without a coordinate do not
    // count, whatever their source.
    if (entry.within || entry.off_map || !entry.coord) continue;
    if (entry.coord->source == CoordSource::GeoNames || entry.coord->source == CoordSource::Guessed) return true;
  }
  return false;
}

// The result is empty when the text resolves to no id or the id has no entry. Names that are empty
// once their diacritics are stripped are left out.
std::vector<std::string> historical_name_forms(const Gazetteer& places, std::string_view text) {
  std::vector<std::string> forms;
  const std::optional<std::string> id = places.resolve_text_to_id(text);
  if (!id) return forms;
  const auto entry = places.entries.find(*id);
  if (entry == places.entries.end()) return forms;
  for (const HistoricalName& name : entry->second.historical_names) {
    std::string folded = strip_diacritics(name.name);
    if (!folded.empty()) forms.push_back(std::move(folded));
  }
  return forms;
}

void refresh_expanded_place_references(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state) {
  auto& expanded = state.expanded_place_references;
  if (expanded.empty()) return;
  // Holds views of the member ids in the state's groups, so both group lists must already be up to
  // date when this function is called and must not change during it.
  std::unordered_set<std::string_view> grouped;
  for (const auto* groups : {&state.namesake_groups, &state.indistinguishable_groups})
    for (const PlaceDisplayGroup& g : *groups)
      for (const PlaceGroupMember& m : g.members) grouped.insert(m.id);
  std::erase_if(expanded, [&](const auto& item) { return !grouped.contains(item.first); });

  for (auto& [id, refs] : expanded) {
    refs = find_place_field_references(tree, places, id);
    if (refs.size() < 2) continue;
    // Each owner's key is built once, not at each comparison. The stable sort keeps several
    // references of one owner in the order they were found.
    std::map<std::string, PlaceReferenceOwnerKey> keys;
    for (const PlaceFieldReference& r : refs)
      if (!keys.contains(r.owner.id)) keys.emplace(r.owner.id, place_reference_owner_key(tree, r.owner.id));
    std::stable_sort(refs.begin(), refs.end(), [&](const PlaceFieldReference& a, const PlaceFieldReference& b) {
      return keys.at(a.owner.id) < keys.at(b.owner.id);
    });
  }
}

// Each use falls into exactly one of located, off the map or unlocated, so the three add up to the
// total. A use with a map coordinate counts as located even if it is also marked off the map. The
// resolved count is a part of the unlocated one: 4 unlocated uses, 3 of them with a note, give 4
// and 3.
PlaceCounts count_place_uses(const std::vector<PlaceUse>& uses) {
  PlaceCounts c;
  for (const PlaceUse& u : uses) {
    ++c.total;
    if (u.has_map_coord) {
      ++c.located;
    } else if (u.off_map) {
      ++c.off_map;
    } else {
      ++c.unlocated;
      if (u.note_id) ++c.unlocated_resolved;
    }
  }
  return c;
}

std::set<std::string> cited_place_ids(const FamilyTree& tree, const Gazetteer& places) {
  const PlaceRefTable table(tree, places);
  AmbiguousPlaceTally ambiguous;
  std::set<std::string> used;
  tally_references(table, ambiguous, used);
  return used;
}

namespace {

void place_state_from(const PlaceRefTable& table, const FamilyTree& tree, const Gazetteer& places,
                      PlaceDerivedState& state, VaultTermIndex& terms) {
  state.place_uses = collect_place_uses(table);
  state.place_counts = count_place_uses(state.place_uses);
  state.auto_located_places_present = auto_located_present(places);
  PlaceTextList texts = place_text_list_of(table, places);
  // Moves only the list out; the graph text count and the ids stay in `texts` for the memo built
  // at the end.
  state.place_text_list = std::move(texts.list);
  state.historical_name_variants = historical_variants(state.place_text_list, places);
  state.namesake_groups = label_place_groups(places.find_namesake_groups(), places);
  state.indistinguishable_groups = label_place_groups(places.find_indistinguishable_groups(), places);

  AmbiguousPlaceTally ambiguous;
  state.used_place_ids.clear();
  tally_references(table, ambiguous, state.used_place_ids);
  state.ambiguous_place_uses.clear();
  state.ambiguous_place_uses.reserve(ambiguous.size());
  // The tally is an ordered map, so the uses come out in the order of their place keys.
  for (auto& [key, use] : ambiguous) state.ambiguous_place_uses.push_back(std::move(use));

  // Must follow the two group lists above, since it drops expanded entries whose id is in neither
  // group list.
  refresh_expanded_place_references(tree, places, state);

  const PlaceRefPlan plan = collect_person_place_refs(table, NewPlaceLevels::AsWritten);
  state.backfill_counts = {plan.new_places.size(), plan.links.size()};

  terms.place_texts = sorted_distinct(state.place_text_list);
  std::vector<std::string> labels, use_texts;
  labels.reserve(state.place_uses.size());
  use_texts.reserve(state.place_uses.size());
  for (const PlaceUse& use : state.place_uses) {
    // Uses with a blank name give no search terms, though they still count among the uses.
    if (text::is_blank(use.name)) continue;
    labels.push_back(place_label_with_region(use));
    use_texts.push_back(use.name);
  }
  terms.place_labels = sorted_distinct(std::move(labels));
  terms.place_use_texts = sorted_distinct(std::move(use_texts));

  // Comes last because the memo is built from the state filled in above.
  state.memo.memo = build_place_state_memo(table, state, texts.graph_texts, std::move(texts.ids));
}

}  // namespace

void compute_place_state(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state,
                         VaultTermIndex& terms) {
  place_state_from(PlaceRefTable(tree, places), tree, places, state, terms);
}

// Gives the same kinds of result, but hands the table the caller's order of persons and families.
void compute_place_state(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state,
                         VaultTermIndex& terms, const TreeIdOrder& order) {
  place_state_from(PlaceRefTable(tree, places, order.persons, order.families), tree, places, state, terms);
}

namespace {

// The process-wide installs the state shows, read by the App.
void set_installed_place_flags(PlaceDerivedState& state) {
  // The pack handle goes at the end of this block.
  if (const std::shared_ptr<const PlacePack> pack = installed_place_pack())
    state.place_pack_summary = std::pair{pack->places, pack->aliases};
  else
    state.place_pack_summary.reset();
  state.relief_installed = cached_installed_relief() != nullptr;
}

}  // namespace

void App::rebuild_place_state() {
  VaultWorkspace* ws = workspace();
  if (ws == nullptr) return;
  compute_place_state(*ws->tree, *ws->place_index, ws->place_state, ws->term_index);
  // The computation does not know the workspace's revisions, so the new memo is stamped here;
  // without that a later patch could not tell whether it fits.
  adopt_computed_place_state(*ws);
}

void adopt_computed_place_state(VaultWorkspace& ws) {
  PlaceDerivedState& state = ws.place_state;
  if (state.memo.memo) {
    state.memo.memo->tree_revision = ws.tree_revision;
    state.memo.memo->data_revision = ws.data_revision;
    state.memo.memo->place_revision = ws.place_revision;
  }
  set_installed_place_flags(state);
}

// `place_revision_before` is the place revision from before `changes` were made. If the memo is
// stamped 7, the revision before was 7 and it is now 8, the changes are all that separates them
// and a patch is tried. A memo stamped 6 has missed something, so everything is rebuilt.
void patch_or_rebuild_place_state(App& app, std::span<const PlaceEntryChange> changes, Revision place_revision_before) {
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return;
  PlaceDerivedState& state = ws->place_state;
  std::shared_ptr<PlaceStateMemo>& memo = state.memo.memo;
  const bool fits = memo && memo->tree_revision == ws->tree_revision && memo->data_revision == ws->data_revision &&
                    memo->place_revision == place_revision_before;
  // The patch is tried only when the memo fits, and a patch that reports failure also leads to the
  // full rebuild, which does its own stamping.
  if (!fits || !patch_place_state(*ws->tree, *ws->place_index, changes, state, ws->term_index)) {
    app.rebuild_place_state();
    return;
  }
  // Only the place revision moves on; the tree and data revisions were found equal to the
  // workspace's above.
  memo->place_revision = ws->place_revision;
  set_installed_place_flags(state);
}

}  // namespace corvane::ui
