/*
 * Answers read-only questions about a loaded tree: who descends from a person, which of a couple's
 * unions a record belongs to, which families a list of ids names, and in what order persons are
 * listed. The walks follow ids from persons to families and back, and skip an id that has no
 * record. Several helpers keep pointers to strings inside the tree or the caller's list rather
 * than copies, so neither may change while they are in use.
 */
#include "model/family_walks.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "dates/stored_form.hpp"
#include "note_stem.hpp"
#include "model/ids.hpp"

namespace corvane {

namespace {

// Both pointers refer to keys of the tree's person map, so queue items stay small and remain valid
// as long as the tree is not changed.
struct WalkItem {
  const std::string* id;
  std::uint32_t generation;
  const std::string* anchor;  // nearest listed person on the way here
};

bool admitted(const Person& person, bool include_research) {
  return include_research || !person.research;
}

// The smallest year among the family's dated marriages.
std::optional<std::int32_t> earliest_marriage_year(const Family& family) {
  std::optional<std::int32_t> year;
  for (const Event& event : family.events) {
    if (event.kind != EventKind::Marriage || !event.date) continue;
    // A marriage whose date gives no year is passed over, so the result is absent only when no
    // marriage of the family yields one.
    if (auto y = date_year(*event.date)) year = year ? std::min(*year, *y) : *y;
  }
  return year;
}

// All records of a couple that share one union number; the records without a number share a single
// group too.
struct UnionGroup {
  std::optional<std::uint64_t> union_id;
  std::optional<std::int32_t> year;
};

std::optional<std::uint64_t> union_number(const Family& family) {
  if (family.union_id) return family.union_id->value;
  return std::nullopt;
}

}  // namespace

// An unknown start id gives an empty list. Otherwise the queue holds the persons whose children
// are still to be visited, and the visited set keeps a person reached through two families, or
// through a loop in the data, from being listed or walked twice.
std::vector<RelativeEntry> reachable_relatives(const FamilyTree& tree, std::string_view start_id,
                                               bool include_partners, bool include_research) {
  std::vector<RelativeEntry> result;
  auto start = tree.persons.find(std::string(start_id));
  if (start == tree.persons.end()) return result;

  const std::string* start_key = &start->first;
  result.push_back({*start_key, std::nullopt, 0});
  std::unordered_set<std::string_view> visited{*start_key};
  std::deque<WalkItem> queue{{start_key, 0, start_key}};

  while (!queue.empty()) {
    // Copied out because pop_front destroys the queue's own element.
    WalkItem item = queue.front();
    queue.pop_front();
    auto person = tree.persons.find(*item.id);
    if (person == tree.persons.end()) continue;
    for (const std::string& family_id : person->second.families_as_spouse) {
      auto family_it = tree.families.find(family_id);
      if (family_it == tree.families.end()) continue;
      const Family& family = family_it->second;

      if (include_partners && (family.partner1 == *item.id || family.partner2 == *item.id)) {
        const std::optional<std::string>* other = nullptr;
        if (family.partner1 && *family.partner1 != *item.id) {
          other = &family.partner1;
        } else if (family.partner2 && *family.partner2 != *item.id) {
          other = &family.partner2;
        }
        // Stays null when the record names no second person, or names the same person on both
        // sides.
        if (other) {
          auto partner = tree.persons.find(**other);
          if (partner != tree.persons.end() && admitted(partner->second, include_research) &&
              !visited.contains(partner->first)) {
            // Marked but not queued: the partner is listed once, in the generation of the person
            // walked from, and the walk does not go on from there.
            visited.insert(partner->first);
            result.push_back({partner->first, std::nullopt, item.generation});
          }
        }
      }

      for (const std::string& child_id : family.children) {
        auto child = tree.persons.find(child_id);
        if (child == tree.persons.end() || visited.contains(child->first)) continue;
        // Marked before the research test, so that a child who is not listed is still walked
        // through only once.
        visited.insert(child->first);
        std::uint32_t generation = item.generation + 1;
        if (admitted(child->second, include_research)) {
          result.push_back({child->first, *item.anchor, generation});
          queue.push_back({&child->first, generation, &child->first});
        } else {
          // An unlisted child hands on the anchor it was reached by. If A has the research child
          // B, and B has the child C, then C is listed as linked to A with generation 2.
          queue.push_back({&child->first, generation, item.anchor});
        }
      }
    }
  }
  return result;
}

// Gathers the couple's records from the anchor's family list, groups them by union number, sorts
// the groups and returns the place of this record's group. With records of no number (1950),
// number 2 (1960) and number 2 (1958), the groups are none/1950 and 2/1958, so a record numbered 2
// gets ordinal 2 and year 1958.
std::optional<UnionOrdinal> union_ordinal_of_couple(const FamilyTree& tree, const Family& family) {
  const std::optional<std::string>& anchor_id = family.partner1 ? family.partner1 : family.partner2;
  if (!anchor_id) return std::nullopt;
  auto anchor = tree.persons.find(*anchor_id);
  if (anchor == tree.persons.end()) return std::nullopt;
  std::optional<CoupleKey> couple = family.couple_key();
  if (!couple) return std::nullopt;

  std::vector<UnionGroup> groups;
  for (const std::string& family_id : anchor->second.families_as_spouse) {
    auto other = tree.families.find(family_id);
    if (other == tree.families.end()) continue;
    std::optional<CoupleKey> key = other->second.couple_key();
    if (!key || *key != *couple) continue;
    std::optional<std::int32_t> year = earliest_marriage_year(other->second);
    std::optional<std::uint64_t> id = union_number(other->second);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const UnionGroup& g) { return g.union_id == id; });
    if (group == groups.end()) {
      groups.push_back({id, year});
    } else if (year) {
      // The group keeps the smallest year over its records, whatever order they are met in.
      group->year = group->year ? std::min(*group->year, *year) : *year;
    }
  }
  // A couple with a single union needs no ordinal, even if several records describe that union.
  if (groups.size() < 2) return std::nullopt;

  std::stable_sort(groups.begin(), groups.end(), [](const UnionGroup& a, const UnionGroup& b) {
    // Dated unions first, by year; then the union without a number, then by number.
    if (a.year.has_value() != b.year.has_value()) return a.year.has_value();
    if (a.year && *a.year != *b.year) return *a.year < *b.year;
    if (a.union_id.has_value() != b.union_id.has_value()) return !a.union_id.has_value();
    return a.union_id && *a.union_id < *b.union_id;
  });

  std::optional<std::uint64_t> own = union_number(family);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].union_id == own) return UnionOrdinal{i + 1, groups[i].year};
  }
  // Reached when none of the couple's records in the anchor's list carries this record's union
  // number.
  return std::nullopt;
}

FamiliesByUniqueIds::FamiliesByUniqueIds(const FamilyTree& tree, std::span<const std::string> ids)
    : tree_(&tree) {
  ids_.reserve(ids.size());
  for (const std::string& id : ids) ids_.push_back(&id);
  // Sorting has to come first, since std::unique drops only equal neighbours. The pointers are
  // compared by the strings they point to, so equal ids stored in different places still fold into
  // one.
  std::stable_sort(ids_.begin(), ids_.end(),
                   [](const std::string* a, const std::string* b) { return *a < *b; });
  ids_.erase(std::unique(ids_.begin(), ids_.end(),
                         [](const std::string* a, const std::string* b) { return *a == *b; }),
             ids_.end());
}

// Moves to the next id that has a family and steps over the others. A null current_ marks the end,
// which is also the state of a default iterator without an owner. The iterator points back to the
// range object, so the range must outlive it.
FamiliesByUniqueIds::iterator& FamiliesByUniqueIds::iterator::operator++() {
  current_ = nullptr;
  while (owner_ && next_ < owner_->ids_.size()) {
    auto found = owner_->tree_->families.find(*owner_->ids_[next_++]);
    if (found != owner_->tree_->families.end()) {
      current_ = &found->second;
      break;
    }
  }
  return *this;
}

FamiliesByUniqueIds iter_vault_records_by_unique_ids(const FamilyTree& tree,
                                                     std::span<const std::string> ids) {
  return FamiliesByUniqueIds(tree, ids);
}

std::vector<const Person*> persons_sorted_excluding_research(
    const std::unordered_map<std::string, Person>& persons) {
  // Sorted by a copy of each id's first 16 bytes kept beside the pointer, so
  // that comparing rarely reaches into the scattered records; the order is
  // exactly that of the ids (bytes compared as unsigned, a shorter prefix
  // first), with the whole ids compared only when the prefixes are equal.
  struct Keyed {
    std::array<unsigned char, 16> prefix{};
    const Person* person;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(persons.size());
  for (const auto& [id, person] : persons) {
    if (person.research) continue;
    Keyed k{{}, &person};
    // Shorter ids leave zero bytes after their text, and zero is the lowest byte, so "I1" sorts
    // before "I10". Ids that agree in all 16 bytes go on to the full comparison.
    std::memcpy(k.prefix.data(), person.id.data(), std::min(person.id.size(), k.prefix.size()));
    keyed.push_back(k);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (int c = std::memcmp(a.prefix.data(), b.prefix.data(), a.prefix.size()); c != 0) return c < 0;
    return a.person->id < b.person->id;
  });
  std::vector<const Person*> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(k.person);
  return out;
}

std::string note_stem_of_id(const FamilyTree& tree, NoteKind kind, std::string_view id) {
  const auto& stems = kind == NoteKind::Research ? tree.research_stems : tree.source_stems;
  auto found = stems.find(std::string(id));
  if (found != stems.end()) return found->second;
  return note_stem_from_id(id);
}

}  // namespace corvane
