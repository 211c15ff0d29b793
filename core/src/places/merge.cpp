/*
 * Works out a merge of place notes on copies, leaving the given notes and tree as they are. The
 * plan starts from a copy of the kept note, lets the take_ helpers fill it from the absorbed
 * notes, and then walks the tree for references to them. The undo snapshot repeats that walk to
 * record old ids, so it must be taken before the references are changed. The merge_cell functions
 * supply the text for comparison rows, where an empty result becomes a dash.
 */
#include "places/merge.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "load/id_numbers.hpp"
#include "model/place_name_key.hpp"
#include "places/gazetteer.hpp"
#include "text.hpp"

namespace corvane {

namespace {

constexpr std::string_view kEmptyCell = "\u2014";
constexpr std::string_view kCellSeparator = " \u00B7 ";

bool has_coordinates(const PlaceNote& n) { return n.lat && n.lon; }

// A level holding just white space counts as missing, so such a note can still inherit a
// hierarchy.
bool has_hierarchy(const PlaceNote& n) {
  for (const auto* level : {&n.county, &n.region, &n.country, &n.parish})
    if (*level && !text::is_blank(**level)) return true;
  return false;
}

// Gives the first note with the id, or null. The pointer leads into the caller's list and is valid
// as long as that list is.
const PlaceNote* note_with_id(std::span<const PlaceNote> notes, std::string_view id) {
  auto it = std::find_if(notes.begin(), notes.end(), [&](const PlaceNote& n) { return n.id == id; });
  return it == notes.end() ? nullptr : &*it;
}

// The coordinates a note can pass on, weakest first: guessed, placed only
// within another place, found in the place data or online, set by hand.
int coordinate_strength(const PlaceNote& n) {
  // The order of the tests matters: a guessed position scores 1 even with a within value, and a
  // manual one with a within value scores 2, below a found position at 3.
  if (n.source == CoordSource::Guessed) return 1;
  if (place_note_within(n)) return 2;
  if (n.source == CoordSource::Manual) return 4;
  return 3;
}

// An empty value erases the field, so no earlier within survives beside coordinates it does not
// belong to.
void set_within(PlaceNote& n, const std::optional<std::string>& within) {
  if (within)
    n.custom_fields.insert_or_assign("within", YamlValue::string(*within));
  else
    n.custom_fields.erase("within");
}

// The qualifying note with the strongest coordinates; the earlier one on a tie.
const PlaceNote* coordinate_holder(const std::vector<const PlaceNote*>& candidates) {
  const PlaceNote* holder = nullptr;
  for (const PlaceNote* n : candidates) {
    // A note marked off the map cannot pass on its position, even when it has both coordinates.
    if (!has_coordinates(*n) || place_note_off_map(*n)) continue;
    if (!holder || coordinate_strength(*n) > coordinate_strength(*holder)) holder = n;
  }
  return holder;
}

void take_coordinates(PlaceNote& into, const PlaceNote& holder) {
  into.lat = holder.lat;
  into.lon = holder.lon;
  into.source = holder.source;
  // The holder lies in the caller's list while into is the plan's copy, even when the kept note is
  // its own holder. Were they one object, this erase would lose the within value that is read from
  // the holder below.
  into.custom_fields.erase("within");
  into.custom_fields.erase("on_map");
  set_within(into, place_note_within(holder));
  // The display name goes with the position, but a holder without one leaves the kept note's own
  // in place.
  if (holder.display_name) into.display_name = holder.display_name;
}

// The kept note's name and aliases are entered first, so an absorbed name with the same key adds
// nothing. Of several absorbed spellings with one key, the first met is added, trimmed.
void take_aliases(PlaceNote& into, const std::vector<const PlaceNote*>& absorbed) {
  std::unordered_set<std::string> seen;
  seen.insert(place_name_key(into.name));
  for (const auto& alias : into.aliases) seen.insert(place_name_key(alias));
  auto offer = [&](std::string_view text) {
    std::string_view trimmed = text::trim(text);
    if (trimmed.empty()) return;
    if (seen.insert(place_name_key(trimmed)).second) into.aliases.emplace_back(trimmed);
  };
  for (const PlaceNote* n : absorbed) {
    offer(n->name);
    for (const auto& alias : n->aliases) offer(alias);
  }
}

void take_historical_names(PlaceNote& into, const std::vector<const PlaceNote*>& absorbed) {
  for (const PlaceNote* n : absorbed)
    for (const HistoricalName& h : n->historical_names) {
      // A repeat must match in both dates and in name key, so one name used in two periods stays
      // as two entries. The check runs against the growing list, which also drops repeats among
      // the absorbed notes.
      std::string key = place_name_key(h.name);
      bool known = std::any_of(into.historical_names.begin(), into.historical_names.end(), [&](const HistoricalName& k) {
        return k.from == h.from && k.to == h.to && place_name_key(k.name) == key;
      });
      if (!known) into.historical_names.push_back(h);
    }
}

// All four levels come from one note, the first that has a hierarchy, so a region is never paired
// with another note's country. A kept note with even one filled level takes nothing.
void take_hierarchy(PlaceNote& into, const std::vector<const PlaceNote*>& absorbed) {
  if (has_hierarchy(into)) return;
  auto from = std::find_if(absorbed.begin(), absorbed.end(), [](const PlaceNote* n) { return has_hierarchy(*n); });
  if (from == absorbed.end()) return;
  into.county = (*from)->county;
  into.region = (*from)->region;
  into.country = (*from)->country;
  into.parish = (*from)->parish;
}

void take_bodies(PlaceNote& into, const std::vector<const PlaceNote*>& absorbed) {
  for (const PlaceNote* n : absorbed) {
    if (!n->notes) continue;
    std::string_view body = text::trim(*n->notes);
    // A body that is only the heading a new place note starts with says nothing.
    if (body.empty() || body == "# " + std::string(text::trim(n->name))) continue;
    // Trailing space is cut before each section is added, so sections stay one blank line apart:
    // "A\n" with body "B" becomes "A\n\n## heading\n\nB\n". When no body qualifies, the kept text
    // is not touched at all.
    std::string merged(text::trim_end(into.notes.value_or(std::string())));
    merged += "\n\n## ";
    merged += lookup_text_with_args("places_merge.merged_from", {{"id", n->id}});
    merged += "\n\n";
    merged += body;
    merged += "\n";
    into.notes = std::move(merged);
  }
}

// Calls fn(owner, slot, id) for every reference whose id `wanted` accepts:
// persons, then families, each by id in byte order.
template <class Wanted, class Fn>
void for_each_ref_to(const FamilyTree& tree, Wanted&& wanted, Fn&& fn) {
  auto visit = [&](PlaceRefOwner::Kind kind, const std::string& owner, PlaceRefSlot slot, const PlaceRef& ref) {
    if (ref.id && wanted(ref.id->value)) fn(PlaceRefOwner{kind, owner}, slot, ref.id->value);
  };
  walk_place_refs_in_id_order(
      tree,
      [&](const Person& p, PlaceRefSlot slot, const PlaceRef& ref) {
        visit(PlaceRefOwner::Kind::Person, p.id, slot, ref);
      },
      [&](const Family& f, PlaceRefSlot slot, const Event& e) {
        // The dereference relies on the walk passing only family events that have a place.
        visit(PlaceRefOwner::Kind::Family, f.id, slot, *e.place);
      });
}

}  // namespace

std::optional<std::string> choose_kept_place_note(std::span<const PlaceNote> notes) {
  struct Rank {
    bool manual;
    bool hierarchy;
    std::optional<std::uint64_t> number;
  };
  auto rank = [](const PlaceNote& n) {
    // Manual counts only with both coordinates present; the source alone does not raise a note's
    // rank.
    return Rank{has_coordinates(n) && n.source == CoordSource::Manual, has_hierarchy(n), parse_id_number('L', n.id)};
  };
  // Strict order, false for equal ranks. A manual L9 beats an L2 that only has a hierarchy; with
  // equal flags L2 beats L10, since the ids compare as numbers, and an id that parses beats one
  // that does not.
  auto better = [](const Rank& a, const Rank& b) {
    if (a.manual != b.manual) return a.manual;
    if (a.hierarchy != b.hierarchy) return a.hierarchy;
    if (a.number && b.number) return *a.number < *b.number;
    return a.number.has_value() && !b.number.has_value();
  };
  if (notes.empty()) return std::nullopt;
  const PlaceNote* chosen = &notes.front();
  Rank chosen_rank = rank(*chosen);
  for (const PlaceNote& n : notes.subspan(1)) {
    Rank r = rank(n);
    if (better(r, chosen_rank)) {
      chosen = &n;
      chosen_rank = r;
    }
  }
  return chosen->id;
}

PlaceMergePlan plan_place_merge(const FamilyTree& tree, std::span<const PlaceNote> notes, std::string_view kept_id,
                                std::span<const std::string> merge_ids) {
  PlaceMergePlan plan;
  const PlaceNote* kept = note_with_id(notes, kept_id);
  if (!kept) {
    plan.note.id = std::string(kept_id);
    return plan;
  }

  // A merge id named twice is absorbed once.
  std::vector<const PlaceNote*> absorbed;
  for (const std::string& id : merge_ids) {
    if (id == kept_id) continue;
    const PlaceNote* n = note_with_id(notes, id);
    // Comparing pointers is enough to find repeats, because the lookup gives the same note for the
    // same id each time.
    if (!n || std::find(absorbed.begin(), absorbed.end(), n) != absorbed.end()) continue;
    absorbed.push_back(n);
    // Notes without a place-note id are merged but neither removed nor
    // pointed away from.
    if (is_place_note_id(n->id)) plan.absorbed_ids.push_back(n->id);
  }

  plan.note = *kept;
  // The kept note goes first so that it wins ties: if it and an absorbed note both score 3, its
  // own coordinates stay. With no usable holder, its position fields are left alone.
  std::vector<const PlaceNote*> with_kept{kept};
  with_kept.insert(with_kept.end(), absorbed.begin(), absorbed.end());
  if (const PlaceNote* holder = coordinate_holder(with_kept)) take_coordinates(plan.note, *holder);
  take_aliases(plan.note, absorbed);
  take_historical_names(plan.note, absorbed);
  take_hierarchy(plan.note, absorbed);
  take_bodies(plan.note, absorbed);

  if (!plan.absorbed_ids.empty()) {
    // The set holds views into plan.absorbed_ids, so that list must be complete by now and stay
    // unchanged during the walk.
    std::unordered_set<std::string_view> ids(plan.absorbed_ids.begin(), plan.absorbed_ids.end());
    for_each_ref_to(
        tree, [&](const std::string& id) { return ids.contains(id); },
        [&](PlaceRefOwner owner, PlaceRefSlot slot, const std::string&) {
          plan.sites.push_back(PlaceRefSite{std::move(owner), slot});
        });
  }
  return plan;
}

// Run this on the tree the plan was made from, while its references still carry the absorbed ids;
// once they point to the kept note, the walk no longer finds them.
PlaceMergeUndo snapshot_place_merge(const PlaceMergePlan& plan, const FamilyTree& tree,
                                    std::span<const PlaceNote> notes) {
  PlaceMergeUndo undo;
  const auto& ids = plan.absorbed_ids;
  auto absorbed = [&](std::string_view id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  if (!ids.empty())
    for_each_ref_to(tree, absorbed, [&](PlaceRefOwner owner, PlaceRefSlot slot, const std::string& id) {
      undo.refs.push_back(MergedPlaceRef{std::move(owner), slot, id});
    });
  // The copies come from the list, in its order, because plan.note already holds the merged
  // content and serves here just for its id. An absorbed note left out of absorbed_ids is not
  // copied.
  for (const PlaceNote& n : notes)
    if (n.id == plan.note.id || absorbed(n.id)) undo.notes.push_back(n);
  return undo;
}

// Each note yields exactly one cell, in list order, so rows built from the same notes line up by
// column.
MergeOverlayRow merge_overlay_row(std::span<const PlaceNote> notes, std::string_view key, MergeCell cell) {
  MergeOverlayRow row;
  row.label = lookup_text(key);
  row.cells.reserve(notes.size());
  for (const PlaceNote& n : notes) {
    std::string text = cell(n);
    row.cells.push_back(text.empty() ? std::string(kEmptyCell) : std::move(text));
  }
  return row;
}

std::string merge_cell_name(const PlaceNote& note) { return note.name; }

std::string merge_cell_hierarchy(const PlaceNote& note) {
  std::string out;
  for (const auto* level : {&note.county, &note.region, &note.country, &note.parish}) {
    if (!*level) continue;
    std::string_view t = text::trim(**level);
    if (t.empty()) continue;
    if (!out.empty()) out += kCellSeparator;
    out += t;
  }
  return out;
}

// Rounded for display: 50.06143 appears as 50.061, so the text must not be read back as a
// position.
std::string merge_cell_coordinates(const PlaceNote& note) {
  if (!has_coordinates(note)) return {};
  std::string_view key;
  switch (note.source) {
    case CoordSource::Manual: key = "places_merge.coord_manual"; break;
    case CoordSource::GeoNames: key = "places_merge.coord_geo"; break;
    case CoordSource::Online: key = "places_merge.coord_online"; break;
    case CoordSource::Guessed: key = "places_merge.coord_guessed"; break;
  }
  return fmt::format("{:.3f}, {:.3f}{}{}", *note.lat, *note.lon, kCellSeparator, lookup_text(key));
}

std::string merge_cell_former_names(const PlaceNote& note) {
  std::string out;
  for (const HistoricalName& h : note.historical_names) {
    if (!out.empty()) out += ", ";
    out += h.name;
  }
  return out;
}

}  // namespace corvane
