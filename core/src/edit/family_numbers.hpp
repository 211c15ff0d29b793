#pragma once
// The numbers of a graph's family ids, kept so that a save making a family
// finds the next free id (next_family_id) without walking every family.
// The walk stays the plain form: the index must always give its answer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

struct FamilyTree;

// The number a family id counts as: any "@"s, then any "F"s, the digits, a
// closing "@"; only numbers of 32 bits count. None for any other id.
std::optional<std::uint32_t> family_id_number(std::string_view id);

// How many ids of the graph's families count as each number.
class FamilyNumberIndex {
 public:
  FamilyNumberIndex() = default;
  // One walk over the graph's families.
  explicit FamilyNumberIndex(const FamilyTree& tree);

  // The graph gained, or lost, the family `id`; ids that count as no
  // number change nothing.
  void add(std::string_view id);
  void remove(std::string_view id);
  // The highest number any id counts as; 0 when none does.
  std::uint64_t highest() const { return numbers_.empty() ? 0 : numbers_.back(); }

  bool operator==(const FamilyNumberIndex&) const = default;

 private:
  std::vector<std::uint32_t> numbers_;  // one per counting id, in order
};

// Where the scope finds the index; asked when a family is first made.
using FamilyNumberSource = std::function<const FamilyNumberIndex&()>;

// While the scope lives, next_family_id on this thread takes the highest
// number of `tree`'s own families from the source's index instead of
// walking them; contexts over any other graph still walk. The index must
// hold exactly the ids of `tree.families` while the scope lives.
class FamilyNumberScope {
 public:
  FamilyNumberScope(const FamilyTree& tree, FamilyNumberSource source);
  FamilyNumberScope(const FamilyTree& tree, const FamilyNumberIndex& index);
  ~FamilyNumberScope();
  FamilyNumberScope(const FamilyNumberScope&) = delete;
  FamilyNumberScope& operator=(const FamilyNumberScope&) = delete;

 private:
  FamilyNumberSource source_;
  const FamilyTree* previous_tree_;
  const FamilyNumberSource* previous_source_;
};

// The highest number of `tree`'s families: from the scope's index when one
// covers `tree`, else by the walk.
std::uint64_t highest_family_number(const FamilyTree& tree);

}  // namespace corvane
