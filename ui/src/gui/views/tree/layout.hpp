#pragma once
// The family tree's layout: the descendant and ancestor placement passes in
// slot space, their join, the focus person's further parent families, the
// couple lanes and the mapping to model pixels, and the cards. A pure
// computation over a read-only graph; it keeps nothing between calls.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gui/views/tree/partners.hpp"
#include "gui/views/tree/records.hpp"

namespace corvane::ui {

inline constexpr float kTreeLeafStep = 1.6f;

// --- A per-graph index: dense descendant walks, relation holders -------------
// The graph's persons numbered once, with each person's children through
// the families it is a partner of, in the order reachable_relatives walks
// them, its families as spouse and as child resolved, and the ids of the
// persons whose notes hold relations. Build it once per graph change; it
// points into the graph, which must outlive it unchanged.
class TreeGraphIndex {
 public:
  static TreeGraphIndex build(const FamilyTree& tree);
  // The same without each person's children through its unions, which
  // only a DescendantCounter walks: for an index no counter is ever given
  // (a site's, whose trees count no descendants). Every answer below is
  // build's.
  static TreeGraphIndex build_uncounted(const FamilyTree& tree);
  std::optional<std::uint32_t> index_of(std::string_view id) const;
  std::size_t size() const { return research_.size(); }
  const std::vector<std::string>& relation_holders() const { return relation_holders_; }
  const Person& person_at(std::uint32_t k) const { return entries_[k]->second; }
  const std::string& id_at(std::uint32_t k) const { return entries_[k]->first; }
  // A person's families as spouse and as child that the graph holds, in
  // the note's order.
  std::span<const Family* const> spouse_families(std::uint32_t k) const {
    return {families_.data() + spouse_start_[k], families_.data() + child_start_of_families_[k]};
  }
  std::span<const Family* const> child_families(std::uint32_t k) const {
    return {families_.data() + child_start_of_families_[k], families_.data() + spouse_start_[k + 1]};
  }
  // The numbers of the same families (family_number of each), beside them.
  std::span<const std::uint32_t> spouse_family_numbers(std::uint32_t k) const {
    return {family_numbers_.data() + spouse_start_[k], family_numbers_.data() + child_start_of_families_[k]};
  }
  std::span<const std::uint32_t> child_family_numbers(std::uint32_t k) const {
    return {family_numbers_.data() + child_start_of_families_[k], family_numbers_.data() + spouse_start_[k + 1]};
  }
  // The family numbered f's partner1 and partner2 by number (index_of of
  // each), kNoPerson for one it lacks or the graph does not hold: a
  // family's partners are read by each of its children's steps.
  static constexpr std::uint32_t kNoPerson = 0xFFFFFFFFu;
  std::array<std::uint32_t, 2> family_partners(std::uint32_t f) const { return family_partners_[f]; }
  // A family's children that the graph holds, by number, in the family's
  // order; none for a family outside the graph.
  std::span<const std::uint32_t> family_children(const Family& family) const;
  // The same with each child's kind beside it (kinds[i] of children[i]).
  struct KindedChildren {
    std::span<const std::uint32_t> children;
    std::span<const ChildKind> kinds;
  };
  KindedChildren family_children_with_kinds(const Family& family) const;
  // The same by the family's number.
  KindedChildren family_children_with_kinds_at(std::uint32_t f) const {
    const auto [from, to] = family_ranges_[f];
    return {{family_children_.data() + from, family_children_.data() + to},
            {family_child_kinds_.data() + from, family_child_kinds_.data() + to}};
  }
  // The graph's families are numbered from 0 to family_count(); none for
  // a family outside the graph.
  std::size_t family_count() const { return family_ranges_.size(); }
  std::optional<std::uint32_t> family_number(const Family& family) const { return family_number_of(family); }

 private:
  friend class DescendantCounter;
  static TreeGraphIndex build_with(const FamilyTree& tree, bool counted);
  std::optional<std::uint32_t> odd_index_of(std::string_view id) const;
  std::optional<std::uint32_t> family_number_of(const Family& family) const;
  // The graph's entries by number: ids spelt "@I" digits "@" in the
  // order of their numbers, then the others in the graph's order.
  std::vector<const std::pair<const std::string, Person>*> entries_;
  // Ids spelt "@I" digits "@" are found by their number below
  // person_limit_ (the person's number + 1, 0 none); the others in a
  // power-of-two table of (the id's hash's high half << 32) | (number + 1),
  // 0 free, probed linearly.
  std::uint32_t person_limit_ = 0;
  std::vector<std::uint32_t> person_by_number_;
  std::vector<std::uint64_t> odd_person_slots_;
  std::vector<std::uint32_t> child_start_;  // size + 1 offsets into children_; empty uncounted
  std::vector<std::uint32_t> children_;
  std::vector<std::uint8_t> research_;
  std::vector<std::string> relation_holders_;
  // Per person: its families as spouse from spouse_start_[k], then its
  // families as child from child_start_of_families_[k], up to spouse_start_[k + 1].
  std::vector<const Family*> families_;
  std::vector<std::uint32_t> family_numbers_;  // beside families_
  // The graph's families numbered: by their keys' numbers as the persons'
  // (f + 1, 0 none); a family whose id is not its key or not of that
  // spelling by address in a power-of-two table of (family, number)
  // probed linearly (null free); by number, the range of its children in
  // family_children_.
  std::vector<const Family*> family_at_;
  std::uint32_t family_limit_ = 0;
  std::vector<std::uint32_t> family_by_number_;
  std::vector<std::pair<const Family*, std::uint32_t>> odd_family_slots_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> family_ranges_;
  std::vector<std::uint32_t> family_children_;
  std::vector<ChildKind> family_child_kinds_;  // beside family_children_
  std::vector<std::array<std::uint32_t, 2>> family_partners_;  // by number
  std::vector<std::uint32_t> spouse_start_;  // size + 1
  std::vector<std::uint32_t> child_start_of_families_;
};

// The walk of count_descendants on an index, with its own scratch: one
// counter per thread. Equal to count_descendants for every id.
class DescendantCounter {
 public:
  explicit DescendantCounter(const TreeGraphIndex& index);
  std::uint64_t count(std::string_view id);
  // count() of each id at once: one bit per id carried down the graph, so
  // the walks of many related cards (a pedigree's ancestors) share their
  // steps. Equal to count() for every id, loops and repeats included.
  std::vector<std::uint64_t> count_many(const std::vector<std::string_view>& ids);

 private:
  const TreeGraphIndex* index_;
  std::vector<std::uint32_t> seen_;  // stamp of the walk that met a person
  std::vector<std::uint32_t> queue_;
  std::vector<std::uint32_t> local_;  // count_many's positions in queue_
  std::uint32_t stamp_ = 0;
};

// Each graph person's card before it is placed (no position, not the
// focus, no descendant count): a card's texts (the formatted name, the
// measured life label, the citation look) are its dearest part. Either
// made whole, for the many layouts of one graph that a site draws, or each
// card on first use, for the window's trees, which are laid out again at
// every depth step and switch but meet only a few thousand of the graph's
// persons. Made on the calling thread, in its language and name order. A
// layout given it takes its cards from it; they equal the ones it makes
// itself.
class TreeCardTemplates {
 public:
  TreeCardTemplates();
  TreeCardTemplates(TreeCardTemplates&&) noexcept;
  TreeCardTemplates& operator=(TreeCardTemplates&&) noexcept;
  ~TreeCardTemplates();

  static TreeCardTemplates build(const FamilyTree& tree, const TreeGraphIndex& index);
  // A whole set holding only what the SVG writer draws of a card (no
  // media, occupation or birthplace): the cards a layout copies out of it
  // are smaller, the image the same. For the site's many small trees.
  static TreeCardTemplates build_drawn(const FamilyTree& tree, const TreeGraphIndex& index);
  // None made yet. Both must outlive the set unchanged. Such a set serves
  // one thread at a time; a whole one any number.
  static TreeCardTemplates on_first_use(const FamilyTree& tree, const TreeGraphIndex& index);
  // The card of the person numbered k in the index it was built from;
  // valid until the next call.
  const TreeCard& at(std::uint32_t k) const;
  // What a layout over the set reads of the graph besides its cards: the
  // birth year by which the person numbered k is put among siblings
  // (unknown last), and, in a set made on first use, the graph's marriage
  // dates read once (a whole set keeps none: it may serve many threads).
  std::int32_t birth_order_year(std::uint32_t k) const;
  MarriageDateMemo* marriage_dates() const;
  // A whole set's marriage dates of the graph, read once when it was made
  // and never written after: a layout's own memo reads through them.
  const MarriageDateMemo* graph_dates() const { return graph_dates_.get(); }
  // Whether the name of the card numbered k is longer than a card line
  // (18 characters); read once per person in a whole set.
  bool long_name(std::uint32_t k) const;
  // The same flags of a whole set, by number (1 long); empty otherwise.
  std::span<const std::uint8_t> long_name_flags() const { return long_names_; }
  // A whole set's cards by number (at() of each), read without a call
  // per card; empty for a set made on first use.
  std::span<const TreeCard> whole_cards() const {
    return pending_ ? std::span<const TreeCard>() : std::span<const TreeCard>(cards_);
  }
  // What the placement passes read of each person, worked out once over a
  // drawn set (none otherwise): a site's trees meet each person in the
  // trees of all its kin. Defined with the passes. A drawn set works them
  // out on a thread of its own beside its cards, while its caller
  // goes on (a site keeps its cards as SVG and names its pages meanwhile);
  // the first call waits for them. Any thread may call it.
  struct Steps;
  const Steps* steps() const;

 private:
  // The cards and their long-name flags; `drawn`: build_drawn's (without
  // what is not drawn).
  static void make_cards(TreeCardTemplates& out, const FamilyTree& tree, const TreeGraphIndex& index, bool drawn);
  static void make_birth_years(TreeCardTemplates& out, const TreeGraphIndex& index);
  struct Pending;
  struct BirthYear {
    std::int32_t year = 0;
    bool read = false;
  };
  // Whole: by number. On first use: in the order they were made, found
  // through pending_.
  mutable std::vector<TreeCard> cards_;
  mutable std::vector<BirthYear> birth_years_;  // by number
  std::vector<std::uint8_t> long_names_;         // by number, whole sets only
  std::unique_ptr<const MarriageDateMemo> graph_dates_;  // whole sets only
  std::unique_ptr<Pending> pending_;
  struct StepsInFlight;
  std::unique_ptr<StepsInFlight> steps_;  // drawn sets only
};

// The number of a person's descendants: reachable_relatives without
// partners and without research persons, less the person; 0 for an id the
// graph does not hold. The reference form the counter must equal.
std::uint64_t count_descendants(const FamilyTree& tree, std::string_view id);

// sort_person_ids_by_birth_year's order, each birth year read once; the
// ids must be unique.
void sort_unique_ids_by_birth_year(std::vector<std::string>& ids, const FamilyTree& tree);

// --- Text helpers -------------------------------------------------------------
// An id's first eight bytes as one big-endian number, zeros after its end:
// two ids whose numbers differ are in the order of their numbers, so that
// a sort compares whole ids only where the numbers are alike.
std::uint64_t id_order_prefix(std::string_view id);
std::u32string text_chars(std::string_view text);
std::string chars_to_text(std::u32string_view chars);
// The first n characters, trailing white space removed, then "…".
std::string shorten_with_ellipsis(std::u32string_view chars, std::size_t n);

// The width of one line of the card's life label ("Inter", 10.5, line
// height 1.3); the toolkit's measurement, callable from any thread once
// the platform is up.
float life_label_width(std::string_view text);

// A life label as a card shows it: under 17 characters as it is, else as
// it is when it measures at most 134 px, else its longest prefix that fits
// with "…" (trailing spaces of the prefix dropped).
std::string fit_life_label(std::string label);

// The year of "YYYY-MM-DD" (no leading zero, month 1-12, day 1-28), else
// none: such a date's year label is its year's whatever the day, so the
// layout makes it once per year.
std::optional<std::int32_t> plain_full_date_year(std::string_view text);

// Starts the toolkit's platform offscreen with the card font, for programs
// without a window that lay out trees. Main thread only; again does nothing.
void start_offscreen_tree_platform();

// --- Descendant pass ------------------------------------------------------------
struct ChildEntry {
  std::string id;
  ChildKind kind = ChildKind::Birth;
};

struct UnionFields {
  std::optional<std::uint32_t> union_number;
  std::vector<std::string> other_labels;
  std::optional<std::string> label;
  std::optional<UnionKind> union_kind;
};

enum class PlaceOutcome : std::uint8_t { NewlyPlaced, AlreadyPlaced, NoPartner };

struct PreparedGroup {
  std::vector<ChildEntry> children;
  UnionFields fields;
  std::optional<std::string> partner;
};

float place_descendants(PlacementState& state, const std::string& person, std::int32_t generation,
                        std::int32_t max_generation);
std::pair<PlaceOutcome, float> place_in_next_slot(PlacementState& state, const std::string& person,
                                                  std::int32_t generation);
std::pair<PlaceOutcome, float> place_partner_of_union(PlacementState& state, std::int32_t generation, float slot,
                                                      const PreparedGroup& group);
std::vector<ChildEntry> union_children(const std::vector<const Family*>& families, const FamilyTree& tree);
UnionFields union_labels_of(const std::vector<const Family*>& families);

// --- Ancestor pass ----------------------------------------------------------------
float place_ancestors(PlacementState& state, const std::string& person, std::int32_t generation,
                      std::int32_t max_generations, bool siblings);
const Family* birth_family_of(const FamilyTree& tree, const std::string& person);
std::vector<std::string> family_partners_in_tree(const FamilyTree& tree, const Family& family);

// --- The layout -------------------------------------------------------------------
// A laid-out tree's cards of graph persons as no more than their numbers
// and corners, for a writer that draws them from cards kept per export:
// a site lays out a small tree on nearly every page.
struct LeanTreeCards {
  // By card, in the model's card order: the person's number in the index,
  // or kNoTreeCardKey for a card made whole (the focus, a person the graph
  // lacks), which the model's `cards` hold in the same order.
  std::vector<std::uint32_t> keys;
  std::vector<TreePoint> corners;  // by card, the whole ones too
};

// `counter`: fills each card's `descendants` when given; 0 otherwise.
// `index`: the graph's kept index, read instead of the graph's tables; the
// model is the same with or without it. `templates`: the cards made over
// that index, copied instead of made (only with `index`). `lean` (with
// `templates`, without `counter`): the cards of the graph's persons other
// than the focus are not made; `lean` gets every card's number and corner
// and the model only the whole cards; its size is the whole model's.
TreeModel layout_tree(const FamilyTree& tree, const std::string& focus, std::int32_t ancestor_generations,
                      std::int32_t descendant_generations, bool horizontal, float card_width, float card_height,
                      bool all_spouses, const ChosenFamilies& chosen_families,
                      DescendantCounter* counter = nullptr, const TreeGraphIndex* index = nullptr,
                      const TreeCardTemplates* templates = nullptr, LeanTreeCards* lean = nullptr);

// A lean layout's whole result kept by its caller and laid out again tree
// after tree: its vectors, and each link's and connector's own, keep their
// room, so that a site's many small trees allocate next to nothing once
// warm. `model` and `cards` read as layout_tree's lean model and lean cards.
struct LeanTreeLayout {
  TreeModel model;
  LeanTreeCards cards;
};

// layout_tree(tree, focus, ancestor_generations, descendant_generations,
// horizontal, card_width, card_height, false, {}, nullptr, &index,
// &templates, &out.cards) into `out`, whatever it held before. `templates`
// is a drawn set over `index` (the site's trees).
void layout_lean_tree(LeanTreeLayout& out, const FamilyTree& tree, const std::string& focus,
                      std::int32_t ancestor_generations, std::int32_t descendant_generations, bool horizontal,
                      float card_width, float card_height, const TreeGraphIndex& index,
                      const TreeCardTemplates& templates);

// Whether layout_tree takes its quick path for a lean layout over a drawn
// set without all spouses and without chosen families (the site's trees):
// on unless turned off. Both paths give the same model; tests compare them.
void set_quick_lean_layouts(bool on);

TreeCard build_tree_card(const FamilyTree& tree, const std::string& id, float x, float y, bool is_focus,
                         DescendantCounter* counter = nullptr);

// width and height: the farthest card edge or connector point, plus 24
// (links and relation lines do not count).
void set_tree_extent(TreeModel& model);
// The same with the cards' corners given apart (a lean layout's, in card order).
void set_tree_extent(TreeModel& model, std::span<const TreePoint> corners);

// The name shown on a card: the formatted name, else the id.
std::string tree_display_name(const FamilyTree& tree, const std::string& id);

}  // namespace corvane::ui
