// The per-graph index of the tree views: the graph's persons and families
// numbered once, with the tables the placement passes and the descendant
// walks read by number.
#include "gui/views/tree/layout.hpp"

#include <algorithm>
#include <bit>
#include <functional>

#include "edit/planner.hpp"

namespace corvane::ui {

namespace {

// A table of ids by number: open addressing over a power-of-two array of
// (the id's hash's high half << 32) | (number + 1), 0 free, probed
// linearly; the hash spares most probes a look at another id.
void put_tagged_id(std::vector<std::uint64_t>& slots, std::string_view id, std::uint32_t number) {
  const std::size_t mask = slots.size() - 1;
  const std::size_t h = std::hash<std::string_view>{}(id);
  std::size_t s = h & mask;
  while (slots[s] != 0) s = (s + 1) & mask;  // ids are unique
  slots[s] = (std::uint64_t{static_cast<std::uint32_t>(h >> 32)} << 32) | (number + 1);
}

std::optional<std::uint32_t> find_tagged_id(const std::vector<std::uint64_t>& slots,
                                            const std::vector<std::string>& ids, std::string_view id) {
  if (slots.empty()) return std::nullopt;
  const std::size_t mask = slots.size() - 1;
  const std::size_t h = std::hash<std::string_view>{}(id);
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint64_t slot = slots[s];
    const auto k = static_cast<std::uint32_t>(slot);
    if (k == 0) return std::nullopt;
    if (static_cast<std::uint32_t>(slot >> 32) == tag && ids[k - 1] == id) return k - 1;
  }
}

// Addresses are aligned: their low bits say little until mixed.
std::size_t family_address_hash(const Family* family) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(family) * 0x9E3779B97F4A7C15ull) >> 32);
}

}  // namespace

TreeGraphIndex TreeGraphIndex::build(const FamilyTree& tree) {
  TreeGraphIndex index;
  const std::size_t n = tree.persons.size();
  // The families first, numbered in a flat table of their own, which the
  // persons' lists are looked up in rather than the graph's large one.
  const std::size_t fn = tree.families.size();
  std::vector<std::string> family_ids;
  std::vector<const Family*> family_at;
  family_ids.reserve(fn);
  family_at.reserve(fn);
  for (const auto& [fid, family] : tree.families) {
    family_ids.push_back(fid);
    family_at.push_back(&family);
  }
  const std::size_t family_mask = std::bit_ceil(std::max<std::size_t>(2 * fn, 16)) - 1;
  std::vector<std::uint64_t> by_id(family_mask + 1, 0);
  index.family_slots_.assign(family_mask + 1, {nullptr, 0});
  for (std::uint32_t f = 0; f < fn; ++f) {
    put_tagged_id(by_id, family_ids[f], f);
    std::size_t s = family_address_hash(family_at[f]) & family_mask;
    while (index.family_slots_[s].first) s = (s + 1) & family_mask;
    index.family_slots_[s] = {family_at[f], f};
  }
  auto family_number = [&](const std::string& id) { return find_tagged_id(by_id, family_ids, id); };

  // One walk over the persons' large nodes: what the index keeps of each,
  // its families resolved, the numbers of its families as spouse kept for
  // its children below.
  index.ids_.reserve(n);
  index.persons_.reserve(n);
  index.research_.reserve(n);
  index.families_.reserve(2 * n);
  index.spouse_start_.reserve(n + 1);
  index.child_start_of_families_.reserve(n);
  std::vector<std::uint32_t> spouse_numbers;
  spouse_numbers.reserve(n);
  for (const auto& [id, person] : tree.persons) {
    index.ids_.push_back(id);
    index.persons_.push_back(&person);
    index.research_.push_back(person.research);
    if (!person.relations.empty()) index.relation_holders_.push_back(id);
    index.spouse_start_.push_back(static_cast<std::uint32_t>(index.families_.size()));
    for (const std::string& family_id : person.families_as_spouse)
      if (const auto f = family_number(family_id)) {
        index.families_.push_back(family_at[*f]);
        spouse_numbers.push_back(*f);
      }
    index.child_start_of_families_.push_back(static_cast<std::uint32_t>(index.families_.size()));
    for (const std::string& family_id : person.families_as_child)
      if (const auto f = family_number(family_id)) index.families_.push_back(family_at[*f]);
  }
  index.spouse_start_.push_back(static_cast<std::uint32_t>(index.families_.size()));
  index.slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * n, 16)), 0);
  for (std::uint32_t i = 0; i < n; ++i) put_tagged_id(index.slots_, index.ids_[i], i);

  // Each family's children resolved once, though both partners list them.
  index.family_ranges_.reserve(fn);
  index.family_children_.reserve(n);
  index.family_child_kinds_.reserve(n);
  for (const Family* family : family_at) {
    const auto from = static_cast<std::uint32_t>(index.family_children_.size());
    // Most families give no child a kind: their children are born to them.
    const bool kinded = !family->child_kinds.empty();
    for (const std::string& child : family->children)
      if (auto c = index.index_of(child)) {
        index.family_children_.push_back(*c);
        index.family_child_kinds_.push_back(kinded ? family_child_kind(family->child_kinds, child) : ChildKind::Birth);
      }
    index.family_ranges_.emplace_back(from, static_cast<std::uint32_t>(index.family_children_.size()));
  }
  // Each person's children through its families as spouse, in their order.
  index.child_start_.reserve(n + 1);
  index.children_.reserve(n);
  std::size_t next_spouse = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    index.child_start_.push_back(static_cast<std::uint32_t>(index.children_.size()));
    for (std::uint32_t k = index.spouse_start_[i]; k < index.child_start_of_families_[i]; ++k) {
      const auto [from, to] = index.family_ranges_[spouse_numbers[next_spouse++]];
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

TreeGraphIndex::KindedChildren TreeGraphIndex::family_children_with_kinds(const Family& family) const {
  if (family_slots_.empty()) return {};
  const std::size_t mask = family_slots_.size() - 1;
  for (std::size_t s = family_address_hash(&family) & mask;; s = (s + 1) & mask) {
    const auto& [at, f] = family_slots_[s];
    if (!at) return {};
    if (at == &family) {
      const auto [from, to] = family_ranges_[f];
      return {{family_children_.data() + from, family_children_.data() + to},
              {family_child_kinds_.data() + from, family_child_kinds_.data() + to}};
    }
  }
}

std::optional<std::uint32_t> TreeGraphIndex::index_of(std::string_view id) const {
  return find_tagged_id(slots_, ids_, id);
}

}  // namespace corvane::ui
