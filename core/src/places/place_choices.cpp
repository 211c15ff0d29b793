/*
 * Turns the gazetteer's name lists into a stable list of choices and tallies the family graph's
 * place references against them. Choices are made one name list at a time, because a qualifier
 * depends on which other entries share the list. Counting takes a finished reference table, adds
 * linked and text references up per entry key, then joins those counts to the choices through the
 * lookup key. Texts left over are folded into a choice without a note id or get rows of their own
 * at the end.
 */
#include "places/place_choices.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "i18n/text_args.hpp"
#include "model/place_name_key.hpp"
#include "places/place_ref_table.hpp"
#include "places/place_walk.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// The level keys of one entry, in level order; "" for a blank level.
std::array<std::string, 4> level_keys(const GazetteerEntry& e) {
  // Slots stay aligned with the entry's levels, so the same slot of two entries can be compared
  // directly.
  std::array<std::string, 4> out;
  auto levels = e.hierarchy.levels();
  for (std::size_t i = 0; i < 4; ++i)
    if (levels[i].second) out[i] = place_name_key(*levels[i].second);
  return out;
}

std::string qualifier_text(HierarchyLevel level, std::string_view t) {
  switch (level) {
    case HierarchyLevel::County: return lookup_text_with_args("places.qualifier_county", {{"v", std::string(t)}});
    case HierarchyLevel::Parish: return lookup_text_with_args("places.qualifier_parish", {{"v", std::string(t)}});
    default: return std::string(t);
  }
}

}  // namespace

// Name keys are sorted through pointers into the index, so neither keys nor id lists are copied
// and the output order doesn't follow the index's own iteration order.
std::vector<PlaceChoice> Gazetteer::place_choices() const {
  std::vector<const std::pair<const std::string, std::vector<std::string>>*> names;
  names.reserve(name_index.size());
  for (const auto& item : name_index) names.push_back(&item);
  std::sort(names.begin(), names.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

  std::vector<PlaceChoice> out;
  for (const auto* name : names) name_list_choices(name->second, out);
  return out;
}

// Appends one choice per id that has an entry. With two or more ids, the qualifier is the first
// non-blank level whose key no other entry in the list has, else the id. For example, of two
// namesakes where only one has a county, that county counts as distinct, since a blank never
// equals it.
void Gazetteer::name_list_choices(const std::vector<std::string>& ids, std::vector<PlaceChoice>& out) const {
  std::vector<const GazetteerEntry*> list_entries;
  std::vector<std::array<std::string, 4>> list_keys;
  list_entries.reserve(ids.size());
  list_keys.reserve(ids.size());
  for (const auto& id : ids) {
    auto e = entries.find(id);
    // A null holds the place of an id without an entry, keeping both vectors parallel to the ids.
    list_entries.push_back(e == entries.end() ? nullptr : &e->second);
    list_keys.push_back(e == entries.end() ? std::array<std::string, 4>{} : level_keys(e->second));
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const GazetteerEntry* e = list_entries[i];
    if (!e) continue;
    std::optional<std::string> qualifier;
    if (ids.size() >= 2) {
      auto levels = e->hierarchy.levels();
      for (std::size_t l = 0; l < 4 && !qualifier; ++l) {
        const std::string& own = list_keys[i][l];
        // Also guards the dereference below: a non-empty key means the level has a text.
        if (own.empty()) continue;
        bool shared = false;
        for (std::size_t j = 0; j < ids.size() && !shared; ++j)
          shared = ids[j] != ids[i] && list_entries[j] && list_keys[j][l] == own;
        if (!shared) qualifier = qualifier_text(levels[l].first, *levels[l].second);
      }
      if (!qualifier) qualifier = ids[i];
    }
    out.push_back(PlaceChoice{ids[i], e->raw_first_seen,
                              is_place_note_id(ids[i]) ? std::optional<std::string>(ids[i]) : std::nullopt,
                              std::move(qualifier)});
  }
}

std::string place_choice_lookup(const PlaceChoice& choice) {
  return choice.note_id ? *choice.note_id : place_name_key(choice.name);
}

// The lookup key is taken before the name and note id are moved out of the choice.
PlaceUse place_use_of_choice(const Gazetteer& gazetteer, const TextMap<std::size_t>& counts, PlaceChoice choice) {
  const std::string lookup = place_choice_lookup(choice);
  PlaceUse use;
  if (auto c = counts.find(lookup); c != counts.end()) use.uses = c->second;
  if (auto e = gazetteer.entries.find(lookup); e != gazetteer.entries.end()) {
    use.has_map_coord = gazetteer.coord_for_id(lookup) != nullptr;
    use.off_map = e->second.off_map;
    use.within = e->second.within;
  }
  use.name = std::move(choice.name);
  use.note_id = std::move(choice.note_id);
  use.qualifier = std::move(choice.qualifier);
  return use;
}

std::vector<PlaceUse> collect_place_uses(const FamilyTree& tree, const Gazetteer& gazetteer) {
  return collect_place_uses(PlaceRefTable(tree, gazetteer));
}

std::vector<PlaceUse> collect_place_uses(const PlaceRefTable& table) {
  const Gazetteer& gazetteer = table.gazetteer;
  // Tallied per distinct text first: most references repeat a text, and
  // the texts' answers are already in the table.
  std::vector<std::size_t> per_text(table.texts.size(), 0);
  std::vector<std::uint32_t> first_order;  // texts by first unlinked use
  TextMap<std::size_t> counts;             // by entry key
  counts.reserve(gazetteer.entries.size());
  std::vector<std::size_t> per_link(table.links.size(), 0);
  for (const PlaceRefRow& row : table.rows) {
    // Rows without a person pass this test and are counted.
    if (row.person && row.person->research) continue;
    // One reference: its linked entry, else the one place note its text
    // resolves to, else its name key.
    if (row.link != kNoPlaceLink && table.links[row.link].in_index) {
      ++per_link[row.link];
      continue;
    }
    // Only the first use records the text: five uses give one entry here and a tally of 5.
    if (per_text[row.text]++ == 0) first_order.push_back(row.text);
  }
  // Linked counts go in before the text counts are added: 3 linked uses and 2 by text make 5. In
  // the other order, emplace would leave an existing key alone and lose the 3.
  for (std::size_t l = 0; l < per_link.size(); ++l)
    if (per_link[l] > 0) counts.emplace(table.links[l].id, per_link[l]);
  std::map<std::string, std::pair<std::string, std::size_t>> unresolved;  // name key -> (first text, count)
  // First-use order decides which spelling names an unresolved row when several texts share a name
  // key.
  for (std::uint32_t i : first_order) {
    const PlaceRefText& t = table.texts[i];
    if (t.resolution.kind == PlaceResolution::Kind::One) {
      counts[t.resolution.ids.front()] += per_text[i];
      continue;
    }
    if (t.name_key.empty()) continue;
    auto [it, inserted] = unresolved.try_emplace(t.name_key, std::string(), 0);
    if (inserted) it->second.first = std::string(text::trim(t.text));
    it->second.second += per_text[i];
  }

  std::vector<PlaceUse> out;
  TextMap<std::size_t> unlinked_by_name;  // name key -> first use without a note id
  for (auto& choice : gazetteer.place_choices()) {
    // The size before the push is the index of the row about to be added; the lookup must also
    // precede the move of the choice.
    if (!choice.note_id) unlinked_by_name.try_emplace(place_choice_lookup(choice), out.size());
    out.push_back(place_use_of_choice(gazetteer, counts, std::move(choice)));
  }
  // A text matching several place notes lands here too, and gets its own row unless a choice
  // without a note id has its name key.
  for (auto& [name_key, first] : unresolved) {
    if (auto it = unlinked_by_name.find(name_key); it != unlinked_by_name.end()) {
      out[it->second].uses += first.second;
      continue;
    }
    PlaceUse use;
    use.name = std::move(first.first);
    use.uses = first.second;
    out.push_back(std::move(use));
  }
  return out;
}

// Where no level told namesakes apart, the brackets hold the entry's id.
std::string place_label_with_region(const PlaceUse& use) {
  if (!use.qualifier) return use.name;
  return use.name + " (" + *use.qualifier + ")";
}

}  // namespace corvane
