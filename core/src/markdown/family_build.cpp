#include "markdown/family_build.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "importer/union_words.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"

namespace corvane {

namespace {

struct FamilyKey {
  CoupleKey couple;
  std::optional<std::uint64_t> number;
  auto operator<=>(const FamilyKey&) const = default;
};

struct FamilyKeyHash {
  std::size_t operator()(const FamilyKey& k) const {
    std::size_t h = CoupleKeyHash{}(k.couple);
    if (k.number) h ^= std::hash<std::uint64_t>{}(*k.number) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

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

CoupleKey union_couple(const std::string& person, const ResolvedUnion& u) {
  if (u.spouse.empty()) return {person, std::nullopt};
  return couple_key_of_ids(person, u.spouse);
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
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return build_families_from_links(persons, order);
}

std::unordered_map<std::string, Family> build_families_from_links(std::unordered_map<std::string, Person>& persons,
                                                                  const PersonLinksById& order) {
  // 1. Visiting order: by person id (the caller's).
  // 2. Couple unions.
  std::unordered_map<std::uint64_t, CoupleKey> union_couples;
  std::unordered_map<CoupleKey, std::vector<std::optional<std::uint64_t>>, CoupleKeyHash> couple_unions;
  for (const auto& [pid, r] : order) {
    for (const auto& m : r->marriages) {
      CoupleKey key = union_couple(*pid, m);
      if (m.union_id) union_couples.try_emplace(m.union_id->value, key);
      couple_unions[std::move(key)].push_back(number_of(m.union_id));
    }
  }

  // 3. Child links.
  // Hashed while filling; numbered in key order at the end.
  std::unordered_map<FamilyKey, FamilyBuilder, FamilyKeyHash> builders;
  builders.reserve(order.size());
  std::vector<std::pair<std::string, std::string>> unmatched_parent_unions;
  for (const auto& [pid, r] : order) {
    std::vector<std::uint64_t> candidates;
    for (const auto& t : r->parent_unions)
      if (auto n = parse_union_number(t)) candidates.push_back(*n);
    std::vector<std::uint64_t> used;
    for (std::size_t k = 0; k < 4; ++k) {
      for (const auto& group : *parent_groups(*r, k)) {
        if (group.empty()) continue;
        CoupleKey key = group.size() == 1 ? CoupleKey{group[0], std::nullopt} : couple_key_of_ids(group[0], group[1]);
        std::optional<std::uint64_t> number;
        if (!union_couples.empty()) {
          for (std::uint64_t c : candidates) {
            auto it = union_couples.find(c);
            if (it != union_couples.end() && it->second == key) {
              number = c;
              used.push_back(c);
              break;
            }
          }
        }
        if (!number) {
          auto it = couple_unions.find(key);
          if (it != couple_unions.end() && !it->second.empty() &&
              std::all_of(it->second.begin(), it->second.end(), [](const auto& n) { return n.has_value(); })) {
            number = **std::min_element(it->second.begin(), it->second.end());
          }
        }
        FamilyBuilder& b = builders[FamilyKey{std::move(key), number}];
        if (std::find(b.children.begin(), b.children.end(), *pid) == b.children.end()) b.children.push_back(*pid);
        auto kind = static_cast<ChildKind>(k);
        if (kind != ChildKind::Birth) {
          auto [it, inserted] = b.child_kinds.try_emplace(*pid, kind);
          if (!inserted) it->second = std::max(it->second, kind);
        }
      }
    }
    for (const auto& t : r->parent_unions) {
      auto n = parse_union_number(t);
      if (!n || std::find(used.begin(), used.end(), *n) == used.end()) unmatched_parent_unions.emplace_back(*pid, t);
    }
  }

  // 4. Marriage details; each entry is read for the last time.
  for (const auto& [pid, r] : order) {
    for (auto& m : r->marriages) {
      FamilyBuilder& b = builders[FamilyKey{union_couple(*pid, m), number_of(m.union_id)}];
      if (!b.union_kind) b.union_kind = m.union_kind;
      for (auto& e : m.events) {
        // Both partners usually describe the union alike: an event equal to
        // the first one would merge into it and change nothing (an event
        // always matches itself), so the date comparison is skipped.
        if (!b.events.empty() && b.events.front() == e) continue;
        merge_event_into_list(b.events, std::move(e), same_family_event);
      }
      if (b.sources.empty()) b.sources = std::move(m.sources);
      if (!b.notes) b.notes = std::move(m.notes);
      for (auto& item : m.media)
        if (std::find(b.media.begin(), b.media.end(), item) == b.media.end()) b.media.push_back(std::move(item));
      for (auto& [key, value] : m.custom_fields) b.custom_fields.try_emplace(key, std::move(value));
    }
  }

  // 5. Reset memberships.
  for (auto& [id, p] : persons) {
    p.families_as_child.clear();
    p.families_as_spouse.clear();
  }

  // 6. Unmatched parent unions.
  for (auto& [pid, text] : unmatched_parent_unions) {
    auto it = persons.find(pid);
    if (it == persons.end()) continue;
    auto& list = it->second.unresolved_links.parent_unions;
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
  }

  // 7. Families.
  std::unordered_map<std::string, Family> families;
  families.reserve(builders.size());
  std::vector<std::pair<const FamilyKey*, FamilyBuilder*>> sorted;
  sorted.reserve(builders.size());
  for (auto& [key, b] : builders) sorted.emplace_back(&key, &b);
  std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return *x.first < *y.first; });
  std::uint64_t count = 0;
  for (auto [key_ptr, b_ptr] : sorted) {
    const FamilyKey& key = *key_ptr;
    FamilyBuilder& b = *b_ptr;
    Family f;
    f.id = fmt::format("@F{}@", ++count);
    std::sort(b.children.begin(), b.children.end());
    for (const auto& child : b.children)
      if (auto it = persons.find(child); it != persons.end()) it->second.families_as_child.push_back(f.id);
    if (auto it = persons.find(key.couple.first); it != persons.end()) it->second.families_as_spouse.push_back(f.id);
    if (key.couple.second)
      if (auto it = persons.find(*key.couple.second); it != persons.end())
        it->second.families_as_spouse.push_back(f.id);
    f.partner1 = key.couple.first;
    f.partner2 = key.couple.second;
    f.children = std::move(b.children);
    f.child_kinds = std::move(b.child_kinds);
    f.union_kind = b.union_kind;
    f.events = std::move(b.events);
    f.sources = std::move(b.sources);
    f.notes = std::move(b.notes);
    f.media = std::move(b.media);
    f.custom_fields = std::move(b.custom_fields);
    if (key.number) f.union_id = UnionId{*key.number};
    std::string id = f.id;
    families.emplace(std::move(id), std::move(f));
  }

  // 8. Birth families first; 9. research marks.
  importer::order_parent_families_birth_first(persons, families);
  for (auto& [id, p] : persons)
    if (p.research && (!p.families_as_child.empty() || !p.families_as_spouse.empty())) p.research = false;
  return families;
}

}  // namespace corvane
