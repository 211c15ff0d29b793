#pragma once
// The records the family tree passes around: a tab's options, the laid-out
// tree in model pixels, and the working records of the placement passes in
// slot space. Plain values without behaviour.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "config/app_config.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// Stored codes: the settings file and the messages carry them.
enum class TreeView : std::uint8_t { Hourglass = 0, Ancestors = 1, Descendants = 2 };
enum class LifeFilter : std::uint8_t { Everyone = 0, Living = 1, Deceased = 2 };
// The corner marker is the settings' own enumeration (None, Sources, Brick,
// Descendants): one enum for the file, the messages and the painter.
using corvane::TreeMarker;

constexpr std::string_view enum_name(TreeView v) {
  switch (v) {
    case TreeView::Hourglass: return "Hourglass";
    case TreeView::Ancestors: return "Ancestors";
    case TreeView::Descendants: return "Descendants";
  }
  return {};
}
constexpr std::string_view enum_name(LifeFilter v) {
  switch (v) {
    case LifeFilter::Everyone: return "Everyone";
    case LifeFilter::Living: return "Living";
    case LifeFilter::Deceased: return "Deceased";
  }
  return {};
}
constexpr std::string_view enum_name(TreeMarker v) {
  switch (v) {
    case TreeMarker::None: return "None";
    case TreeMarker::Sources: return "Sources";
    case TreeMarker::Brick: return "Brick";
    case TreeMarker::Descendants: return "Descendants";
  }
  return {};
}

// Person id -> family id ("@F3@"): the union the tree follows for that person.
using ChosenFamilies = std::map<std::string, std::string>;

struct TreeOptions {
  std::string surname_filter;
  std::string tag_filter;
  LifeFilter life_filter = LifeFilter::Everyone;
  ChosenFamilies chosen_families;
  std::int32_t depth = 4;  // 0..12
  bool horizontal = false;
  bool portraits = true;
  bool occupation = false;
  bool birthplace = false;
  bool show_all_spouses = false;
  bool dim_dead_ends = true;
  bool show_relations = true;
  bool relation_colors = true;
  bool relation_labels = true;
  TreeView view = TreeView::Hourglass;
  TreeMarker marker = TreeMarker::None;
  bool operator==(const TreeOptions&) const = default;
};

struct TreePoint {
  float x = 0;
  float y = 0;
  bool operator==(const TreePoint&) const = default;
};

struct TreeCard {
  std::string id;
  std::string name;
  std::string life;
  std::vector<std::string> media;
  std::optional<std::string> occupation;
  std::optional<std::string> birthplace;
  std::uint64_t descendants = 0;
  std::uint64_t spouse_groups = 0;
  float x = 0;
  float y = 0;
  bool has_sources = false;
  bool no_parents = false;
  bool no_descendants = false;
  bool via_relation = false;
  bool is_focus = false;
  std::uint8_t sex = 2;
  bool operator==(const TreeCard&) const = default;
};

struct TreeLinkChild {
  float x = 0;
  float y = 0;
  std::uint8_t kind = 0;  // ChildKind code
  bool operator==(const TreeLinkChild&) const = default;
};

struct TreeLink {
  std::vector<TreeLinkChild> children;
  float parent_x = 0;
  float parent_y = 0;
  float bus = 0;  // y in vertical layouts, x in horizontal ones
  bool operator==(const TreeLink&) const = default;
};

struct CoupleConnector {
  std::optional<std::uint32_t> union_number;
  std::vector<std::string> other_labels;
  std::optional<std::string> label;
  std::optional<UnionKind> union_kind;
  std::vector<TreePoint> points;  // 2 or 4
  TreePoint start;
  TreePoint end;
  bool has_label = false;
  float label_x = 0;
  float label_y = 0;
  bool operator==(const CoupleConnector&) const = default;
};

struct RelationLine {
  std::string kind;
  TreePoint from;
  TreePoint to;
  std::uint64_t index = 0;
  bool operator==(const RelationLine&) const = default;
};

// No card template: a card of a person the graph lacks.
inline constexpr std::uint32_t kNoTreeCardKey = 0xFFFFFFFFu;

struct TreeModel {
  std::vector<TreeCard> cards;
  std::vector<TreeLink> links;
  std::vector<CoupleConnector> connectors;
  std::vector<RelationLine> relation_lines;
  float card_width = 150;
  float card_height = 48;
  float width = 0;
  float height = 0;
  bool horizontal = false;
  bool too_large = false;
  std::uint8_t name_lines = 1;
  bool operator==(const TreeModel&) const = default;
};

struct SlotPosition {
  float slot = 0;
  std::int32_t generation = 0;
  bool operator==(const SlotPosition&) const = default;
};

struct CoupleRecord {
  std::optional<std::uint32_t> union_number;
  std::vector<std::string> other_labels;
  std::optional<std::string> label;
  std::optional<UnionKind> union_kind;
  float slot_a = 0;
  float slot_b = 0;
  std::int32_t generation = 0;
  bool operator==(const CoupleRecord&) const = default;
};

struct ChildSlot {
  float slot = 0;
  std::uint8_t kind = 0;  // ChildKind code
  bool operator==(const ChildSlot&) const = default;
};

struct ChildLink {
  std::vector<ChildSlot> children;
  float parent_slot = 0;
  std::int32_t parent_generation = 0;
  std::int32_t child_generation = 0;
  bool operator==(const ChildLink&) const = default;
};

// The year and year label of the graph's date texts, each read once: a
// layout meets every marriage date several times (grouping, labels).
// Keyed by the address of the graph's own text, which outlives the memo.
class MarriageDateMemo {
 public:
  struct Read {
    std::optional<std::int32_t> year;
    std::optional<std::string> label;
  };
  const Read& of(const std::string& date);
  // Every marriage date of the graph's families read at once.
  static MarriageDateMemo of_graph(const FamilyTree& tree);
  // Reads through `shared` (a memo no thread writes any more, which must
  // outlive this one) before reading a date itself.
  void read_through(const MarriageDateMemo* shared) { shared_ = shared; }

 private:
  std::unordered_map<const std::string*, Read> read_;
  const MarriageDateMemo* shared_ = nullptr;
};

// The working state of one layout pass; it borrows the graph and the chosen
// families, which outlive it.
struct PlacementState {
  std::vector<CoupleRecord> couples;
  std::vector<ChildLink> links;
  const FamilyTree* tree = nullptr;
  std::unordered_map<std::string, SlotPosition> positions;
  std::unordered_set<std::string> visited;
  const ChosenFamilies* chosen_families = nullptr;
  float left_reach = 0;
  float right_reach = 0;
  float cursor = 0;
  bool all_spouses = false;
  // The graph's persons this pass has looked up, keyed by the graph's own
  // ids: a pass meets each person several times, the graph's table is large.
  std::unordered_map<std::string_view, const Person*> people;
  MarriageDateMemo marriage_dates;

  static PlacementState create(const FamilyTree& tree, bool all_spouses, const ChosenFamilies& chosen) {
    PlacementState state;
    state.tree = &tree;
    state.all_spouses = all_spouses;
    state.chosen_families = &chosen;
    return state;
  }
};

}  // namespace corvane::ui
