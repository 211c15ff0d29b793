/*
 * Builds the families from the persons' resolved links: a parent group or a union leads to a key
 * of couple and union number, and everything under one key becomes one family. Unions are surveyed
 * first, because a child's link can only pick a number once the couple's unions are known; then
 * children and marriage details are gathered per key. The keys are sorted and numbered, so the ids
 * do not depend on hash order or on the threads. Last, the persons' membership lists are filled
 * from the finished families. The marriage details are moved out of the links, which are therefore
 * used up by a call.
 */
#include "markdown/family_build.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>

#include "importer/union_words.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"
#include "model/parallel_values.hpp"

namespace corvane {

namespace {

// A couple as views into the persons' ids and their resolved links, which
// outlive the pass: the CoupleKey of those ids without copies.
struct CoupleView {
  // For a single partner `second` stays empty and `two` is false. The ids must not be moved or
  // changed while a key is in use, since the hash maps below compare through these views.
  std::string_view first;
  std::string_view second;
  bool two = false;  // second present
  bool operator==(const CoupleView& o) const {
    return first == o.first && two == o.two && (!two || second == o.second);
  }
};

// CoupleKey's order: first byte by byte, then absent second before present,
// then second.
int compare_couples(const CoupleView& a, const CoupleView& b) {
  if (int c = a.first.compare(b.first)) return c;
  if (a.two != b.two) return a.two ? 1 : -1;
  return a.two ? a.second.compare(b.second) : 0;
}

// Mixes the two ids in an order-dependent way. That is enough because couple_of_ids has already
// put them in order, so both partners' views of one couple give the same hash.
std::size_t couple_hash(const CoupleView& k) {
  std::size_t h = std::hash<std::string_view>{}(k.first);
  if (k.two) h ^= std::hash<std::string_view>{}(k.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

struct CoupleViewHash {
  std::size_t operator()(const CoupleView& k) const { return couple_hash(k); }
};

// As couple_key_of_ids.
CoupleView couple_of_ids(std::string_view a, std::string_view b) {
  // The same id twice counts as a single partner, so nobody is both partners of one family.
  // Otherwise the smaller id goes first, by bytes: "@I2@" and "@I10@" give first "@I10@".
  if (a == b) return {a, {}, false};
  if (a < b) return {a, b, true};
  return {b, a, true};
}

// One couple can have several families, one for each union number and one without a number.
struct FamilyKey {
  CoupleView couple;
  std::optional<std::uint64_t> number;
  bool operator==(const FamilyKey&) const = default;
  // The couple, then absent number before present, then the number.
  bool operator<(const FamilyKey& o) const {
    if (int c = compare_couples(couple, o.couple)) return c < 0;
    return number < o.number;
  }
};

struct FamilyKeyHash {
  std::size_t operator()(const FamilyKey& k) const {
    std::size_t h = couple_hash(k.couple);
    // A key without a number hashes like its couple alone; equality still tells the two apart.
    if (k.number) h ^= std::hash<std::uint64_t>{}(*k.number) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

// The union numbers a couple's union entries carry.
struct CoupleUnions {
  // Starts true and is cleared by the first union without a number. An entry is made only when a
  // union is seen, so `lowest` holds a real number whenever this is still true.
  bool all_numbered = true;
  std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
};

// What one family collects over the passes. The key holds the partners and the number, so they are
// not repeated here.
struct FamilyBuilder {
  std::vector<std::string> children;
  std::vector<Event> events;
  std::vector<SourceCitation> sources;
  std::vector<std::string> media;
  std::optional<std::string> notes;
  std::map<std::string, ChildKind> child_kinds;
  CustomFields custom_fields;
  std::optional<UnionKind> union_kind;
};

// The view refers to `person` and to u.spouse, so both strings must outlive it. A union without a
// known spouse belongs to a single-partner couple.
CoupleView union_couple(const std::string& person, const ResolvedUnion& u) {
  if (u.spouse.empty()) return {person, {}, false};
  return couple_of_ids(person, u.spouse);
}

std::optional<std::uint64_t> number_of(const std::optional<UnionId>& id) {
  if (!id) return std::nullopt;
  return id->value;
}

bool same_family_event(const Event& existing, const Event& incoming) {
  return couple_events_match(existing, incoming);
}

}  // namespace

std::unordered_map<std::string, Family> build_families_from_links(
    std::unordered_map<std::string, Person>& persons, std::unordered_map<std::string, PersonLinks>& links) {
  PersonLinksById order;
  order.reserve(links.size());
  for (auto& [id, l] : links) order.emplace_back(&id, &l.resolved);
  // Sorting by id fixes who is visited first, which decides whose details win later. The pointers
  // stay valid because `links` is neither grown nor shrunk meanwhile.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return build_families_from_links(persons, order);
}

std::unordered_map<std::string, Family> build_families_from_links(std::unordered_map<std::string, Person>& persons,
                                                                  const PersonLinksById& order) {
  // 1. Visiting order: by person id (the caller's).
  // 2. Couple unions.
  std::unordered_map<std::uint64_t, CoupleView> union_couples;
  std::unordered_map<CoupleView, CoupleUnions, CoupleViewHash> couple_unions;
  for (const auto& [pid, r] : order) {
    for (const auto& m : r->marriages) {
      CoupleView key = union_couple(*pid, m);
      // If two couples carry the same number, the first one visited keeps it here.
      if (m.union_id) union_couples.try_emplace(m.union_id->value, key);
      CoupleUnions& unions = couple_unions[key];
      if (m.union_id)
        unions.lowest = std::min(unions.lowest, m.union_id->value);
      else
        unions.all_numbered = false;
    }
  }

  // 3. Child links.
  // Hashed while filling; numbered in key order at the end.
  std::unordered_map<FamilyKey, FamilyBuilder, FamilyKeyHash> builders;
  builders.reserve(order.size());
  std::vector<std::pair<std::string, std::string>> unmatched_parent_unions;
  std::vector<std::uint64_t> candidates, used;  // one person's at a time
  for (const auto& [pid, r] : order) {
    candidates.clear();
    // Texts that are not union numbers are skipped here and picked up again by the unmatched check
    // below.
    for (const auto& t : r->parent_unions)
      if (auto n = parse_union_number(t)) candidates.push_back(*n);
    used.clear();
    // `k` is both the index of the parent group list and, through the cast below, the ChildKind,
    // so the two orders must agree.
    for (std::size_t k = 0; k < 4; ++k) {
      for (const auto& group : *parent_groups(*r, k)) {
        if (group.empty()) continue;
        CoupleView key =
            group.size() == 1 ? CoupleView{group[0], {}, false} : couple_of_ids(group[0], group[1]);
        // Picks which of the couple's families the child joins. Say A and B have unions 3 and 5: a
        // child naming 5 goes to family 5, and one naming neither goes to 3, the lowest. If one of
        // their unions has no number, the child naming neither gets no number and lands in that
        // union's family.
        std::optional<std::uint64_t> number;
        if (!union_couples.empty()) {
          for (std::uint64_t c : candidates) {
            auto it = union_couples.find(c);
            // A number the child names counts only when it belongs to exactly this couple, so a
            // union of one parent with someone else is not taken.
            if (it != union_couples.end() && it->second == key) {
              number = c;
              used.push_back(c);
              break;
            }
          }
        }
        if (!number) {
          auto it = couple_unions.find(key);
          if (it != couple_unions.end() && it->second.all_numbered) number = it->second.lowest;
        }
        FamilyBuilder& b = builders[FamilyKey{key, number}];
        // One child can reach the same family through several groups but is listed once.
        if (std::find(b.children.begin(), b.children.end(), *pid) == b.children.end()) b.children.push_back(*pid);
        auto kind = static_cast<ChildKind>(k);
        // Birth is the unrecorded default: a child missing from child_kinds is a birth child. With
        // several other kinds in one family, the highest is kept.
        if (kind != ChildKind::Birth) {
          auto [it, inserted] = b.child_kinds.try_emplace(*pid, kind);
          if (!inserted) it->second = std::max(it->second, kind);
        }
      }
    }
    // A parent union that led to no family, because it did not parse or fitted none of the groups,
    // is remembered with its original text for step 6.
    for (const auto& t : r->parent_unions) {
      auto n = parse_union_number(t);
      if (!n || std::find(used.begin(), used.end(), *n) == used.end()) unmatched_parent_unions.emplace_back(*pid, t);
    }
  }

  // 4. Marriage details; each entry is read for the last time.
  for (const auto& [pid, r] : order) {
    for (auto& m : r->marriages) {
      // Also creates the families of couples without children. The key is built as in step 2, so
      // it meets the entries that step 3 made for the same union.
      FamilyBuilder& b = builders[FamilyKey{union_couple(*pid, m), number_of(m.union_id)}];
      if (!b.union_kind) b.union_kind = m.union_kind;
      if (b.events.empty()) b.events.reserve(m.events.size());
      for (auto& e : m.events) {
        // Both partners usually describe the union alike: an event equal to
        // the first one would merge into it and change nothing (an event
        // always matches itself), so the date comparison is skipped.
        if (!b.events.empty() && b.events.front() == e) continue;
        merge_event_into_list(b.events, std::move(e), same_family_event);
      }
      // Sources and notes are taken whole from the first entry that has them, while media and
      // custom fields are joined. For a custom key set by both partners, the one visited first
      // wins.
      if (b.sources.empty()) b.sources = std::move(m.sources);
      if (!b.notes) b.notes = std::move(m.notes);
      for (auto& item : m.media)
        if (std::find(b.media.begin(), b.media.end(), item) == b.media.end()) b.media.push_back(std::move(item));
      for (auto& [key, value] : m.custom_fields) b.custom_fields.try_emplace(key, std::move(value));
    }
  }

  // 5. Reset memberships.
  parallel_for_each_entry(persons, [](const std::string&, Person& p) {
    p.families_as_child.clear();
    p.families_as_spouse.clear();
  });

  // 6. Unmatched parent unions.
  for (auto& [pid, text] : unmatched_parent_unions) {
    auto it = persons.find(pid);
    if (it == persons.end()) continue;
    auto& list = it->second.unresolved_links.parent_unions;
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
  }

  // 7. Families, numbered in key order; each is built from its own builder
  // on the pool.
  std::vector<std::pair<const FamilyKey*, FamilyBuilder*>> sorted;
  sorted.reserve(builders.size());
  for (auto& [key, b] : builders) sorted.emplace_back(&key, &b);
  std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return *x.first < *y.first; });
  // Each family is made in its own map node, a range of nodes per task; the
  // nodes then enter the map in number order.
  using FamilyMap = std::unordered_map<std::string, Family>;
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  std::vector<FamilyMap::node_type> nodes(sorted.size());
  oneapi::tbb::parallel_for(Range(0, sorted.size()), [&](const Range& range) {
    FamilyMap maker;  // makes the nodes, holding none
    for (std::size_t r = range.begin(); r != range.end(); ++r) {
      const FamilyKey& key = *sorted[r].first;
      FamilyBuilder& b = *sorted[r].second;
      // Emplacing and extracting at once gives a node that already holds its key, so the Family is
      // built in place and never moved into the map. Numbers start at 1: the first key becomes
      // "@F1@". Each task writes only its own slots of `nodes`.
      nodes[r] = maker.extract(maker.emplace(fmt::format("@F{}@", r + 1), Family{}).first);
      Family& f = nodes[r].mapped();
      f.id = nodes[r].key();
      std::sort(b.children.begin(), b.children.end());
      // The ids are copied out of the views here, so the family no longer depends on the links.
      f.partner1 = std::string(key.couple.first);
      if (key.couple.two) f.partner2 = std::string(key.couple.second);
      f.children = std::move(b.children);
      f.child_kinds = std::move(b.child_kinds);
      f.union_kind = b.union_kind;
      f.events = std::move(b.events);
      f.sources = std::move(b.sources);
      f.notes = std::move(b.notes);
      f.media = std::move(b.media);
      f.custom_fields = std::move(b.custom_fields);
      if (key.number) f.union_id = UnionId{*key.number};
    }
  });
  builders.clear();

  // Memberships: every (person, family) pair is looked up on the pool, then
  // each person's lists take their families in number order.
  struct Membership {
    Person* person;
    std::uint32_t family;
    bool spouse;
  };
  // Running totals that give each family its own stretch of `members`: two children and two
  // partners, then one child and a single parent, give 0, 4, 6. The tasks can so write side by
  // side without locking.
  std::vector<std::size_t> first(nodes.size() + 1, 0);
  for (std::size_t r = 0; r < nodes.size(); ++r)
    first[r + 1] = first[r] + nodes[r].mapped().children.size() + 1 + (nodes[r].mapped().partner2 ? 1 : 0);
  std::vector<Membership> members(first.back(), Membership{nullptr, 0, false});
  oneapi::tbb::parallel_for(std::size_t{0}, nodes.size(), [&](std::size_t r) {
    const Family& f = nodes[r].mapped();
    std::size_t k = first[r];
    // Lookups only read `persons`, which is why they may run in parallel. An id without a person
    // gives null and is removed below.
    auto person_of = [&](const std::string& id) -> Person* {
      auto it = persons.find(id);
      return it == persons.end() ? nullptr : &it->second;
    };
    const auto family = static_cast<std::uint32_t>(r);
    for (const auto& child : f.children) members[k++] = {person_of(child), family, false};
    members[k++] = {person_of(*f.partner1), family, true};
    if (f.partner2) members[k++] = {person_of(*f.partner2), family, true};
  });
  std::erase_if(members, [](const Membership& m) { return m.person == nullptr; });
  oneapi::tbb::parallel_sort(members.begin(), members.end(), [](const Membership& a, const Membership& b) {
    // The address order is arbitrary but puts each person's entries side by side; the family index
    // then sets the order inside the lists.
    if (a.person != b.person) return std::less<Person*>{}(a.person, b.person);
    return a.family < b.family;
  });
  // Runs of one person, each filled by one task.
  std::vector<std::size_t> runs;
  for (std::size_t k = 0; k < members.size(); ++k)
    if (k == 0 || members[k].person != members[k - 1].person) runs.push_back(k);
  // The end mark closes the last run: entries for A, A, B give 0, 2, 3. With no members it leaves
  // a single 0, so the loop below runs zero times.
  runs.push_back(members.size());
  oneapi::tbb::parallel_for(std::size_t{0}, runs.size() - 1, [&](std::size_t i) {
    // Each person has exactly one run, so no two tasks touch the same lists.
    Person& p = *members[runs[i]].person;
    std::size_t spouse = 0;
    for (std::size_t k = runs[i]; k < runs[i + 1]; ++k) spouse += members[k].spouse ? 1 : 0;
    p.families_as_spouse.reserve(p.families_as_spouse.size() + spouse);
    p.families_as_child.reserve(p.families_as_child.size() + (runs[i + 1] - runs[i] - spouse));
    for (std::size_t k = runs[i]; k < runs[i + 1]; ++k) {
      const Membership& m = members[k];
      (m.spouse ? p.families_as_spouse : p.families_as_child).push_back(nodes[m.family].key());
    }
  });

  // The nodes are handed over only now, because the membership step above still reads their keys.
  FamilyMap families;
  families.reserve(nodes.size());
  for (auto& node : nodes) families.insert(std::move(node));
  nodes.clear();

  // 8. Birth families first; 9. research marks.
  importer::order_parent_families_birth_first(persons, families);
  // Clears the mark for anyone who now belongs to a family, as child or as partner, so it has to
  // run after the lists are filled.
  parallel_for_each_entry(persons, [](const std::string&, Person& p) {
    if (p.research && (!p.families_as_child.empty() || !p.families_as_spouse.empty())) p.research = false;
  });
  return families;
}

}  // namespace corvane
