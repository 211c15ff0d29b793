#pragma once
// Dense numbers for the persons of one tree, made once and shared by the
// whole-vault passes (the privacy view, the audit, the duplicate scan).
// Person i is the i-th of the tree's own walk of `persons`; an id text finds
// its number through a flat table that holds its own copy of the ids, so a
// lookup reads a few cache lines of a small table instead of the node of a
// record somewhere in a large tree.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// Numbers 0..n-1 for n distinct id texts, found by text.
class IdNumbers {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  IdNumbers() = default;
  // Number i for ids[i]; the ids must be distinct (the keys of one map).
  explicit IdNumbers(const std::vector<const std::string*>& ids);

  std::uint32_t size() const { return static_cast<std::uint32_t>(offsets_.size() - 1); }
  // The number of exactly this id; kNone when there is none.
  std::uint32_t find(std::string_view id) const;

 private:
  std::string_view key_text(std::uint32_t number) const {
    return std::string_view(chars_).substr(offsets_[number], offsets_[number + 1] - offsets_[number]);
  }

  std::string chars_;                      // every id, one after another
  std::vector<std::uint32_t> offsets_{0};  // size() + 1 offsets into chars_
  // Open addressing, linear probing: (hash tag, number) with number kNone
  // for a free slot; a power of two of slots, at most half of them used.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t number = kNone;
  };
  std::vector<Slot> slots_;
  std::uint64_t mask_ = 0;
};

class PersonNumbers {
 public:
  static constexpr std::uint32_t kNone = IdNumbers::kNone;

  explicit PersonNumbers(const FamilyTree& tree);

  std::uint32_t size() const { return static_cast<std::uint32_t>(persons_.size()); }
  // The number of the person with exactly this id; kNone when no person has it.
  std::uint32_t find(std::string_view id) const { return numbers_.find(id); }
  bool contains(std::string_view id) const { return find(id) != kNone; }
  const Person& person(std::uint32_t number) const { return *persons_[number]; }
  // The id as the tree keys the person (the key, which the record's own id
  // normally equals).
  const std::string& id(std::uint32_t number) const { return *ids_[number]; }

 private:
  std::vector<const Person*> persons_;
  std::vector<const std::string*> ids_;
  IdNumbers numbers_;
};

}  // namespace corvane
