#include "gui/state/place_state.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "gui/app/app.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/folding.hpp"
#include "model/place_name_key.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_choices.hpp"
#include "places/place_texts.hpp"
#include "places/place_walk.hpp"
#include "places/relief.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

std::vector<std::string> sorted_distinct(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

bool auto_located_present(const Gazetteer& places) {
  for (const auto& [key, entry] : places.entries) {
    if (entry.within || entry.off_map || !entry.coord) continue;
    if (entry.coord->source == CoordSource::GeoNames || entry.coord->source == CoordSource::Guessed) return true;
  }
  return false;
}

// The graph's texts, then each gazetteer text whose place key is new, the
// entries taken in id order so the list does not follow the hash map.
std::vector<std::string> place_text_list_of(const FamilyTree& tree, const Gazetteer& places) {
  std::vector<std::string> list = distinct_place_texts(tree);
  std::unordered_set<std::string> keys;
  keys.reserve(list.size() + places.entries.size());
  for (const std::string& t : list) keys.insert(place_name_key(t));

  std::vector<const std::pair<const std::string, GazetteerEntry>*> entries;
  entries.reserve(places.entries.size());
  for (const auto& item : places.entries) entries.push_back(&item);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return place_id_order(a->first, b->first); });
  for (const auto* item : entries) {
    std::string key = place_name_key(item->second.raw_first_seen);
    if (key.empty() || !keys.insert(std::move(key)).second) continue;
    list.push_back(item->second.raw_first_seen);
  }
  return list;
}

std::map<std::string, std::vector<std::string>> historical_variants(const std::vector<std::string>& texts,
                                                                    const Gazetteer& places) {
  std::map<std::string, std::vector<std::string>> out;
  if (!places.has_historical_names()) return out;
  for (const std::string& t : texts) {
    const std::optional<std::string> id = places.resolve_text_to_id(t);
    if (!id) continue;
    const auto entry = places.entries.find(*id);
    if (entry == places.entries.end()) continue;
    std::vector<std::string> forms;
    for (const HistoricalName& name : entry->second.historical_names) {
      std::string folded = strip_diacritics(name.name);
      if (!folded.empty()) forms.push_back(std::move(folded));
    }
    if (!forms.empty()) out.emplace(t, std::move(forms));
  }
  return out;
}

// One walk over every reference, research persons included: unlinked texts
// naming several places are tallied by place key; linked references and
// texts naming one place give the ids in use. A text is resolved once.
void tally_references(const FamilyTree& tree, const Gazetteer& places, AmbiguousPlaceTally& ambiguous,
                      std::set<std::string>& used) {
  std::unordered_map<std::string_view, PlaceResolution> resolved;
  auto visit = [&](const PlaceRef& ref) {
    if (ref.id) {
      used.insert(ref.id->value);
      return;
    }
    auto [it, fresh] = resolved.try_emplace(ref.text);
    if (fresh) it->second = places.resolve_text(ref.text);
    const PlaceResolution& r = it->second;
    if (r.kind == PlaceResolution::Kind::One) {
      used.insert(r.ids.front());
    } else if (r.kind == PlaceResolution::Kind::Many) {
      auto [entry, inserted] = ambiguous.try_emplace(place_name_key(ref.text));
      if (inserted) {
        entry->second.text = std::string(text::trim(ref.text));
        entry->second.candidates = r.ids;
      }
      ++entry->second.count;
    }
  };
  walk_place_refs_in_id_order(
      tree, [&](const Person&, PlaceRefSlot, const PlaceRef& ref) { visit(ref); },
      [&](const Family&, PlaceRefSlot, const Event& e) { visit(*e.place); });
}

// Keeps the expanded places that are still in a group and lists their
// fields again, ordered by owner when there are several.
void refresh_expanded(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state) {
  auto& expanded = state.expanded_place_references;
  if (expanded.empty()) return;
  std::unordered_set<std::string_view> grouped;
  for (const auto* groups : {&state.namesake_groups, &state.indistinguishable_groups})
    for (const PlaceDisplayGroup& g : *groups)
      for (const PlaceGroupMember& m : g.members) grouped.insert(m.id);
  std::erase_if(expanded, [&](const auto& item) { return !grouped.contains(item.first); });

  for (auto& [id, refs] : expanded) {
    refs = find_place_field_references(tree, places, id);
    if (refs.size() < 2) continue;
    std::map<std::string, PlaceReferenceOwnerKey> keys;
    for (const PlaceFieldReference& r : refs)
      if (!keys.contains(r.owner.id)) keys.emplace(r.owner.id, place_reference_owner_key(tree, r.owner.id));
    std::stable_sort(refs.begin(), refs.end(), [&](const PlaceFieldReference& a, const PlaceFieldReference& b) {
      return keys.at(a.owner.id) < keys.at(b.owner.id);
    });
  }
}

}  // namespace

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

void compute_place_state(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state,
                         VaultTermIndex& terms) {
  state.place_uses = collect_place_uses(tree, places);
  state.place_counts = count_place_uses(state.place_uses);
  state.auto_located_places_present = auto_located_present(places);
  state.place_text_list = place_text_list_of(tree, places);
  state.historical_name_variants = historical_variants(state.place_text_list, places);
  state.namesake_groups = label_place_groups(places.find_namesake_groups(), places);
  state.indistinguishable_groups = label_place_groups(places.find_indistinguishable_groups(), places);

  AmbiguousPlaceTally ambiguous;
  state.used_place_ids.clear();
  tally_references(tree, places, ambiguous, state.used_place_ids);
  state.ambiguous_place_uses.clear();
  state.ambiguous_place_uses.reserve(ambiguous.size());
  for (auto& [key, use] : ambiguous) state.ambiguous_place_uses.push_back(std::move(use));

  refresh_expanded(tree, places, state);

  const PlaceRefPlan plan = collect_person_place_refs(tree, places);
  state.backfill_counts = {plan.new_places.size(), plan.links.size()};

  terms.place_texts = sorted_distinct(state.place_text_list);
  std::vector<std::string> labels, use_texts;
  labels.reserve(state.place_uses.size());
  use_texts.reserve(state.place_uses.size());
  for (const PlaceUse& use : state.place_uses) {
    if (text::is_blank(use.name)) continue;
    labels.push_back(place_label_with_region(use));
    use_texts.push_back(use.name);
  }
  terms.place_labels = sorted_distinct(std::move(labels));
  terms.place_use_texts = sorted_distinct(std::move(use_texts));
}

void App::rebuild_place_state() {
  VaultWorkspace* ws = workspace();
  if (ws == nullptr) return;
  compute_place_state(ws->tree, ws->place_index, ws->place_state, ws->term_index);
  PlaceDerivedState& state = ws->place_state;
  // The pack handle goes at the end of this block.
  if (const std::shared_ptr<const PlacePack> pack = installed_place_pack())
    state.place_pack_summary = std::pair{pack->places, pack->aliases};
  else
    state.place_pack_summary.reset();
  state.relief_installed = cached_installed_relief() != nullptr;
}

}  // namespace corvane::ui
