/*
 * Turns family ids into numbers and answers which number is the highest, either from a sorted
 * index or by walking the tree. A scope installs an index source for one tree on the current
 * thread, and the query uses it only when asked about that same tree object.
 */
#include "edit/family_numbers.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "model/ids.hpp"
#include "model/records.hpp"

namespace corvane {

std::optional<std::uint32_t> family_id_number(std::string_view id) {
  std::size_t i = 0;
  while (i < id.size() && id[i] == '@') ++i;
  while (i < id.size() && id[i] == 'F') ++i;
  if (id.empty() || id.back() != '@' || i >= id.size()) return std::nullopt;
  // The test above leaves i at or before the closing "@", so the length can't wrap. For "@F12@" i
  // is 2 and the length 5 - 1 - 2 = 2, giving "12".
  auto value = parse_id_digits(id.substr(i, id.size() - 1 - i));
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

FamilyNumberIndex::FamilyNumberIndex(const FamilyTree& tree) {
  numbers_.reserve(tree.families.size());
  for (const auto& [id, family] : tree.families)
    if (auto n = family_id_number(id)) numbers_.push_back(*n);
  std::ranges::sort(numbers_);
}

void FamilyNumberIndex::add(std::string_view id) {
  if (auto n = family_id_number(id)) numbers_.insert(std::ranges::upper_bound(numbers_, *n), *n);
}

void FamilyNumberIndex::remove(std::string_view id) {
  auto n = family_id_number(id);
  if (!n) return;
  // Erases one occurrence only: removing 7 from 3, 7, 7 leaves 3, 7, and the highest stays 7 for
  // the other id.
  if (auto at = std::ranges::lower_bound(numbers_, *n); at != numbers_.end() && *at == *n) numbers_.erase(at);
}

namespace {

thread_local const FamilyTree* family_numbers_tree = nullptr;
thread_local const FamilyNumberSource* family_numbers_source = nullptr;

}  // namespace

FamilyNumberScope::FamilyNumberScope(const FamilyTree& tree, FamilyNumberSource source)
    : source_(std::move(source)), previous_tree_(family_numbers_tree), previous_source_(family_numbers_source) {
  family_numbers_tree = &tree;
  // Points into this object, so scopes must end in the reverse order of their start.
  family_numbers_source = &source_;
}

// The index is captured by reference and must outlive the scope.
FamilyNumberScope::FamilyNumberScope(const FamilyTree& tree, const FamilyNumberIndex& index)
    : FamilyNumberScope(tree, [&index]() -> const FamilyNumberIndex& { return index; }) {}

FamilyNumberScope::~FamilyNumberScope() {
  family_numbers_tree = previous_tree_;
  family_numbers_source = previous_source_;
}

std::uint64_t highest_family_number(const FamilyTree& tree) {
  if (family_numbers_source && family_numbers_tree == &tree) return (*family_numbers_source)().highest();
  std::uint64_t highest = 0;
  for (const auto& [id, family] : tree.families)
    if (auto n = family_id_number(id)) highest = std::max<std::uint64_t>(highest, *n);
  return highest;
}

}  // namespace corvane
