/*
 * Numbers id texts and finds them again through a flat hash table. The ids are copied into one
 * string whose offsets mark where each ends, and the table stores only a hash tag and a number.
 * PersonNumbers walks the tree once, so that its person pointers, id pointers and table share the
 * same numbering.
 */
#include "model/person_numbers.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace corvane {

namespace {

std::uint64_t id_number_hash(std::string_view id) { return std::hash<std::string_view>{}(id); }

}  // namespace

IdNumbers::IdNumbers(const std::vector<const std::string*>& ids) {
  const std::size_t n = ids.size();
  offsets_.reserve(n + 1);
  chars_.reserve(n * 10);
  for (const std::string* id : ids) {
    chars_ += *id;
    offsets_.push_back(static_cast<std::uint32_t>(chars_.size()));
  }
  // For 100 ids this gives 256 slots and mask 255. At least half stay free, so every probe reaches
  // a free slot and ends.
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(2 * n, 16));
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  for (std::uint32_t number = 0; number < n; ++number) {
    const std::uint64_t h = id_number_hash(key_text(number));
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    // The ids are distinct: no probe compares texts here.
    for (std::uint64_t at = h & mask_;; at = (at + 1) & mask_)
      if (slots_[at].number == kNone) {
        slots_[at] = {tag, number};
        break;
      }
  }
}

std::uint32_t IdNumbers::find(std::string_view id) const {
  if (slots_.empty()) return kNone;
  const std::uint64_t h = id_number_hash(id);
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  for (std::uint64_t at = h & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.number == kNone) return kNone;
    // The tag, the hash's upper half, spares most text comparisons; equal tags still need one.
    if (slot.tag == tag && key_text(slot.number) == id) return slot.number;
  }
}

PersonNumbers::PersonNumbers(const FamilyTree& tree) {
  persons_.reserve(tree.persons.size());
  ids_.reserve(tree.persons.size());
  for (const auto& [id, person] : tree.persons) {
    // These point into the tree, which must outlive this object and keep its persons in place.
    persons_.push_back(&person);
    ids_.push_back(&id);
  }
  numbers_ = IdNumbers(ids_);
}

}  // namespace corvane
