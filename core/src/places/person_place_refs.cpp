/*
 * Links the place references of persons and families that have no id yet, in two stages.
 * collect_person_place_refs only reads: it walks the rows of a PlaceRefTable and lets PlanBuilder
 * choose an existing place or a new one for each open reference. materialize_place_notes then
 * numbers the new places, adds them to the gazetteer and writes the ids into the tree. The plan
 * names its targets by owner id and list position, so the lists in the tree must not be reordered
 * between the two stages.
 */
#include "places/person_place_refs.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "logging.hpp"
#include "model/place_name_key.hpp"
#include "places/place_ref_table.hpp"
#include "places/region_country.hpp"
#include "vault/counters.hpp"

namespace corvane {

namespace {

constexpr const char* kPersonPlaceRefsLog = "corvane_core::places";

// Gathers the links and new places of one plan. It keeps references to the gazetteer and the
// texts, so both must outlive it, and the gazetteer must not change while it works.
class PlanBuilder {
 public:
  PlanBuilder(const Gazetteer& g, const std::vector<PlaceRefText>& texts, NewPlaceLevels levels)
      : g_(g), levels_(levels), texts_(texts), by_text_(texts.size()) {}

  // The answer depends only on the text and the (unchanged) gazetteer, so
  // a text met again reuses it.
  void visit(PlaceRefOwner::Kind kind, const std::string& owner, PlaceRefSlot slot, const PlaceRef& ref,
             const PlaceRefText& text, std::uint32_t index) {
    if (ref.id) return;  // linked references are never revisited
    auto& memo = by_text_[index];
    // The outer optional tells whether the text was met before and the inner one whether it has a
    // target, so a text without a target is not worked out again either.
    if (!memo) memo = target_of(ref.text, text.resolution);
    if (!*memo) return;
    plan.links.push_back(PlaceRefLink{PlaceRefOwner{kind, owner}, slot, **memo});
  }

  PlaceRefPlan plan;

 private:
  std::optional<PlaceRefTarget> target_of(const std::string& text, const PlaceResolution& r) {
    UnlinkedPlaceTarget target = unlinked_place_target(g_, text, r);
    if (auto* id = std::get_if<std::string>(&target))
      return PlaceRefTarget{PlaceRefTarget::Kind::Existing, std::move(*id), 0};
    auto* key = std::get_if<NewPlaceKey>(&target);
    if (!key) return std::nullopt;
    // The map value is the index that the new note will get in plan.new_places. A later text with
    // the same key finds the entry and shares that note, whose name and levels come from the first
    // text.
    auto [it, inserted] = new_places_.try_emplace(std::move(*key), plan.new_places.size());
    if (inserted) {
      // A text that ends with a region gets its country, read where need be
      // in the country of the graph's other places: the built-in tables are
      // read only for a text of more than one piece.
      PlaceQuery q = levels_ == NewPlaceLevels::AsWritten || split_place_text(text).size() < 2
                         ? split_place_text_levels(text)
                         : split_place_text_levels_with_country(text, builtin_region_names(), context());
      PlaceNote note;
      note.name = std::move(q.name);
      note.county = std::move(q.hierarchy.county);
      note.region = std::move(q.hierarchy.region);
      note.country = std::move(q.hierarchy.country);
      note.parish = std::move(q.hierarchy.parish);
      plan.new_places.push_back(std::move(note));
    }
    return PlaceRefTarget{PlaceRefTarget::Kind::New, {}, it->second};
  }

  // The countries of all the graph's place texts, counted once.
  const CountryContext& context() {
    if (!context_) {
      std::vector<std::string_view> texts;
      texts.reserve(texts_.size());
      for (const PlaceRefText& text : texts_) texts.push_back(text.text);
      context_ = country_context_of(texts, builtin_region_names());
    }
    return *context_;
  }

  const Gazetteer& g_;
  NewPlaceLevels levels_;
  const std::vector<PlaceRefText>& texts_;
  std::optional<CountryContext> context_;
  std::map<NewPlaceKey, std::size_t> new_places_;
  // Per text of the table: unset until met, then the target or none.
  std::vector<std::optional<std::optional<PlaceRefTarget>>> by_text_;
};

using Slot = PlaceRefSlot::Kind;

// The first of `count` new place numbers above the highest place id and
// the vault's counter; none when the block would pass the largest number.
std::optional<std::uint64_t> reserve_place_numbers(const Gazetteer& g, std::uint64_t count) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t floor = highest_place_number(g.entries);
  // Without a vault folder there is no counter, so numbering goes on from the highest id: with 7
  // as the highest and a count of 3, the block is 8 to 10.
  if (g.root.empty()) {
    if (count > kMax - floor) return std::nullopt;
    return floor + 1;
  }
  // The counter refuses a block it cannot hold: no number is given twice.
  auto first = reserve_id_block(g.root, IdKind::Place, floor, count);
  // The block has to start above every existing place number and its last number, first + count -
  // 1, has to fit. This needs a count of at least 1, which the caller ensures, because count - 1
  // would wrap around at 0.
  if (!first || *first <= floor || count - 1 > kMax - *first) return std::nullopt;
  return *first;
}

}  // namespace

// Decides what an unlinked text stands for: nothing when its name gives no key, an existing id, or
// the key of a place to create. The empty cases are tested first, so such a text stays unlinked
// whatever its resolution says.
UnlinkedPlaceTarget unlinked_place_target(const Gazetteer& g, std::string_view text, const PlaceResolution& r) {
  auto pieces = split_place_text(text);
  if (pieces.empty()) return std::monostate{};
  std::string name_key = place_name_key(pieces.front());
  if (name_key.empty()) return std::monostate{};
  std::vector<std::string> level_keys;
  const std::size_t n = pieces.size();
  // Takes at most the last four pieces after the name. With six pieces j runs from 2 to 5, so the
  // second piece is left out; with a single piece the loop does not run.
  for (std::size_t j = n - std::min<std::size_t>(n - 1, 4); j < n; ++j)
    if (auto k = place_name_key(pieces[j]); !k.empty()) level_keys.push_back(std::move(k));
  // Sorted and without duplicates, the levels compare as a set, so two texts that differ only in
  // the order of their levels get the same key.
  std::sort(level_keys.begin(), level_keys.end());
  level_keys.erase(std::unique(level_keys.begin(), level_keys.end()), level_keys.end());

  if (r.kind == PlaceResolution::Kind::One) return r.ids.front();
  if (r.kind == PlaceResolution::Kind::Many) {
    // Among several candidates the first whose levels equal the written ones exactly is taken. A
    // candidate with one level more or less does not count, and if none fits the text becomes a
    // new place.
    for (const auto& id : r.ids) {
      auto e = g.entries.find(id);
      if (e == g.entries.end()) continue;
      std::vector<std::string> admin = e->second.admin;
      std::sort(admin.begin(), admin.end());
      admin.erase(std::unique(admin.begin(), admin.end()), admin.end());
      if (admin == level_keys) return id;
    }
  }
  return NewPlaceKey{std::move(name_key), std::move(level_keys)};
}

// The table is a temporary that lives until the call returns, which covers the whole time the
// builder refers to it.
PlaceRefPlan collect_person_place_refs(const FamilyTree& tree, const Gazetteer& gazetteer) {
  return collect_person_place_refs(PlaceRefTable(tree, gazetteer));
}

PlaceRefPlan collect_person_place_refs(const PlaceRefTable& table, NewPlaceLevels levels) {
  PlanBuilder b(table.gazetteer, table.texts, levels);
  // A row adds one link at most, so this is enough for all of them.
  b.plan.links.reserve(table.rows.size());
  using Owner = PlaceRefOwner::Kind;
  for (const PlaceRefRow& row : table.rows) {
    // A row without a person must have a family, which is read without a test.
    if (row.person)
      b.visit(Owner::Person, row.person->id, row.slot, *row.ref, table.text_of(row), row.text);
    else
      b.visit(Owner::Family, row.family->id, row.slot, *row.ref, table.text_of(row), row.text);
  }
  // The plan is a member and not a local variable, so without the move it would be copied.
  return std::move(b.plan);
}

// Finds the reference a link describes, or null when the owner, the fact, the list position or the
// place is not there. The pointer leads into the tree and is only good until the list holding it
// changes.
PlaceRef* place_ref_at(FamilyTree& tree, const PlaceRefLink& link) {
  auto place_of = [](auto& fact) -> PlaceRef* { return fact.place ? &*fact.place : nullptr; };
  auto at = [&](auto& list, std::size_t i) -> PlaceRef* { return i < list.size() ? place_of(list[i]) : nullptr; };
  const PlaceRefSlot& s = link.slot;
  if (link.owner.kind == PlaceRefOwner::Kind::Family) {
    auto f = tree.families.find(link.owner.id);
    // Families have places only in their events; any other slot kind gives null.
    if (f == tree.families.end() || s.kind != Slot::EventAt) return nullptr;
    return at(f->second.events, s.index);
  }
  auto p = tree.persons.find(link.owner.id);
  if (p == tree.persons.end()) return nullptr;
  Person& person = p->second;
  switch (s.kind) {
    case Slot::Birth: return person.birth ? place_of(*person.birth) : nullptr;
    case Slot::Death: return person.death ? place_of(*person.death) : nullptr;
    case Slot::EventAt: return at(person.events, s.index);
    case Slot::AttributeAt: return at(person.attributes, s.index);
    case Slot::UnresolvedUnionEventAt: {
      auto unions = person.unresolved_marriages();
      return s.index < unions.size() ? at(unions[s.index].events, s.event) : nullptr;
    }
  }
  return nullptr;
}

// Takes the plan by value because the new notes are changed and emptied on the way. Returns the
// ids of the places it added, in the order of plan.new_places.
std::vector<std::string> materialize_place_notes(PlaceRefPlan plan, FamilyTree& tree, Gazetteer& gazetteer) {
  std::vector<std::string> ids;
  const std::uint64_t n = plan.new_places.size();
  if (n > 0) {
    if (auto first = reserve_place_numbers(gazetteer, n)) {
      ids.reserve(plan.new_places.size());
      for (std::uint64_t j = 0; j < n; ++j) {
        PlaceNote& note = plan.new_places[j];
        note.id = fmt::format("L{}", *first + j);
        // The note goes to the gazetteer before its id is moved into the list, as it would
        // otherwise be added without one. With 8 as the first number the ids are L8, L9 and so on.
        gazetteer.add_place_note(note);
        ids.push_back(std::move(note.id));
      }
    } else {
      LOG_WARN(kPersonPlaceRefsLog, "no place numbers left for {} new places: their references stay unlinked", n);
    }
  }
  for (const auto& link : plan.links) {
    const std::string* id = nullptr;
    if (link.target.kind == PlaceRefTarget::Kind::Existing)
      id = &link.target.id;
    else if (link.target.index < ids.size())
      id = &ids[link.target.index];
    // When no numbers could be reserved, ids is empty and links to new places are passed over
    // here, while links to existing places are still written.
    if (!id) continue;
    PlaceRef* ref = place_ref_at(tree, link);
    // A reference that has received an id since the plan was made keeps it.
    if (ref && !ref->id) ref->id = PlaceId{*id};
  }
  return ids;
}

}  // namespace corvane
