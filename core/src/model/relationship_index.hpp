#pragma once
// The vault numbered once for relationship walks: confirmed persons by id,
// then families by id (the relationship graph's node order), with each
// record's links resolved to those numbers. A walk around a focus then
// touches only what it reaches instead of sorting and hashing the whole
// vault again. It points into the tree, which must outlive it unchanged;
// build it once per tree change.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"

namespace corvane {

enum class RelationshipEdgeKind : std::uint8_t { SpouseIn, ChildOf, HasChild, RelatedTo };

struct RelationshipWalkEdge {
  RelationshipEdgeKind kind = RelationshipEdgeKind::SpouseIn;
  std::uint32_t from = 0, to = 0;  // node keys
  bool operator==(const RelationshipWalkEdge&) const = default;
};

// What a walk reached: node keys (persons, then families, each in key
// order) and the edges among them: for a focus, per person its families as
// spouse, as child and its relations, then per family its children; for the
// whole vault, the relations come last.
struct RelationshipWalk {
  std::vector<std::uint32_t> nodes;
  std::vector<RelationshipWalkEdge> edges;
  bool operator==(const RelationshipWalk&) const = default;
};

class RelationshipIndex {
 public:
  static RelationshipIndex build(const FamilyTree& tree);

  std::uint32_t person_count() const { return static_cast<std::uint32_t>(persons_.size()); }
  std::uint32_t key_count() const { return static_cast<std::uint32_t>(persons_.size() + families_.size()); }
  bool is_person(std::uint32_t key) const { return key < persons_.size(); }
  const Person& person(std::uint32_t key) const { return *persons_[key]; }
  const Family& family(std::uint32_t key) const { return *families_[key - persons_.size()]; }
  std::optional<std::uint32_t> key_of(std::string_view id) const;

  // Everything within `steps` steps of the focus (person to family or
  // family to person, or along a relation either way, is one step; a
  // relation to oneself is none). Empty for an unknown or research focus.
  RelationshipWalk walk_from(std::string_view focus, std::uint32_t steps) const;
  // Every node and edge.
  RelationshipWalk walk_all() const;

 private:
  // One list per key, as offsets into one array.
  struct Lists {
    std::vector<std::uint32_t> start{0};
    std::vector<std::uint32_t> items;
    std::span<const std::uint32_t> of(std::uint32_t k) const {
      return {items.data() + start[k], items.data() + start[k + 1]};
    }
    void close() { start.push_back(static_cast<std::uint32_t>(items.size())); }
  };

  const FamilyTree* tree_ = nullptr;
  std::vector<const Person*> persons_;
  std::vector<const Family*> families_;
  std::unordered_map<std::string_view, std::uint32_t> keys_;
  // Per person: its families as spouse and as child, its relation targets
  // (not itself), each resolved; per person: the persons whose relations name it.
  Lists spouse_in_, child_of_, relations_, incoming_;
  // Per family: its partners, then its children, resolved.
  Lists partners_, children_;
};

}  // namespace corvane
