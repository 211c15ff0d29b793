/*
 * Groups a person's families by partner in marriage order, counts those groups without building
 * them, and hands out lanes to couple lines that would run behind another card. The overloads
 * differ in how the person's families are found and how dates are read; they end in one grouping
 * template and one counting loop, which must keep to the same rule for families without another
 * partner. Groups and memo entries point into the graph, so the graph must outlive them unchanged.
 * The lane code works on slots and generations alone and knows nothing of persons.
 */
#include "gui/views/tree/partners.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <map>
#include <span>
#include <utility>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "notes/relations.hpp"

namespace corvane::ui {

namespace {

// The first marriage event's date text of a family (later ones are not
// read); none when that event is undated or there is none.
const std::string* first_marriage_date(const Family& family) {
  for (const Event& event : family.events) {
    if (event.kind != EventKind::Marriage) continue;
    return event.date ? &*event.date : nullptr;
  }
  return nullptr;
}

// The person's families as spouse that the graph holds, in the note's order.
std::vector<const Family*> spouse_families_in(const FamilyTree& tree, const Person& person) {
  std::vector<const Family*> out;
  out.reserve(person.families_as_spouse.size());
  for (const std::string& id : person.families_as_spouse)
    if (auto f = tree.families.find(id); f != tree.families.end()) out.push_back(&f->second);
  return out;
}

// Sorts the families by year, then gathers them by partner in one pass, so a group stands where
// its earliest union falls. With X 1890, Y undated, Z 1885 and X 1900 the order becomes Z, X, X, Y
// and the groups are Z, X with two families, and Y. `year_of` lets callers read dates directly or
// through a memo.
template <class YearOf>
std::vector<PartnerGroup> group_partners(std::span<const Family* const> resolved, const std::string& person_id,
                                         YearOf year_of) {
  std::vector<PartnerGroup> groups;
  // Years are read once per family before the sort, so the comparator never has to parse a date.
  std::vector<std::pair<std::optional<std::int32_t>, const Family*>> families;
  families.reserve(resolved.size());
  for (const Family* f : resolved) {
    const std::string* date = first_marriage_date(*f);
    families.emplace_back(date ? year_of(*date) : std::nullopt, f);
  }
  if (families.size() >= 2)
    std::stable_sort(families.begin(), families.end(), [](const auto& a, const auto& b) {
      // An undated family is never less than another, and two undated ones compare equal. That
      // keeps the ordering strict, as the sort requires, and leaves undated families in the order
      // they came.
      if (!a.first) return false;
      if (!b.first) return true;
      return *a.first < *b.first;
    });
  for (const auto& [year, family] : families) {
    std::optional<std::string> other = family_other_partner(*family, person_id);
    if (other) {
      // `other` is set here, so a group without a partner can't match: two families lacking
      // another partner stay two groups.
      auto same = std::find_if(groups.begin(), groups.end(), [&](const PartnerGroup& g) { return g.partner == other; });
      if (same != groups.end()) {
        same->families.push_back(family);
        continue;
      }
    }
    groups.push_back(PartnerGroup{{family}, std::move(other)});
  }
  return groups;
}

}  // namespace

// The key is the string's address, not its text: equal dates in two events are two entries, and
// passing a temporary would leave a key that points at nothing. The returned reference stays valid
// as more dates are added, since an unordered_map doesn't move its elements when it grows.
const MarriageDateMemo::Read& MarriageDateMemo::of(const std::string& date) {
  if (shared_)
    if (auto kept = shared_->read_.find(&date); kept != shared_->read_.end()) return kept->second;
  // One lookup serves both cases: a new entry starts empty and is filled at once, a known one is
  // returned as it is.
  auto [it, fresh] = read_.try_emplace(&date);
  if (fresh) {
    it->second.year = date_year(date);
    it->second.label = date_year_label(date);
  }
  return it->second;
}

// Takes in all dated marriage events of a family, while grouping asks for the first one only. The
// result can be moved freely, since its keys are addresses in the graph and not in the memo.
MarriageDateMemo MarriageDateMemo::of_graph(const FamilyTree& tree) {
  MarriageDateMemo memo;
  for (const auto& [id, family] : tree.families)
    for (const Event& event : family.events)
      if (event.kind == EventKind::Marriage && event.date) memo.of(*event.date);
  return memo;
}

std::vector<PartnerGroup> partner_groups_of(const FamilyTree& tree, const std::string& person_id) {
  auto person = tree.persons.find(person_id);
  if (person == tree.persons.end()) return {};
  return partner_groups_of(tree, person_id, person->second);
}

// Reads each date afresh, for callers that have no memo to share.
std::vector<PartnerGroup> partner_groups_of(const FamilyTree& tree, const std::string& person_id, const Person& person) {
  return group_partners(spouse_families_in(tree, person), person_id,
                        [](const std::string& date) { return date_year(date); });
}

// The resolved list is a temporary that lasts until the call returns; the groups copy its family
// pointers and keep nothing of the list.
std::vector<PartnerGroup> partner_groups_of(const FamilyTree& tree, const std::string& person_id, const Person& person,
                                            MarriageDateMemo& dates) {
  return partner_groups_of(spouse_families_in(tree, person), person_id, dates);
}

std::vector<PartnerGroup> partner_groups_of(std::span<const Family* const> families, const std::string& person_id,
                                            MarriageDateMemo& dates) {
  return group_partners(families, person_id, [&](const std::string& date) { return dates.of(date).year; });
}

std::size_t partner_group_count(const FamilyTree& tree, const std::string& person_id) {
  auto person = tree.persons.find(person_id);
  return person == tree.persons.end() ? 0 : partner_group_count(tree, person->first, person->second);
}

std::size_t partner_group_count(const FamilyTree& tree, const std::string& person_id, const Person& person) {
  return partner_group_count(spouse_families_in(tree, person), person_id);
}

// Follows the grouping rule without years or order. Partners X, none, X, Y give 3: X once, the
// family without another partner, and Y. Ids are compared by text because each family stores its
// own copy.
std::size_t partner_group_count(std::span<const Family* const> families, const std::string& person_id) {
  std::size_t count = 0;
  // Others seen so far; a person has few unions, so a short list does.
  std::vector<const std::string*> others;
  for (const Family* f : families) {
    const Family& family = *f;
    const std::string* other = other_partner_in(family, person_id);
    if (!other) {
      ++count;
      continue;
    }
    if (std::none_of(others.begin(), others.end(), [&](const std::string* o) { return *o == *other; })) {
      others.push_back(other);
      ++count;
    }
  }
  return count;
}

std::int64_t saturating_i64(float value) {
  // NaN fails both comparisons below and would reach the cast, so it is dealt with first.
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable as a float; everything at or above it
  // (and at or below -2^63) saturates.
  constexpr float kLimit = 9223372036854775808.0f;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// The ids are dropped and the map's arbitrary order does no harm, because the other overload sorts
// the positions.
std::unordered_map<std::size_t, CoupleLane> assign_couple_lanes(
    const std::vector<CoupleRecord>& couples, const std::unordered_map<std::string, SlotPosition>& positions) {
  std::vector<SlotPosition> placed;
  placed.reserve(positions.size());
  for (const auto& [id, pos] : positions) placed.push_back(pos);
  return assign_couple_lanes(couples, placed);
}

std::unordered_map<std::size_t, CoupleLane> assign_couple_lanes(const std::vector<CoupleRecord>& couples,
                                                                std::span<const SlotPosition> positions) {
  // Rows are scanned once: every slot by generation, then by place, in
  // one sorted list (a tree has few rows and few cards: no table per row).
  std::vector<std::pair<std::int32_t, float>> rows;
  rows.reserve(positions.size());
  for (const SlotPosition& pos : positions) rows.emplace_back(pos.generation, pos.slot);
  // Pairs sort by generation and then slot, which puts each row in one contiguous stretch and
  // allows a binary search per couple.
  std::sort(rows.begin(), rows.end());

  std::map<std::pair<std::int32_t, std::int64_t>, std::vector<std::pair<float, std::size_t>>> groups;
  for (std::size_t i = 0; i < couples.size(); ++i) {
    const CoupleRecord& c = couples[i];
    // The span is shortened at both ends so that the partners' own cards don't count as being in
    // between. Slots 2 and 4 search from 2.01 to 3.99, and a card at 3 is found.
    const float lo = std::min(c.slot_a, c.slot_b) + 0.01f;
    const float hi = std::max(c.slot_a, c.slot_b) - 0.01f;
    // The first slot of the couple's row above lo.
    auto first = std::upper_bound(rows.begin(), rows.end(), std::pair{c.generation, lo});
    // The first card above `lo` is the nearest, so testing it alone is enough. There is no
    // crossing if it is missing, belongs to a later row or lies at or beyond `hi`.
    if (first == rows.end() || first->first != c.generation || !(first->second < hi)) continue;
    // Truncating to hundredths makes slots that differ by float noise share a key: 2.0 and 2.004
    // both give 200.
    groups[{c.generation, saturating_i64(c.slot_a * 100.0f)}].emplace_back(std::fabs(c.slot_b - c.slot_a), i);
  }
  std::unordered_map<std::size_t, CoupleLane> lanes;
  // Spans of 2, 3 and 5 slots get lanes 1, 2 and 3 of 3. Equal spans keep the order of the
  // couples, and strong_order gives floats a total order. A couple that crosses no card has no
  // entry in the result.
  for (auto& [key, entries] : groups) {
    if (entries.size() >= 2)
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) < 0; });
    const auto count = static_cast<std::uint32_t>(entries.size());
    for (std::uint32_t r = 0; r < count; ++r) lanes[entries[r].second] = CoupleLane{r + 1, count};
  }
  return lanes;
}

}  // namespace corvane::ui
