#pragma once
// Questions the views, reports and exports ask of a loaded family over and
// over: descendants, the number of a union, families by id, confirmed
// persons in a stable order, note stems. They only read the tree and never fail.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct RelativeEntry {
  std::string id;
  // The nearest listed person above this one on the walk; absent for the
  // start person and for partners.
  std::optional<std::string> linked_to;
  std::uint32_t generation = 0;  // 0: start; child: parent + 1; partner: as found
  bool operator==(const RelativeEntry&) const = default;
};

// A breadth-first walk down the generations from `start_id`, in visiting
// order. Partners are listed (never walked on from) with `include_partners`;
// without `include_research`, research persons are walked through but not
// listed (the start person is always listed).
std::vector<RelativeEntry> reachable_relatives(const FamilyTree& tree, std::string_view start_id,
                                               bool include_partners, bool include_research);

struct UnionOrdinal {
  std::uint64_t ordinal = 1;          // position among the couple's unions, from 1
  std::optional<std::int32_t> year;   // earliest marriage year of that union
  bool operator==(const UnionOrdinal&) const = default;
};

// Which union of its couple `family` is, when the couple has at least two.
std::optional<UnionOrdinal> union_ordinal_of_couple(const FamilyTree& tree, const Family& family);

// The families of a list of ids, each id once, in byte order of the ids;
// ids without a family are skipped. Produced lazily; borrows the tree and
// the ids, which must outlive it.
class FamiliesByUniqueIds {
 public:
  FamiliesByUniqueIds(const FamilyTree& tree, std::span<const std::string> ids);

  class iterator {
   public:
    using value_type = Family;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    const Family& operator*() const { return *current_; }
    const Family* operator->() const { return current_; }
    iterator& operator++();
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(std::default_sentinel_t) const { return current_ == nullptr; }

   private:
    friend class FamiliesByUniqueIds;
    iterator(const FamiliesByUniqueIds* owner, std::size_t next) : owner_(owner), next_(next) {
      ++*this;
    }
    const FamiliesByUniqueIds* owner_ = nullptr;
    std::size_t next_ = 0;
    const Family* current_ = nullptr;
  };

  iterator begin() const { return iterator(this, 0); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const FamilyTree* tree_;
  std::vector<const std::string*> ids_;  // sorted, distinct
};

FamiliesByUniqueIds iter_vault_records_by_unique_ids(const FamilyTree& tree,
                                                     std::span<const std::string> ids);

// Every person whose research flag is clear, sorted by id in byte order.
std::vector<const Person*> persons_sorted_excluding_research(
    const std::unordered_map<std::string, Person>& persons);

// The recorded note stem of a research note (NoteKind::Research) or of a
// source (any other kind), else the stem derived from the id.
std::string note_stem_of_id(const FamilyTree& tree, NoteKind kind, std::string_view id);

}  // namespace corvane
