// The per-graph index of the tree views: the graph's persons and families
// numbered once, with the tables the placement passes and the descendant
// walks read by number.
#include "gui/views/tree/layout.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>

#include "edit/planner.hpp"
#include "model/regular_id.hpp"

namespace corvane::ui {

namespace {

constexpr std::uint32_t kOddId = kOddIdNumber;

// The numbers a table by number covers for a graph of `count` ids: room
// for gaps left by deleted notes; ids numbered beyond go to the hash table.
std::uint32_t number_limit(std::size_t count) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(2 * count + 1024, std::size_t{1} << 30));
}

// A table of the other ids by number: open addressing over a power-of-two
// array of (the id's hash's high half << 32) | (number + 1), 0 free, probed
// linearly; the hash spares most probes a look at another id.
std::vector<std::uint64_t> tagged_table(std::size_t count) {
  return std::vector<std::uint64_t>(count == 0 ? 0 : std::bit_ceil(std::max<std::size_t>(2 * count, 16)), 0);
}

void put_tagged_id(std::vector<std::uint64_t>& slots, std::string_view id, std::uint32_t number) {
  const std::size_t mask = slots.size() - 1;
  const std::size_t h = std::hash<std::string_view>{}(id);
  std::size_t s = h & mask;
  while (slots[s] != 0) s = (s + 1) & mask;  // ids are unique
  slots[s] = (std::uint64_t{static_cast<std::uint32_t>(h >> 32)} << 32) | (number + 1);
}

template <class IdOf>
std::optional<std::uint32_t> find_tagged_id(const std::vector<std::uint64_t>& slots, std::string_view id,
                                            const IdOf& id_of) {
  if (slots.empty()) return std::nullopt;
  const std::size_t mask = slots.size() - 1;
  const std::size_t h = std::hash<std::string_view>{}(id);
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint64_t slot = slots[s];
    const auto k = static_cast<std::uint32_t>(slot);
    if (k == 0) return std::nullopt;
    if (static_cast<std::uint32_t>(slot >> 32) == tag && id_of(k - 1) == id) return k - 1;
  }
}

// Addresses are aligned: their low bits say little until mixed.
std::size_t family_address_hash(const Family* family) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(family) * 0x9E3779B97F4A7C15ull) >> 32);
}

// A family's child, or a person's family, before the other side is
// numbered: its id's number, or kOddRef with its place in a list of the
// other ids.
constexpr std::uint32_t kOddRef = std::uint32_t{1} << 31;
// No id at all (a family's missing partner): neither a number nor a place.
constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

// Inlined: a graph's persons and families hold a few of these each.
template <class Ids>
[[gnu::always_inline]] inline std::uint32_t raw_ref(const std::string& id, char letter, std::uint32_t limit, Ids& odd) {
  const std::uint32_t number = regular_id_number(id, letter);
  if (number < limit) return number;
  odd.push_back(&id);
  return kOddRef | static_cast<std::uint32_t>(odd.size() - 1);
}

void prefetch(const void* at) { __builtin_prefetch(at, 0, 3); }

// A map's entries in its order, each handed to `visit` kLag entries after
// the walk first reached it: the walk from node to node cannot be hurried,
// but while it waits on the next node the memory of the nodes behind it
// is already asked for (`reached` on reaching an entry, `halfway` half the
// lag later, once the entry's own fields are in) and their work is done.
template <class Map, class Reached, class Halfway, class Visit>
void walk_behind(const Map& map, const Reached& reached, const Halfway& halfway, const Visit& visit) {
  constexpr std::size_t kLag = 16;
  const typename Map::value_type* ring[kLag];
  std::size_t count = 0;
  for (const auto& entry : map) {
    if (count >= kLag) visit(*ring[count % kLag]);
    ring[count % kLag] = &entry;
    reached(entry);
    if (count >= kLag / 2) halfway(*ring[(count - kLag / 2) % kLag]);
    ++count;
  }
  for (std::size_t k = count > kLag ? count - kLag : 0; k < count; ++k) visit(*ring[k % kLag]);
}

}  // namespace

TreeGraphIndex TreeGraphIndex::build(const FamilyTree& tree) { return build_with(tree, true); }

TreeGraphIndex TreeGraphIndex::build_uncounted(const FamilyTree& tree) { return build_with(tree, false); }

TreeGraphIndex TreeGraphIndex::build_with(const FamilyTree& tree, bool counted) {
  TreeGraphIndex index;
  const std::size_t n = tree.persons.size();
  const std::size_t fn = tree.families.size();
  index.person_limit_ = number_limit(n);
  index.family_limit_ = number_limit(fn);

  // The persons and the families are walked apart, each side's links to
  // the other kept by their ids' numbers until both are numbered.
  // The families: numbered in tables of their own, which the persons'
  // lists are looked up in rather than the graph's large one.
  std::vector<const std::pair<const std::string, Family>*> family_entries;
  std::vector<std::uint32_t> odd_family_keys;  // numbers of families under other keys
  std::vector<std::uint32_t> odd_family_nodes;  // not found by their own id's number
  std::vector<std::uint32_t> raw_children;
  std::vector<ChildKind> raw_kinds;
  std::vector<std::uint32_t> raw_child_ends;
  std::vector<const std::string*> odd_children;  // children's and partners' ids
  std::vector<std::uint32_t> raw_partners;  // two per family, kAbsent for none
  auto walk_families = [&] {
    family_entries.reserve(fn);
    index.family_at_.reserve(fn);
    index.family_by_number_.assign(index.family_limit_, 0);
    raw_child_ends.reserve(fn);
    raw_children.reserve(n + n / 2);
    raw_kinds.reserve(n + n / 2);
    raw_partners.reserve(2 * fn);
    walk_behind(
        tree.families,
        [](const auto& entry) {
          prefetch(&entry.second.children);
          prefetch(&entry.second.child_kinds);
        },
        [](const auto& entry) { prefetch(entry.second.children.data()); },
        [&](const auto& entry) {
          const auto& [key, family] = entry;
          const auto f = static_cast<std::uint32_t>(family_entries.size());
          family_entries.push_back(&entry);
          index.family_at_.push_back(&family);
          const std::uint32_t number = regular_id_number(key, 'F');
          if (number < index.family_limit_)
            index.family_by_number_[number] = f + 1;
          else
            odd_family_keys.push_back(f);
          if (number >= index.family_limit_ || family.id != key) odd_family_nodes.push_back(f);
          // Most families give no child a kind: their children are born to them.
          const bool kinded = !family.child_kinds.empty();
          for (const std::string& child : family.children) {
            raw_children.push_back(raw_ref(child, 'I', index.person_limit_, odd_children));
            raw_kinds.push_back(kinded ? family_child_kind(family.child_kinds, child) : ChildKind::Birth);
          }
          raw_child_ends.push_back(static_cast<std::uint32_t>(raw_children.size()));
          for (const auto* partner : {&family.partner1, &family.partner2})
            raw_partners.push_back(*partner ? raw_ref(**partner, 'I', index.person_limit_, odd_children) : kAbsent);
        });
  };

  // The persons: what the index keeps of each, and the families each
  // lists as spouse, then as child.
  std::vector<std::uint32_t> odd_persons;
  std::vector<std::uint32_t> raw_families;
  std::vector<std::uint32_t> raw_family_ends;  // per person: its spouse list's end, its child list's end
  std::vector<const std::string*> odd_families;
  std::vector<std::uint32_t> walked_of;  // by number: the person's place in the walk
  auto walk_persons = [&] {
    index.person_by_number_.assign(index.person_limit_, 0);
    raw_families.reserve(2 * n);
    raw_family_ends.reserve(2 * n);
    // Walked in the graph's order, each person first numbered by its place
    // in the walk (w).
    std::vector<const std::pair<const std::string, Person>*> walked;
    std::vector<std::uint8_t> walked_research;
    walked.reserve(n);
    walked_research.reserve(n);
    std::vector<std::uint32_t> odd_walked;
    walk_behind(
        tree.persons,
        [](const auto& entry) {
          prefetch(&entry.second.families_as_child);
          prefetch(&entry.second.research);
          prefetch(&entry.second.relations);
        },
        [](const auto& entry) {
          prefetch(entry.second.families_as_spouse.data());
          prefetch(entry.second.families_as_child.data());
        },
        [&](const auto& entry) {
          const auto& [id, person] = entry;
          const auto w = static_cast<std::uint32_t>(walked.size());
          walked.push_back(&entry);
          walked_research.push_back(person.research);
          if (!person.relations.empty()) index.relation_holders_.push_back(id);
          if (const std::uint32_t number = regular_id_number(id, 'I'); number < index.person_limit_)
            index.person_by_number_[number] = w + 1;
          else
            odd_walked.push_back(w);
          for (const std::string& family_id : person.families_as_spouse)
            raw_families.push_back(raw_ref(family_id, 'F', index.family_limit_, odd_families));
          raw_family_ends.push_back(static_cast<std::uint32_t>(raw_families.size()));
          for (const std::string& family_id : person.families_as_child)
            raw_families.push_back(raw_ref(family_id, 'F', index.family_limit_, odd_families));
          raw_family_ends.push_back(static_cast<std::uint32_t>(raw_families.size()));
        });
    // Numbered in the order of their ids' numbers, the other spellings
    // after them in the walk's: a site's pages come in id order and each
    // page's tree reads its persons' kept cards and steps by number, so
    // neighbours in the vault's numbering (siblings, a family's children)
    // are neighbours in those tables too, not strewn over them by the
    // map's hashing.
    walked_of.resize(walked.size());
    index.entries_.resize(walked.size());
    index.research_.resize(walked.size());
    std::uint32_t k = 0;
    auto number_as = [&](std::uint32_t w) {
      walked_of[k] = w;
      index.entries_[k] = walked[w];
      index.research_[k] = walked_research[w];
      return k++;
    };
    for (std::uint32_t& at : index.person_by_number_)
      if (at != 0) at = number_as(at - 1) + 1;
    odd_persons.reserve(odd_walked.size());
    for (const std::uint32_t w : odd_walked) odd_persons.push_back(number_as(w));
  };
  // On two threads where the pool has one free; the caller may hold locks,
  // so it waits on these two only.
  oneapi::tbb::this_task_arena::isolate([&] { oneapi::tbb::parallel_invoke(walk_families, walk_persons); });

  std::vector<std::uint64_t> family_keys = tagged_table(odd_family_keys.size());
  for (std::uint32_t f : odd_family_keys) put_tagged_id(family_keys, family_entries[f]->first, f);
  if (!odd_family_nodes.empty()) {
    const std::size_t mask = std::bit_ceil(std::max<std::size_t>(2 * odd_family_nodes.size(), 16)) - 1;
    index.odd_family_slots_.assign(mask + 1, {nullptr, 0});
    for (std::uint32_t f : odd_family_nodes) {
      std::size_t s = family_address_hash(index.family_at_[f]) & mask;
      while (index.odd_family_slots_[s].first) s = (s + 1) & mask;
      index.odd_family_slots_[s] = {index.family_at_[f], f};
    }
  }
  index.odd_person_slots_ = tagged_table(odd_persons.size());
  for (std::uint32_t k : odd_persons) put_tagged_id(index.odd_person_slots_, index.entries_[k]->first, k);

  // Each person's families resolved, the numbers of its families as
  // spouse kept for its children below.
  auto family_of = [&](std::uint32_t raw) -> std::optional<std::uint32_t> {
    if (!(raw & kOddRef)) {
      if (const std::uint32_t f = index.family_by_number_[raw]) return f - 1;
      return std::nullopt;
    }
    return find_tagged_id(family_keys, *odd_families[raw & ~kOddRef],
                          [&](std::uint32_t f) -> const std::string& { return family_entries[f]->first; });
  };
  // Written into room for every raw one, cut to those found after.
  index.families_.resize(raw_families.size());
  index.family_numbers_.resize(raw_families.size());
  index.spouse_start_.resize(n + 1);
  index.child_start_of_families_.resize(n);
  std::uint32_t found = 0;
  auto add_family = [&](std::uint32_t raw) __attribute__((always_inline)) {
    if (const auto f = family_of(raw)) {
      index.families_[found] = index.family_at_[*f];
      index.family_numbers_[found++] = *f;
    }
  };
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t w = walked_of[k];
    std::uint32_t r = w == 0 ? 0 : raw_family_ends[2 * w - 1];
    index.spouse_start_[k] = found;
    for (; r < raw_family_ends[2 * w]; ++r) add_family(raw_families[r]);
    index.child_start_of_families_[k] = found;
    for (; r < raw_family_ends[2 * w + 1]; ++r) add_family(raw_families[r]);
  }
  index.spouse_start_[n] = found;
  index.families_.resize(found);
  index.family_numbers_.resize(found);

  // Each family's children and partners resolved once, though both
  // partners list the family and each child names it.
  auto person_of = [&](std::uint32_t raw) -> std::optional<std::uint32_t> {
    if (!(raw & kOddRef)) {
      if (const std::uint32_t v = index.person_by_number_[raw]) return v - 1;
      return std::nullopt;
    }
    return index.odd_index_of(*odd_children[raw & ~kOddRef]);
  };
  index.family_ranges_.reserve(fn);
  index.family_children_.reserve(raw_children.size());
  index.family_child_kinds_.reserve(raw_children.size());
  index.family_partners_.resize(fn);
  for (std::uint32_t f = 0, r = 0; f < fn; ++f) {
    const auto from = static_cast<std::uint32_t>(index.family_children_.size());
    for (; r < raw_child_ends[f]; ++r)
      if (const auto k = person_of(raw_children[r])) {
        index.family_children_.push_back(*k);
        index.family_child_kinds_.push_back(raw_kinds[r]);
      }
    index.family_ranges_.emplace_back(from, static_cast<std::uint32_t>(index.family_children_.size()));
    for (std::size_t i = 0; i < 2; ++i) {
      const std::uint32_t raw = raw_partners[2 * f + i];
      const auto k = raw == kAbsent ? std::nullopt : person_of(raw);
      index.family_partners_[f][i] = k ? *k : kNoPerson;
    }
  }
  // Each person's children through its families as spouse, in their
  // order: the descendant counter's walk.
  if (!counted) return index;
  index.child_start_.reserve(n + 1);
  index.children_.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    index.child_start_.push_back(static_cast<std::uint32_t>(index.children_.size()));
    for (std::uint32_t k = index.spouse_start_[i]; k < index.child_start_of_families_[i]; ++k) {
      const auto [from, to] = index.family_ranges_[index.family_numbers_[k]];
      index.children_.insert(index.children_.end(), index.family_children_.begin() + from,
                             index.family_children_.begin() + to);
    }
  }
  index.child_start_.push_back(static_cast<std::uint32_t>(index.children_.size()));
  return index;
}

std::span<const std::uint32_t> TreeGraphIndex::family_children(const Family& family) const {
  return family_children_with_kinds(family).children;
}

std::optional<std::uint32_t> TreeGraphIndex::family_number_of(const Family& family) const {
  if (const std::uint32_t number = regular_id_number(family.id, 'F'); number < family_by_number_.size())
    if (const std::uint32_t f = family_by_number_[number]; f != 0 && family_at_[f - 1] == &family) return f - 1;
  if (odd_family_slots_.empty()) return std::nullopt;
  const std::size_t mask = odd_family_slots_.size() - 1;
  for (std::size_t s = family_address_hash(&family) & mask;; s = (s + 1) & mask) {
    const auto& [at, f] = odd_family_slots_[s];
    if (!at) return std::nullopt;
    if (at == &family) return f;
  }
}

TreeGraphIndex::KindedChildren TreeGraphIndex::family_children_with_kinds(const Family& family) const {
  const auto f = family_number_of(family);
  if (!f) return {};
  return family_children_with_kinds_at(*f);
}

std::optional<std::uint32_t> TreeGraphIndex::odd_index_of(std::string_view id) const {
  return find_tagged_id(odd_person_slots_, id, [&](std::uint32_t k) -> const std::string& { return entries_[k]->first; });
}

std::optional<std::uint32_t> TreeGraphIndex::index_of(std::string_view id) const {
  if (const std::uint32_t number = regular_id_number(id, 'I'); number < person_limit_) {
    if (const std::uint32_t k = person_by_number_[number]) return k - 1;
    return std::nullopt;
  }
  return odd_index_of(id);
}

}  // namespace corvane::ui
