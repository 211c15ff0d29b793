#include "gui/views/tree/layout.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <cmath>
#include <compare>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <map>
#include <span>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>

#include "assets.hpp"
#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "edit/planner.hpp"
#include "model/birth_order.hpp"
#include "model/family_walks.hpp"
#include "model/labels.hpp"
#include "notes/relations.hpp"
#include "text.hpp"
#include "tk/platform.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

// Named rather than unnamed: a drawn card set keeps the steps.
namespace tree_steps {

// A child of a union by key.
struct KeyedChild {
  std::uint32_t key = 0;
  ChildKind kind = ChildKind::Birth;
};

// What the descendant pass reads of a person, whatever the pass holds:
// the shown union's partner, its labels and its children in the order
// they are placed (those already visited are left out at each use). Only
// without all spouses and without chosen families.
struct DescentStep {
  std::optional<std::uint32_t> partner;        // a person of the graph
  std::optional<std::string> outside_partner;  // a partner the graph lacks
  bool partner_first = false;                  // the partner placed left
  UnionFields fields;
  std::vector<KeyedChild> children;
};

// What the ancestor pass reads of a person: its birth family, the
// family's partners in the tree in their drawn order, its own kind of
// child there and the couple's label.
struct AscentStep {
  const Family* family = nullptr;
  std::uint32_t family_number = 0;  // the family's in the index, with `family`
  std::array<std::uint32_t, 2> parents{};
  std::uint8_t parent_count = 0;
  std::uint8_t own_kind = 0;
  // As the focus: its siblings go right of it (its first union's partner
  // comes first), and it is a child of a family besides its birth family.
  bool siblings_right = false;
  bool further_families = false;
  std::optional<std::string> label;
  // The birth family's children in the order siblings are placed, in
  // Steps::sibling_order (worked out once per family in a drawn set).
  std::uint32_t siblings_begin = 0;
  std::uint32_t siblings_end = 0;
};

// What the quick pass reads of a person's steps at every visit, packed
// apart from the texts and lists it rarely reads: 16 bytes each, so that
// the steps of one tree's persons are a few cache lines rather than
// several per person. The union kinds are 0 for none, else the code + 1.
// A couple's label is kept in Steps::couple_texts (its length in four
// bytes, then its bytes) at `label`, or kNoCoupleText for none; a union
// the pool does not hold (other labels, a union number, a pool grown past
// its offsets) is marked kFieldsApart and read from the whole step.
inline constexpr std::uint32_t kNoCoupleText = 0xFFFFFFFFu;

// A person's children are Steps::descent_children from its `children` to
// the next person's (the packed descents end with one more entry).
struct PackedDescent {
  std::uint32_t partner = 0;   // with kHasPartner: a person of the graph
  std::uint32_t children = 0;  // first in Steps::descent_children
  std::uint32_t label = kNoCoupleText;
  std::uint8_t flags = 0;
  std::uint8_t union_kind = 0;
};
inline constexpr std::uint8_t kHasPartner = 1, kOutsidePartner = 2, kPartnerFirst = 4, kFieldsApart = 8;

struct PackedAscent {
  std::array<std::uint32_t, 2> parents{};
  std::uint32_t label = kNoCoupleText;  // the parents' couple's, as a descent's
  std::uint8_t parent_count = 0;
  std::uint8_t own_kind = 0;
  std::uint8_t union_kind = 0;
  std::uint8_t label_apart = 0;  // 1: read from the whole step
};

// A sibling in its family's placing order: by birth year, unknown last,
// then by id.
struct SortedSibling {
  std::int32_t year = 0;
  std::uint32_t key = 0;
  ChildKind kind = ChildKind::Birth;
};

inline std::uint8_t union_kind_code(std::optional<UnionKind> kind) {
  return kind ? static_cast<std::uint8_t>(static_cast<std::uint8_t>(*kind) + 1) : 0;
}
inline std::optional<UnionKind> union_kind_of_code(std::uint8_t code) {
  if (code == 0) return std::nullopt;
  return static_cast<UnionKind>(code - 1);
}

}  // namespace tree_steps

namespace {

constexpr float kLifeLabelMaxWidth = 134.0f;

// family_child_kind, not asked of a family that gives no child a kind
// (most families): every child of such a family is born to it.
inline ChildKind child_kind_in(const Family& family, const std::string& child) {
  return family.child_kinds.empty() ? ChildKind::Birth : family_child_kind(family.child_kinds, child);
}

// compare_by_birth_year's order with each year read once rather than at
// every comparison; `id_of` gives an item's person id, `person_of` the
// graph's person of an item, or none. Ids must be unique.
// The sort key of a person by birth year: unknown (or no person) last.
std::int32_t birth_order_year_of(const Person* person) {
  return person ? person->birth_year().value_or(std::numeric_limits<std::int32_t>::max())
                : std::numeric_limits<std::int32_t>::max();
}

// The same order with `year_of` giving an item's birth_order_year_of.
template <class T, class IdOf, class YearOf>
void sort_by_birth_order_year(std::vector<T>& items, IdOf id_of, YearOf year_of) {
  if (items.size() < 2) return;
  std::vector<std::pair<std::int32_t, std::size_t>> keyed;
  keyed.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keyed.emplace_back(year_of(items[i]), i);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return id_of(items[a.second]) < id_of(items[b.second]);
  });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const auto& [year, i] : keyed) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

template <class T, class IdOf, class PersonOf>
void sort_by_birth_year_once(std::vector<T>& items, IdOf id_of, PersonOf person_of) {
  sort_by_birth_order_year(items, id_of, [&](const T& item) { return birth_order_year_of(person_of(item)); });
}

// --- Person keys: the index's dense numbers, then the pass's own ids ---------

// One pass's marks by person key (the graph index's dense numbers, then
// keys of the pass's own for ids the graph lacks): whether a person was
// visited and where it was placed. A table by key, as large as the largest
// key met, and the list of the keys it marked: a site lays out a small
// tree on nearly every page, so a pass touches a few dozen entries of a
// table its thread keeps, and clears only those. The order the marks are
// walked in is the order they were first made: nothing the layout gives
// depends on it (each use is a maximum, a test of any, or sorted after).
class PassSlots {
 public:
  PassSlots() = default;
  PassSlots(PassSlots&& o) noexcept
      : table_(std::move(o.table_)), touched_(std::move(o.touched_)), placed_(o.placed_) {
    o.table_.clear();
    o.touched_.clear();
    o.placed_ = 0;
  }
  PassSlots& operator=(PassSlots&& o) noexcept {
    if (this == &o) return *this;
    give_back();
    table_ = std::move(o.table_);
    touched_ = std::move(o.touched_);
    placed_ = o.placed_;
    o.table_.clear();
    o.touched_.clear();
    o.placed_ = 0;
    return *this;
  }
  PassSlots(const PassSlots&) = delete;
  PassSlots& operator=(const PassSlots&) = delete;
  ~PassSlots() { give_back(); }

  // True when the person was not visited before.
  bool visit(std::uint32_t key) {
    Entry& e = entry(key);
    const bool fresh = !e.visited;
    e.visited = true;
    return fresh;
  }
  bool visited(std::uint32_t key) const { return key < table_.size() && table_[key].visited; }
  const SlotPosition* find(std::uint32_t key) const {
    return key < table_.size() && table_[key].placed ? &table_[key].position : nullptr;
  }
  void record(std::uint32_t key, SlotPosition position) {
    Entry& e = entry(key);
    if (!e.placed) ++placed_;
    e.placed = true;
    e.position = position;
  }
  std::size_t placed_count() const { return placed_; }
  template <class F>
  void for_each_placed(F&& f) const {
    for (const std::uint32_t key : touched_)
      if (const Entry& e = table_[key]; e.placed) f(key, e.position);
  }
  template <class F>
  void for_each_visited(F&& f) const {
    for (const std::uint32_t key : touched_)
      if (table_[key].visited) f(key);
  }

 private:
  struct Entry {
    SlotPosition position;
    bool touched = false;
    bool visited = false;
    bool placed = false;
  };
  // The tables of finished passes, kept per thread all clear: a site runs
  // a few passes on nearly every page, each of which would make its own.
  struct Spare {
    std::vector<Entry> table;
    std::vector<std::uint32_t> touched;
  };
  static std::vector<Spare>& spare_tables() {
    thread_local std::vector<Spare> spare;
    return spare;
  }
  Entry& entry(std::uint32_t key) {
    if (key >= table_.size()) grow(key);
    Entry& e = table_[key];
    if (!e.touched) {
      e.touched = true;
      touched_.push_back(key);
    }
    return e;
  }
  void grow(std::uint32_t key) {
    if (table_.empty() && touched_.empty()) {
      std::vector<Spare>& spare = spare_tables();
      if (!spare.empty()) {
        table_ = std::move(spare.back().table);
        touched_ = std::move(spare.back().touched);
        spare.pop_back();
      }
    }
    if (key >= table_.size()) table_.resize(std::max<std::size_t>({std::size_t{key} + 1, 2 * table_.size(), 64}));
  }
  void give_back() {
    if (table_.empty()) return;
    for (const std::uint32_t key : touched_) table_[key] = Entry{};
    touched_.clear();
    std::vector<Spare>& spare = spare_tables();
    if (spare.size() < 8) spare.push_back(Spare{std::move(table_), std::move(touched_)});
    table_.clear();
    touched_.clear();
    placed_ = 0;
  }
  std::vector<Entry> table_;
  std::vector<std::uint32_t> touched_;
  std::size_t placed_ = 0;
};

using tree_steps::AscentStep;
using tree_steps::DescentStep;
using tree_steps::KeyedChild;

// A placement pass working on person keys: the caller's state, the graph's
// index (the caller's, else one of its own), the marks by key and the ids
// the graph lacks. The public passes run one around the caller's state.
struct KeyedPass : PlacementState {
  const TreeGraphIndex* index = nullptr;
  std::shared_ptr<const TreeGraphIndex> own_index;
  PassSlots slots;
  std::vector<std::string> extra_ids;  // keys from the index's size on
  // The layout's cards over the index, with what they keep of the graph.
  const TreeCardTemplates* templates = nullptr;
  MarriageDateMemo* kept_dates = nullptr;
  // The steps of the graph's persons worked out once, by key, where this
  // pass may read them; none: each step worked out as it is met.
  const DescentStep* descents = nullptr;
  const AscentStep* ascents = nullptr;
  // The birth years by which the graph's persons are put among siblings
  // (birth_order_year_of), read once, by key; none: read from the graph.
  const std::int32_t* birth_years = nullptr;
  MarriageDateMemo& dates() { return kept_dates ? *kept_dates : marriage_dates; }
};


std::uint32_t graph_size(const KeyedPass& state) { return static_cast<std::uint32_t>(state.index->size()); }

// The key of an id: its number in the graph's index, else a key of this
// pass's own (a partner the graph lacks still gets a card).
std::uint32_t key_of(KeyedPass& state, std::string_view id) {
  if (auto k = state.index->index_of(id)) return *k;
  for (std::size_t j = 0; j < state.extra_ids.size(); ++j)
    if (state.extra_ids[j] == id) return graph_size(state) + static_cast<std::uint32_t>(j);
  state.extra_ids.emplace_back(id);
  return graph_size(state) + static_cast<std::uint32_t>(state.extra_ids.size() - 1);
}

const std::string& id_of(const KeyedPass& state, std::uint32_t key) {
  return key < graph_size(state) ? state.index->id_at(key) : state.extra_ids[key - graph_size(state)];
}

const Person* person_of(const KeyedPass& state, std::uint32_t key) {
  return key < graph_size(state) ? &state.index->person_at(key) : nullptr;
}

std::int32_t birth_order_year_in(const KeyedPass& state, std::uint32_t key) {
  if (state.birth_years && key < graph_size(state)) return state.birth_years[key];
  if (state.templates && key < graph_size(state)) return state.templates->birth_order_year(key);
  return birth_order_year_of(person_of(state, key));
}

// Runs `pass` on keys around the caller's state: its marks so far turned
// into keys, the caller's positions and visits given back by id after.
template <class Pass>
auto run_keyed(PlacementState& state, Pass pass) {
  KeyedPass keyed;
  static_cast<PlacementState&>(keyed) = std::move(state);
  keyed.own_index = std::make_shared<const TreeGraphIndex>(TreeGraphIndex::build(*keyed.tree));
  keyed.index = keyed.own_index.get();
  for (const std::string& id : keyed.visited) keyed.slots.visit(key_of(keyed, id));
  for (const auto& [id, pos] : keyed.positions) keyed.slots.record(key_of(keyed, id), pos);
  auto result = pass(keyed);
  keyed.positions.clear();
  keyed.visited.clear();
  keyed.slots.for_each_placed(
      [&](std::uint32_t key, const SlotPosition& pos) { keyed.positions.emplace(id_of(keyed, key), pos); });
  keyed.slots.for_each_visited([&](std::uint32_t key) { keyed.visited.insert(id_of(keyed, key)); });
  state = std::move(static_cast<PlacementState&>(keyed));
  return result;
}

// Whether `order_partners_male_first` of (a, b) puts b first; a person the
// graph lacks counts as of unknown sex.
bool partner_comes_first(const Person* a, const Person* b, bool same_person) {
  if (same_person) return false;
  return male_first_swaps(a ? a->sex : Sex::Unknown, b ? b->sex : Sex::Unknown);
}

bool partner_comes_first_in(const KeyedPass& state, std::uint32_t person, std::uint32_t partner) {
  return partner_comes_first(person_of(state, person), person_of(state, partner), person == partner);
}

void record(KeyedPass& state, std::uint32_t key, float slot, std::int32_t generation) {
  state.slots.record(key, SlotPosition{slot, generation});
}

float take_leaf_slot(KeyedPass& state) {
  const float s = state.cursor;
  state.cursor += kTreeLeafStep;
  return s;
}

CoupleRecord couple_of(const UnionFields& fields, float a, float b, std::int32_t generation) {
  return CoupleRecord{fields.union_number, fields.other_labels, fields.label, fields.union_kind, a, b, generation};
}

// PreparedGroup by keys.
struct KeyedGroup {
  std::vector<KeyedChild> children;
  UnionFields fields;
  std::optional<std::uint32_t> partner;
};

// The entries not yet visited, in ascending birth year (unknown last), ties by id.
std::vector<KeyedChild> children_to_place(const KeyedPass& state, const std::vector<KeyedChild>& list) {
  std::vector<KeyedChild> out;
  out.reserve(list.size());
  for (const KeyedChild& c : list)
    if (!state.slots.visited(c.key)) out.push_back(c);
  sort_by_birth_order_year(
      out, [&](const KeyedChild& c) -> const std::string& { return id_of(state, c.key); },
      [&](const KeyedChild& c) { return birth_order_year_in(state, c.key); });
  return out;
}

// union_children by keys (defined with union_children).
std::vector<KeyedChild> union_children_in(const KeyedPass& state, const std::vector<const Family*>& families);
// place_descendants and place_ancestors by keys.
float descend(KeyedPass& state, std::uint32_t person, std::int32_t g, std::int32_t m);
float ascend(KeyedPass& state, std::uint32_t person, std::int32_t g, std::int32_t m, bool siblings);
// union_labels_of through the pass's memo of dates (defined with union_labels_of).
UnionFields union_labels_in(KeyedPass& state, const std::vector<const Family*>& families);

std::pair<PlaceOutcome, float> place_next(KeyedPass& state, std::uint32_t person, std::int32_t generation) {
  if (const SlotPosition* at = state.slots.find(person)) return {PlaceOutcome::AlreadyPlaced, at->slot};
  const float slot = take_leaf_slot(state);
  state.slots.visit(person);
  record(state, person, slot, generation);
  return {PlaceOutcome::NewlyPlaced, slot};
}

std::pair<PlaceOutcome, float> place_partner_of(KeyedPass& state, std::int32_t generation, float slot,
                                                const KeyedGroup& group) {
  if (!group.partner) return {PlaceOutcome::NoPartner, 0.0f};
  auto [outcome, q] = place_next(state, *group.partner, generation);
  state.couples.push_back(couple_of(group.fields, slot, q, generation));
  return {outcome, q};
}

std::vector<ChildSlot> place_children(KeyedPass& state, const std::vector<KeyedChild>& children,
                                      std::int32_t generation, std::int32_t max_generation) {
  std::vector<ChildSlot> entries;
  entries.reserve(children.size());
  for (const KeyedChild& child : children) {
    float slot = descend(state, child.key, generation + 1, max_generation);
    entries.push_back(ChildSlot{slot, static_cast<std::uint8_t>(child.kind)});
  }
  return entries;
}

bool card_between(const KeyedPass& state, std::int32_t generation, float a, float b) {
  const float lo = std::min(a, b) + 0.01f;
  const float hi = std::max(a, b) - 0.01f;
  bool found = false;
  state.slots.for_each_placed([&](std::uint32_t, const SlotPosition& pos) {
    found = found || (pos.generation == generation && pos.slot > lo && pos.slot < hi);
  });
  return found;
}

float all_spouses_arrangement(KeyedPass& state, std::uint32_t person, std::int32_t g, std::int32_t m,
                              const std::vector<PartnerGroup>& groups) {
  std::vector<KeyedGroup> prepared;
  prepared.reserve(groups.size());
  for (std::size_t k = 0; k < groups.size(); ++k) {
    KeyedGroup group;
    group.children = children_to_place(state, union_children_in(state, groups[k].families));
    group.fields = union_labels_in(state, groups[k].families);
    group.fields.union_number = static_cast<std::uint32_t>(k + 1);
    if (groups[k].partner) group.partner = key_of(state, *groups[k].partner);
    prepared.push_back(std::move(group));
  }
  const bool with_children =
      g < m && std::any_of(prepared.begin(), prepared.end(), [](const KeyedGroup& p) { return !p.children.empty(); });
  const KeyedGroup& first = prepared.front();
  if (with_children) {
    std::vector<ChildSlot> entries = place_children(state, first.children, g, m);
    PlaceOutcome o1 = PlaceOutcome::NoPartner;
    float q1 = 0;
    if (first.partner) std::tie(o1, q1) = place_next(state, *first.partner, g);
    const float s = take_leaf_slot(state);
    record(state, person, s, g);
    if (first.partner) state.couples.push_back(couple_of(first.fields, s, q1, g));
    if (!first.children.empty()) {
      const float parent = o1 == PlaceOutcome::NewlyPlaced ? (q1 + s) * 0.5f : s;
      state.links.push_back(ChildLink{std::move(entries), parent, g, g + 1});
    }
    for (std::size_t k = 1; k < prepared.size(); ++k) {
      auto [ok, qk] = place_partner_of(state, g, s, prepared[k]);
      if (prepared[k].children.empty()) continue;
      std::vector<ChildSlot> more = place_children(state, prepared[k].children, g, m);
      float parent = s;
      if (ok == PlaceOutcome::NewlyPlaced) parent = card_between(state, g, s, qk) ? qk : (s + qk) * 0.5f;
      state.links.push_back(ChildLink{std::move(more), parent, g, g + 1});
    }
    return s;
  }
  float q1 = 0;
  if (first.partner) q1 = place_next(state, *first.partner, g).second;
  const float s = take_leaf_slot(state);
  record(state, person, s, g);
  if (first.partner) state.couples.push_back(couple_of(first.fields, s, q1, g));
  for (std::size_t k = 1; k < prepared.size(); ++k) place_partner_of(state, g, s, prepared[k]);
  return s;
}

}  // namespace

// --- Descendant counts -------------------------------------------------------------

std::uint64_t count_descendants(const FamilyTree& tree, std::string_view id) {
  std::size_t reached = reachable_relatives(tree, id, false, false).size();
  return reached == 0 ? 0 : reached - 1;
}

DescendantCounter::DescendantCounter(const TreeGraphIndex& index)
    : index_(&index), seen_(index.size(), 0) {
  // An index built uncounted has no children table to walk.
  if (index.child_start_.size() != index.size() + 1)
    throw std::logic_error("a descendant counter needs an index built with its children");
  queue_.reserve(64);
}

std::uint64_t DescendantCounter::count(std::string_view id) {
  auto start = index_->index_of(id);
  if (!start) return 0;
  if (++stamp_ == 0) {  // wrapped: forget every earlier walk
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  // The same breadth-first walk as reachable_relatives: research persons
  // are walked through but not counted, everyone is met once.
  queue_.clear();
  queue_.push_back(*start);
  seen_[*start] = stamp_;
  std::uint64_t counted = 0;
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const std::uint32_t p = queue_[head];
    for (std::uint32_t k = index_->child_start_[p]; k < index_->child_start_[p + 1]; ++k) {
      const std::uint32_t c = index_->children_[k];
      if (seen_[c] == stamp_) continue;
      seen_[c] = stamp_;
      if (!index_->research_[c]) ++counted;
      queue_.push_back(c);
    }
  }
  return counted;
}

std::vector<std::uint64_t> DescendantCounter::count_many(const std::vector<std::string_view>& ids) {
  const TreeGraphIndex& g = *index_;
  std::vector<std::uint64_t> counts(ids.size(), 0);
  std::vector<std::uint32_t> starts(ids.size(), std::numeric_limits<std::uint32_t>::max());
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (auto i = g.index_of(ids[k])) starts[k] = *i;
  const std::size_t words = (ids.size() + 63) / 64;
  if (words == 0) return counts;

  // The part of the graph below the starts, in one walk.
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  queue_.clear();
  for (std::uint32_t s : starts)
    if (s != std::numeric_limits<std::uint32_t>::max() && seen_[s] != stamp_) {
      seen_[s] = stamp_;
      queue_.push_back(s);
    }
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const std::uint32_t p = queue_[head];
    for (std::uint32_t k = g.child_start_[p]; k < g.child_start_[p + 1]; ++k)
      if (const std::uint32_t c = g.children_[k]; seen_[c] != stamp_) {
        seen_[c] = stamp_;
        queue_.push_back(c);
      }
  }
  const std::size_t n = queue_.size();
  // Graph index -> position in queue_; read only for persons of this walk.
  if (local_.size() != g.size()) local_.assign(g.size(), 0);
  for (std::uint32_t i = 0; i < n; ++i) local_[queue_[i]] = i;
  auto local_at = [this](std::uint32_t v) { return local_[v]; };
  std::vector<std::uint64_t> masks(n * words, 0);
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (starts[k] != std::numeric_limits<std::uint32_t>::max())
      masks[local_at(starts[k]) * words + k / 64] |= std::uint64_t{1} << (k % 64);

  // Parents before children (Kahn's order); what a loop holds up is then
  // carried until nothing changes.
  std::vector<std::uint32_t> indegree(n, 0);
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t k = g.child_start_[queue_[i]]; k < g.child_start_[queue_[i] + 1]; ++k) ++indegree[local_at(g.children_[k])];
  std::vector<std::uint32_t> order;
  order.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i)
    if (indegree[i] == 0) order.push_back(i);
  auto carry = [&](std::uint32_t from, std::uint32_t to) {
    bool changed = false;
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t before = masks[to * words + w];
      const std::uint64_t after = before | masks[from * words + w];
      changed = changed || after != before;
      masks[to * words + w] = after;
    }
    return changed;
  };
  for (std::size_t head = 0; head < order.size(); ++head) {
    const std::uint32_t v = order[head];
    for (std::uint32_t k = g.child_start_[queue_[v]]; k < g.child_start_[queue_[v] + 1]; ++k) {
      const std::uint32_t c = local_at(g.children_[k]);
      carry(v, c);
      if (--indegree[c] == 0) order.push_back(c);
    }
  }
  if (order.size() < n) {
    std::vector<std::uint32_t> held;
    for (std::uint32_t i = 0; i < n; ++i)
      if (indegree[i] > 0) held.push_back(i);
    for (bool changed = true; changed;) {
      changed = false;
      for (std::uint32_t v : held)
        for (std::uint32_t k = g.child_start_[queue_[v]]; k < g.child_start_[queue_[v] + 1]; ++k)
          changed = carry(v, local_at(g.children_[k])) || changed;
    }
  }
  for (std::uint32_t v = 0; v < n; ++v) {
    if (g.research_[queue_[v]]) continue;
    for (std::size_t w = 0; w < words; ++w)
      for (std::uint64_t bits = masks[v * words + w]; bits; bits &= bits - 1) {
        const std::size_t k = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        if (starts[k] != queue_[v]) ++counts[k];  // the start itself is never counted
      }
  }
  return counts;
}

void sort_unique_ids_by_birth_year(std::vector<std::string>& ids, const FamilyTree& tree) {
  sort_by_birth_year_once(ids, [](const std::string& id) -> const std::string& { return id; },
                          [&](const std::string& id) -> const Person* {
                            auto it = tree.persons.find(id);
                            return it == tree.persons.end() ? nullptr : &it->second;
                          });
}

// --- Text helpers -------------------------------------------------------------------

std::uint64_t id_order_prefix(std::string_view id) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | (i < id.size() ? static_cast<unsigned char>(id[i]) : 0u);
  return v;
}

std::u32string text_chars(std::string_view text) { return text::to_u32(text); }

std::string chars_to_text(std::u32string_view chars) { return text::from_u32(chars); }

std::string shorten_with_ellipsis(std::u32string_view chars, std::size_t n) {
  n = std::min(n, chars.size());
  std::size_t end = n;
  while (end > 0 && text::is_white_space(chars[end - 1])) --end;
  return text::from_u32(chars.substr(0, end)) + "\u2026";
}

float life_label_width(std::string_view text) {
  return tk::measure_line(text, tk::Font::named("Inter"), 10.5f, tk::LineHeight::factor(1.3f)).width;
}

void start_offscreen_tree_platform() {
  if (tk::platform_ready()) return;
  tk::init_platform(true);
  if (auto bytes = assets::embedded_asset("fonts/Inter-Regular.otf"))
    tk::register_static_font({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

namespace {

template <class Corners>
void set_tree_extent_over(TreeModel& model, const Corners& corners) {
  float max_x = 0, max_y = 0;
  for (const auto& card : corners) {
    max_x = std::max(max_x, card.x + model.card_width);
    max_y = std::max(max_y, card.y + model.card_height);
  }
  for (const CoupleConnector& c : model.connectors)
    for (const TreePoint& p : c.points) {
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
  model.width = max_x + 24;
  model.height = max_y + 24;
}

}  // namespace

void set_tree_extent(TreeModel& model) { set_tree_extent_over(model, model.cards); }

void set_tree_extent(TreeModel& model, std::span<const TreePoint> corners) { set_tree_extent_over(model, corners); }

std::string tree_display_name(const FamilyTree& tree, const std::string& id) {
  auto it = tree.persons.find(id);
  if (it == tree.persons.end()) return id;
  std::string name = format_person_name_global(it->second);
  return name.empty() ? id : name;
}

// --- Descendant pass ------------------------------------------------------------------

namespace {

// union_children with `make(child, family)` giving a child's entry, or
// none when the graph lacks it.
template <class Make>
auto union_children_with(const std::vector<const Family*>& families, Make make) {
  using Entry = typename decltype(make(std::declval<const std::string&>(), std::declval<const Family&>()))::value_type;
  std::vector<Entry> out;
  // Few children: a list beats a hashed set.
  std::vector<std::string_view> seen;
  for (const Family* family : families)
    for (const std::string& child : family->children) {
      if (std::find(seen.begin(), seen.end(), std::string_view(child)) != seen.end()) continue;
      auto entry = make(child, *family);
      if (!entry) continue;
      seen.emplace_back(child);
      out.push_back(std::move(*entry));
    }
  return out;
}

// The same over the index's children by number: a key stands for one id.
std::vector<KeyedChild> union_children_in(const KeyedPass& state, const std::vector<const Family*>& families) {
  std::vector<KeyedChild> out;
  for (const Family* family : families) {
    const auto [children, kinds] = state.index->family_children_with_kinds(*family);
    for (std::size_t i = 0; i < children.size(); ++i) {
      const std::uint32_t k = children[i];
      if (std::any_of(out.begin(), out.end(), [&](const KeyedChild& c) { return c.key == k; })) continue;
      out.push_back(KeyedChild{k, kinds[i]});
    }
  }
  return out;
}

}  // namespace

std::vector<ChildEntry> union_children(const std::vector<const Family*>& families, const FamilyTree& tree) {
  return union_children_with(families, [&](const std::string& id, const Family& family) -> std::optional<ChildEntry> {
    if (!tree.persons.contains(id)) return std::nullopt;
    return ChildEntry{id, child_kind_in(family, id)};
  });
}

namespace {

// union_labels_of with `read(date)` giving a date text's year and label.
template <class Read>
UnionFields union_labels_with(const std::vector<const Family*>& families, Read read) {
  std::vector<std::pair<std::int32_t, std::string>> pairs;
  for (const Family* family : families)
    for (const Event& event : family->events) {
      if (event.kind != EventKind::Marriage || !event.date) continue;
      auto [year, label] = read(*event.date);
      if (year && label) pairs.emplace_back(*year, std::move(*label));
    }
  std::stable_sort(pairs.begin(), pairs.end());
  UnionFields fields;
  const std::string* kept = nullptr;
  for (const auto& [year, label] : pairs) {
    if (kept && *kept == label) continue;
    kept = &label;
    if (!fields.label) fields.label = label;
    else fields.other_labels.push_back(label);
  }
  if (!families.empty()) fields.union_kind = families.back()->union_kind;
  return fields;
}

UnionFields union_labels_in(KeyedPass& state, const std::vector<const Family*>& families) {
  return union_labels_with(families, [&](const std::string& date) {
    const MarriageDateMemo::Read& read = state.dates().of(date);
    return std::pair{read.year, read.label};
  });
}

}  // namespace

UnionFields union_labels_of(const std::vector<const Family*>& families) {
  return union_labels_with(families, [](const std::string& date) {
    return std::pair{date_year(date), date_year_label(date)};
  });
}

std::pair<PlaceOutcome, float> place_in_next_slot(PlacementState& state, const std::string& person,
                                                  std::int32_t generation) {
  return run_keyed(state, [&](KeyedPass& pass) { return place_next(pass, key_of(pass, person), generation); });
}

std::pair<PlaceOutcome, float> place_partner_of_union(PlacementState& state, std::int32_t generation, float slot,
                                                      const PreparedGroup& group) {
  return run_keyed(state, [&](KeyedPass& pass) {
    KeyedGroup keyed;
    keyed.fields = group.fields;
    if (group.partner) keyed.partner = key_of(pass, *group.partner);
    return place_partner_of(pass, generation, slot, keyed);
  });
}

float place_descendants(PlacementState& state, const std::string& person, std::int32_t g, std::int32_t m) {
  return run_keyed(state, [&](KeyedPass& pass) { return descend(pass, key_of(pass, person), g, m); });
}

namespace {

// other_partner_in(family, id_of(person)) over the index's keys of the
// family numbered f, for a graph person: the other partner's id and
// index_of of it (none outside the graph), or no id for none. A partner's
// id is the person's exactly when its key is (the index finds an id only
// under itself), so the ids need not be compared.
struct OtherPartner {
  const std::string* id = nullptr;
  std::optional<std::uint32_t> key;
};
OtherPartner other_partner_by_keys(const TreeGraphIndex& index, std::uint32_t f, const Family& family,
                                   std::uint32_t person) {
  const std::array<std::uint32_t, 2> keys = index.family_partners(f);
  const bool first = family.partner1.has_value(), second = family.partner2.has_value();
  const bool first_is = first && keys[0] == person, second_is = second && keys[1] == person;
  std::size_t at = 2;
  if (first_is || second_is) {
    if (first && !first_is) at = 0;
    else if (second && !second_is) at = 1;
  }
  if (at == 2) return {};
  OtherPartner other{at == 0 ? &*family.partner1 : &*family.partner2, std::nullopt};
  if (keys[at] != TreeGraphIndex::kNoPerson) other.key = keys[at];
  return other;
}

// The descent step of a graph person (none: a person the graph lacks)
// with its partner groups.
DescentStep descent_step_of(KeyedPass& state, std::uint32_t person, const std::vector<PartnerGroup>& groups) {
  DescentStep step;
  const Person* found = person_of(state, person);
  if (!found) return step;
  const std::string& id = id_of(state, person);
  // The shown union: the chosen family when it is one of the person's, else the first.
  const Family* shown = nullptr;
  const auto& own = found->families_as_spouse;
  // The groups hold every family of `own` the graph has, so the shown
  // one is found among them rather than in the graph's large table.
  auto resolved = [&](const std::string& fid) -> const Family* {
    for (const PartnerGroup& pg : groups)
      for (const Family* f : pg.families)
        if (f->id == fid) return f;
    return nullptr;
  };
  if (state.chosen_families && !state.chosen_families->empty()) {
    if (auto chosen = state.chosen_families->find(id); chosen != state.chosen_families->end() &&
                                                      std::find(own.begin(), own.end(), chosen->second) != own.end())
      shown = resolved(chosen->second);
  }
  if (!shown)
    for (const std::string& fid : own)
      if ((shown = resolved(fid))) break;
  if (!shown) return step;
  auto group = std::find_if(groups.begin(), groups.end(), [&](const PartnerGroup& pg) {
    return std::any_of(pg.families.begin(), pg.families.end(), [&](const Family* f) { return f->id == shown->id; });
  });
  if (group == groups.end()) return step;
  if (group->partner) {
    if (auto k = state.index->index_of(*group->partner)) {
      step.partner = *k;
      step.partner_first = partner_comes_first_in(state, person, *k);
    } else {
      step.outside_partner = *group->partner;
      step.partner_first = partner_comes_first(found, nullptr, false);
    }
  }
  step.fields = union_labels_in(state, group->families);
  // In the order of placing: leaving out the visited ones later keeps it.
  step.children = union_children_in(state, group->families);
  sort_by_birth_order_year(
      step.children, [&](const KeyedChild& c) -> const std::string& { return id_of(state, c.key); },
      [&](const KeyedChild& c) { return birth_order_year_in(state, c.key); });
  return step;
}

std::vector<PartnerGroup> partner_groups_in(KeyedPass& state, std::uint32_t person) {
  if (!person_of(state, person)) return {};
  return partner_groups_of(state.index->spouse_families(person), id_of(state, person), state.dates());
}

// descent_step_of(state, person, partner_groups_in(state, person)) for a
// graph person without chosen families who is a partner of no more than
// one family the graph holds, that one with no more than one dated
// marriage: most persons, whose groups and labels need no lists. False,
// `step` untouched, for any other person. `family_order`: every family's
// children as sort_family_children puts them, family f's from
// family_begins[f].
bool descent_step_of_one_union(KeyedPass& state, std::uint32_t person, const tree_steps::SortedSibling* family_order,
                               const std::uint32_t* family_begins, DescentStep& step) {
  if (state.chosen_families && !state.chosen_families->empty()) return false;
  const Person* found = person_of(state, person);
  if (!found) return false;
  const auto families = state.index->spouse_families(person);
  if (families.empty()) return true;  // no group: nothing shown
  if (families.size() != 1) return false;
  const Family& family = *families.front();
  const MarriageDateMemo::Read* dated = nullptr;
  for (const Event& event : family.events) {
    if (event.kind != EventKind::Marriage || !event.date) continue;
    const MarriageDateMemo::Read& read = state.dates().of(*event.date);
    if (!read.year || !read.label) continue;
    if (dated) return false;  // labels to sort and group: the general form
    dated = &read;
  }
  // The shown union is the first of the person's own that names it.
  const auto& own = found->families_as_spouse;
  if (std::none_of(own.begin(), own.end(), [&](const std::string& fid) { return family.id == fid; })) return true;
  const std::uint32_t family_number = state.index->spouse_family_numbers(person).front();
  if (const OtherPartner other = other_partner_by_keys(*state.index, family_number, family, person); other.id) {
    if (other.key) {
      step.partner = *other.key;
      step.partner_first = partner_comes_first_in(state, person, *other.key);
    } else {
      step.outside_partner = *other.id;
      step.partner_first = partner_comes_first(found, nullptr, false);
    }
  }
  if (dated) step.fields.label = *dated->label;
  step.fields.union_kind = family.union_kind;
  // union_children_in of the one family in sort_by_birth_order_year's
  // order: the family's children sorted once for all its partners and
  // children, a child named twice (side by side there) taken once.
  const std::uint32_t from = family_begins[family_number], to = family_begins[family_number + 1];
  step.children.reserve(to - from);
  for (std::uint32_t i = from; i < to; ++i)
    if (i == from || family_order[i].key != family_order[i - 1].key)
      step.children.push_back(KeyedChild{family_order[i].key, family_order[i].kind});
  return true;
}

float descend(KeyedPass& state, std::uint32_t person, std::int32_t g, std::int32_t m) {
  if (!state.slots.visit(person)) {
    if (const SlotPosition* at = state.slots.find(person)) return at->slot;
    return take_leaf_slot(state);  // a loop in the descent: nothing recorded
  }
  DescentStep made;
  const DescentStep* step = nullptr;
  if (state.descents && person < graph_size(state)) {
    step = &state.descents[person];
  } else {
    const std::vector<PartnerGroup> groups = partner_groups_in(state, person);
    if (state.all_spouses && groups.size() >= 2) return all_spouses_arrangement(state, person, g, m, groups);
    made = descent_step_of(state, person, groups);
    step = &made;
  }
  std::optional<std::uint32_t> partner = step->partner;
  if (step->outside_partner) partner = key_of(state, *step->outside_partner);
  const UnionFields& fields = step->fields;
  std::vector<KeyedChild> children;
  children.reserve(step->children.size());
  for (const KeyedChild& c : step->children)
    if (!state.slots.visited(c.key)) children.push_back(c);

  if (g >= m || children.empty()) {
    const float s = take_leaf_slot(state);
    if (!partner) {
      record(state, person, s, g);
      return s;
    }
    if (const SlotPosition* q = state.slots.find(*partner)) {
      const float qs = q->slot;
      record(state, person, s, g);
      state.couples.push_back(couple_of(fields, s, qs, g));
      return s;
    }
    const float t = s + kTreeLeafStep;
    state.cursor += kTreeLeafStep;
    state.slots.visit(*partner);
    const bool partner_first = step->partner_first;
    record(state, *partner, partner_first ? s : t, g);
    record(state, person, partner_first ? t : s, g);
    state.couples.push_back(couple_of(fields, s, t, g));
    return partner_first ? t : s;
  }

  const bool extra = children.size() == 1 && partner && !state.slots.find(*partner);
  if (extra) state.cursor += 0.5f;
  std::vector<ChildSlot> entries = place_children(state, children, g, m);
  if (extra) state.cursor += 0.5f;
  const float c = (entries.front().slot + entries.back().slot) * 0.5f;
  float own = c;
  if (!partner) {
    record(state, person, c, g);
  } else if (const SlotPosition* q = state.slots.find(*partner)) {
    const float qs = q->slot;
    record(state, person, c, g);
    state.couples.push_back(couple_of(fields, c, qs, g));
  } else {
    const bool partner_first = step->partner_first;
    own = partner_first ? c + 0.5f : c - 0.5f;
    state.slots.visit(*partner);
    record(state, person, own, g);
    record(state, *partner, partner_first ? c - 0.5f : c + 0.5f, g);
    state.couples.push_back(couple_of(fields, c - 0.5f, c + 0.5f, g));
  }
  state.links.push_back(ChildLink{std::move(entries), c, g, g + 1});
  return own;
}

}  // namespace

// --- Ancestor pass ----------------------------------------------------------------------

const Family* birth_family_of(const FamilyTree& tree, const std::string& person) {
  auto p = tree.persons.find(person);
  if (p == tree.persons.end()) return nullptr;
  const Family* first = nullptr;
  for (const std::string& id : p->second.families_as_child) {
    auto f = tree.families.find(id);
    if (f == tree.families.end()) continue;
    if (child_kind_in(f->second, person) == ChildKind::Birth) return &f->second;
    if (!first) first = &f->second;
  }
  return first;
}

std::vector<std::string> family_partners_in_tree(const FamilyTree& tree, const Family& family) {
  std::vector<std::string> out;
  for (const auto* partner : {&family.partner1, &family.partner2})
    if (*partner && tree.persons.contains(**partner)) out.push_back(**partner);
  return out;
}

namespace {

// birth_family_of by key, as its place among the person's families as
// child (the index keeps their numbers beside them); -1 for none.
std::ptrdiff_t birth_family_place_in(const KeyedPass& state, std::uint32_t person) {
  if (!person_of(state, person)) return -1;
  const std::string& id = id_of(state, person);
  const auto families = state.index->child_families(person);
  std::ptrdiff_t first = -1;
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (child_kind_in(*families[i], id) == ChildKind::Birth) return static_cast<std::ptrdiff_t>(i);
    if (first < 0) first = static_cast<std::ptrdiff_t>(i);
  }
  return first;
}

const Family* birth_family_in(const KeyedPass& state, std::uint32_t person) {
  const std::ptrdiff_t at = birth_family_place_in(state, person);
  return at < 0 ? nullptr : state.index->child_families(person)[static_cast<std::size_t>(at)];
}

// family_partners_in_tree by keys.
std::vector<std::uint32_t> family_partners_in(const KeyedPass& state, const Family& family) {
  std::vector<std::uint32_t> out;
  for (const auto* partner : {&family.partner1, &family.partner2})
    if (*partner)
      if (auto k = state.index->index_of(**partner)) out.push_back(*k);
  return out;
}

std::optional<std::string> first_marriage_label(MarriageDateMemo& dates, const Family& family) {
  for (const Event& event : family.events) {
    if (event.kind != EventKind::Marriage) continue;
    if (!event.date) return std::nullopt;
    return dates.of(*event.date).label;
  }
  return std::nullopt;
}

std::optional<std::string> first_marriage_label(KeyedPass& state, const Family& family) {
  return first_marriage_label(state.dates(), family);
}

}  // namespace

float place_ancestors(PlacementState& state, const std::string& person, std::int32_t g, std::int32_t m,
                      bool siblings) {
  return run_keyed(state, [&](KeyedPass& pass) { return ascend(pass, key_of(pass, person), g, m, siblings); });
}

namespace {

AscentStep ascent_step_of(KeyedPass& state, std::uint32_t person) {
  AscentStep step;
  const std::ptrdiff_t birth = birth_family_place_in(state, person);
  if (birth < 0) return step;
  step.family = state.index->child_families(person)[static_cast<std::size_t>(birth)];
  step.family_number = state.index->child_family_numbers(person)[static_cast<std::size_t>(birth)];
  const Family& family = *step.family;
  // family_partners_in without its list, from the index's keys.
  std::uint8_t count = 0;
  for (const std::uint32_t k : state.index->family_partners(step.family_number))
    if (k != TreeGraphIndex::kNoPerson) step.parents[count++] = k;
  if (count == 2 && partner_comes_first_in(state, step.parents[0], step.parents[1]))
    std::swap(step.parents[0], step.parents[1]);
  step.parent_count = count;
  const std::string& id = id_of(state, person);
  step.own_kind = static_cast<std::uint8_t>(child_kind_in(family, id));
  if (count == 2) step.label = first_marriage_label(state, family);
  if (auto own_families = state.index->spouse_families(person); !own_families.empty())
    if (const OtherPartner other = other_partner_by_keys(*state.index, state.index->spouse_family_numbers(person).front(),
                                                         *own_families.front(), person);
        other.id) {
      // The other partner is never the person itself.
      step.siblings_right = partner_comes_first(person_of(state, person),
                                                other.key ? person_of(state, *other.key) : nullptr, false);
    }
  const auto families = state.index->child_families(person);
  step.further_families =
      std::any_of(families.begin(), families.end(), [&](const Family* f) { return f != &family && f->id != family.id; });
  return step;
}

float ascend(KeyedPass& state, std::uint32_t person, std::int32_t g, std::int32_t m, bool siblings) {
  if (!state.slots.visit(person)) {
    if (const SlotPosition* at = state.slots.find(person)) return at->slot;
    return take_leaf_slot(state);  // a loop in the ancestry: nothing recorded
  }
  AscentStep made;
  const AscentStep* step = nullptr;
  if (state.ascents && person < graph_size(state)) {
    step = &state.ascents[person];
  } else {
    made = ascent_step_of(state, person);
    step = &made;
  }
  const Family* family = step->family;
  if (step->parent_count == 0 || m <= -g) {
    const float s = take_leaf_slot(state);
    record(state, person, s, g);
    return s;
  }
  const std::string& id = id_of(state, person);
  std::array<float, 2> slots{};
  for (std::size_t i = 0; i < step->parent_count; ++i) slots[i] = ascend(state, step->parents[i], g - 1, m, false);
  const float own = (slots[0] + slots[step->parent_count - 1]) * 0.5f;
  record(state, person, own, g);
  std::vector<ChildSlot> entries{ChildSlot{own, step->own_kind}};
  if (step->parent_count == 2) {
    CoupleRecord couple;
    couple.label = step->label;
    couple.union_kind = family->union_kind;
    couple.slot_a = std::min(slots[0], slots[1]);
    couple.slot_b = std::max(slots[0], slots[1]);
    couple.generation = g - 1;
    state.couples.push_back(std::move(couple));
  }
  if (siblings) {
    std::vector<std::uint32_t> ids;
    for (const std::uint32_t k : state.index->family_children(*family))
      if (k != person && !state.slots.visited(k)) ids.push_back(k);
    sort_by_birth_order_year(
        ids, [&](std::uint32_t k) -> const std::string& { return id_of(state, k); },
        [&](std::uint32_t k) { return birth_order_year_in(state, k); });
    bool right = false;
    if (auto own_families = state.index->spouse_families(person); !own_families.empty())
      if (auto other = family_other_partner(*own_families.front(), id)) {
        const auto k = state.index->index_of(*other);
        right = partner_comes_first(person_of(state, person), k ? person_of(state, *k) : nullptr, *other == id);
      }
    const float step = right ? kTreeLeafStep : -kTreeLeafStep;
    float running = right ? own + state.right_reach : own - state.left_reach;
    if (!right) std::reverse(ids.begin(), ids.end());
    for (const std::uint32_t sibling : ids) {
      if (!state.slots.visit(sibling)) continue;
      running += step;
      record(state, sibling, running, g);
      entries.push_back(
          ChildSlot{running, static_cast<std::uint8_t>(child_kind_in(*family, id_of(state, sibling)))});
    }
  }
  state.links.push_back(ChildLink{std::move(entries), own, g - 1, g});
  return own;
}

}  // namespace

// --- Cards ------------------------------------------------------------------------------

namespace {

// A card's person's families as spouse and as child, already resolved.
struct CardFamilies {
  std::span<const Family* const> spouse;
  std::span<const Family* const> child;
};

// Whether a family event of the person's unions cites a source.
bool any_family_citation(const Family& family) {
  for (const Event& e : family.events)
    if (!e.sources.empty()) return true;
  return false;
}

bool any_citation(const Person& person, const FamilyTree& tree, const CardFamilies* families) {
  if (!person.sources.empty()) return true;
  if (person.birth && !person.birth->sources.empty()) return true;
  if (person.death && !person.death->sources.empty()) return true;
  for (const Event& e : person.events)
    if (!e.sources.empty()) return true;
  for (const Attribute& a : person.attributes)
    if (!a.sources.empty()) return true;
  for (const UnresolvedUnion& u : person.unresolved_links().marriages) {
    if (!u.sources.empty()) return true;
    for (const Event& e : u.events)
      if (!e.sources.empty()) return true;
  }
  if (families) return std::any_of(families->spouse.begin(), families->spouse.end(),
                                   [](const Family* f) { return any_family_citation(*f); });
  for (const std::string& id : person.families_as_spouse)
    if (auto f = tree.families.find(id); f != tree.families.end() && any_family_citation(f->second)) return true;
  return false;
}

}  // namespace

namespace {

// The measured labels of this thread: shaping text is the dearest step of
// a card, and a graph's life labels repeat (years and a few qualifiers).
std::string fit_measured_life_label(std::string label);

}  // namespace

std::string fit_life_label(std::string label) {
  if (text::char_count(label) < 17) return label;
  thread_local std::unordered_map<std::string, std::string> fitted;
  if (auto it = fitted.find(label); it != fitted.end()) return it->second;
  if (fitted.size() >= 8192) fitted.clear();
  std::string fit = fit_measured_life_label(label);
  fitted.emplace(std::move(label), fit);
  return fit;
}

namespace {

std::string fit_measured_life_label(std::string label) {
  if (life_label_width(label) <= kLifeLabelMaxWidth) return label;
  const std::u32string chars = text_chars(label);
  std::size_t lo = 0, hi = chars.size();
  while (lo < hi) {
    const std::size_t mid = lo + hi - (lo + hi) / 2;
    if (life_label_width(shorten_with_ellipsis(chars, mid)) <= kLifeLabelMaxWidth) lo = mid;
    else hi = mid - 1;
  }
  return shorten_with_ellipsis(chars, lo);
}

}  // namespace

namespace {

}  // namespace

std::optional<std::int32_t> plain_full_date_year(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || t[0] == '0') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t n) {
    std::int32_t v = 0;
    for (std::size_t i = from; i < from + n; ++i) v = v * 10 + (t[i] - '0');
    return v;
  };
  const std::int32_t month = number(5, 2), day = number(8, 2);
  if (month < 1 || month > 12 || day < 1 || day > 28) return std::nullopt;
  return number(0, 4);
}

// Named rather than unnamed: the card set made on first use keeps one.
namespace tree_card_texts {

// The life labels of one layout or card set: a graph's date texts repeat
// (bare years above all), so each text's year label is made once, and each
// pair of year labels gives its fitted life label once. Keys are views into
// the graph and into this memo's own nodes, which outlive it.
class LifeLabelMemo {
 public:
  const std::string& of(const Person& person) {
    const std::optional<std::string>* birth = nullptr;
    const std::optional<std::string>* death = nullptr;
    if (person.birth && person.birth->date) birth = &year_label(*person.birth->date);
    if (person.death && person.death->date) death = &year_label(*person.death->date);
    // No dates at all (every placeholder of a privacy view): one label,
    // kept apart from the table.
    if (!birth && !death) {
      if (!undated_) {
        static const std::optional<std::string> kNone;
        undated_ = fit_life_label(life_span_label(kNone, kNone));
      }
      return *undated_;
    }
    auto [it, fresh] = lives_.try_emplace(std::pair{birth, death});
    if (fresh) {
      static const std::optional<std::string> kNone;
      it->second = fit_life_label(life_span_label(birth ? *birth : kNone, death ? *death : kNone));
    }
    return it->second;
  }

 private:
  const std::optional<std::string>& year_label(const std::string& date) {
    if (auto year = plain_full_date_year(date)) {
      auto [it, fresh] = full_dates_.try_emplace(*year);
      if (fresh) it->second = date_year_label(date);
      return it->second;
    }
    auto [it, fresh] = years_.try_emplace(std::string_view(date));
    if (fresh) it->second = date_year_label(date);
    return it->second;
  }
  std::unordered_map<std::int32_t, std::optional<std::string>> full_dates_;
  struct PairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& p) const {
      return std::hash<const void*>{}(p.first) * 31 + std::hash<const void*>{}(p.second);
    }
  };
  std::unordered_map<std::string_view, std::optional<std::string>> years_;
  std::unordered_map<std::pair<const void*, const void*>, std::string, PairHash> lives_;
  std::optional<std::string> undated_;
};

}  // namespace tree_card_texts

namespace {

using tree_card_texts::LifeLabelMemo;

// build_tree_card on a person already looked up (none: not in the graph).
// card_of written into `card`, which holds a card as TreeCard{} makes
// it: a whole set's cards are made where they are kept.
void fill_card(TreeCard& card, const FamilyTree& tree, const std::string& id, const Person* found, float x, float y,
               bool is_focus, DescendantCounter* counter, LifeLabelMemo* lives, const CardFamilies* families,
               bool drawn) {
  card.id = id;
  card.x = x;
  card.y = y;
  card.is_focus = is_focus;
  if (counter) card.descendants = counter->count(id);
  if (!found) {
    card.name = id;
    return;
  }
  const Person& person = *found;
  card.name = format_person_name_global(person);
  if (card.name.empty()) card.name = id;
  card.life = lives ? lives->of(person) : fit_life_label(person_life_span_label(person));
  // A drawn card (the site's) goes without what the SVG writer never draws.
  if (!drawn) {
    card.media = person.media;
    for (const Attribute& a : person.attributes) {
      if (a.kind != AttributeKind::Occupation) continue;
      if (a.value && !text::is_blank(*a.value)) card.occupation = *a.value;
      break;
    }
    if (person.birth && person.birth->place && !text::is_blank(person.birth->place->text))
      card.birthplace = person.birth->place->text;
  }
  card.has_sources = any_citation(person, tree, families);
  card.no_parents = true;
  if (families) {
    card.no_parents = std::none_of(families->child.begin(), families->child.end(),
                                   [](const Family* f) { return f->partner1 || f->partner2; });
  } else {
    for (const std::string& fid : person.families_as_child)
      if (auto f = tree.families.find(fid); f != tree.families.end() && (f->second.partner1 || f->second.partner2)) {
        card.no_parents = false;
        break;
      }
  }
  card.no_descendants = person.no_descendants;
  card.sex = static_cast<std::uint8_t>(person.sex);
}

TreeCard card_of(const FamilyTree& tree, const std::string& id, const Person* found, float x, float y,
                 bool is_focus, DescendantCounter* counter, LifeLabelMemo* lives = nullptr,
                 const CardFamilies* families = nullptr, bool drawn = false) {
  TreeCard card;
  fill_card(card, tree, id, found, x, y, is_focus, counter, lives, families, drawn);
  return card;
}

}  // namespace

namespace {

// The template of the person numbered k.
// template_card written into `card`, as fill_card.
void fill_template_card(TreeCard& card, const FamilyTree& tree, const TreeGraphIndex& index, std::uint32_t k,
                        LifeLabelMemo& lives, bool drawn) {
  const CardFamilies families{index.spouse_families(k), index.child_families(k)};
  const std::string& id = index.id_at(k);
  fill_card(card, tree, id, &index.person_at(k), 0, 0, false, nullptr, &lives, &families, drawn);
  // One family or none is as many groups, with no list of partners.
  card.spouse_groups = families.spouse.size() <= 1 ? families.spouse.size() : partner_group_count(families.spouse, id);
}

TreeCard template_card(const FamilyTree& tree, const TreeGraphIndex& index, std::uint32_t k, LifeLabelMemo& lives,
                       bool drawn = false) {
  TreeCard card;
  fill_template_card(card, tree, index, k, lives, drawn);
  return card;
}

}  // namespace

struct TreeCardTemplates::Pending {
  const FamilyTree* tree = nullptr;
  const TreeGraphIndex* index = nullptr;
  LifeLabelMemo lives;
  MarriageDateMemo marriage_dates;
  std::vector<std::uint32_t> made;  // by number: the card's place in cards_ + 1, 0 not made
};

struct TreeCardTemplates::Steps {
  std::vector<DescentStep> descents;  // by key
  std::vector<AscentStep> ascents;    // by key
  std::vector<tree_steps::PackedDescent> packed_descents;  // by key
  std::vector<tree_steps::PackedAscent> packed_ascents;    // by key
  std::vector<KeyedChild> descent_children;                // the packed descents' children
  std::vector<tree_steps::SortedSibling> sibling_order;    // every family's children, each family once
  std::vector<std::uint32_t> family_begins;  // by family number (one more): its place in sibling_order
  std::string couple_texts;                                // the packed steps' labels
  std::vector<std::int32_t> birth_years;                   // by key: the set's, copied for the work
};

namespace {

// A couple's label into the pool: its offset in `at` (kNoCoupleText for
// none); false for a pool grown past its offsets.
bool pool_couple_text(std::string& pool, const std::optional<std::string>& label, std::uint32_t& at) {
  at = tree_steps::kNoCoupleText;
  if (!label) return true;
  if (pool.size() + 4 + label->size() >= tree_steps::kNoCoupleText) return false;
  at = static_cast<std::uint32_t>(pool.size());
  const auto length = static_cast<std::uint32_t>(label->size());
  pool.append(reinterpret_cast<const char*>(&length), sizeof length);
  pool.append(*label);
  return true;
}

// The packed steps of the steps worked out, each ascent with its birth
// family's place in the sibling order.
void pack_steps(TreeCardTemplates::Steps& steps) {
  using namespace tree_steps;
  const std::size_t count = steps.descents.size();
  steps.packed_descents.resize(count + 1);
  steps.packed_ascents.resize(count);
  std::size_t children = 0;
  for (const DescentStep& step : steps.descents) children += step.children.size();
  steps.descent_children.clear();
  steps.descent_children.reserve(children);
  steps.couple_texts.clear();
  for (std::size_t k = 0; k < count; ++k) {
    const DescentStep& step = steps.descents[k];
    PackedDescent& packed = steps.packed_descents[k];
    packed.flags = 0;
    if (step.partner) {
      packed.partner = *step.partner;
      packed.flags |= kHasPartner;
    }
    if (step.outside_partner) packed.flags |= kOutsidePartner;
    if (step.partner_first) packed.flags |= kPartnerFirst;
    packed.union_kind = union_kind_code(step.fields.union_kind);
    if (step.fields.union_number || !step.fields.other_labels.empty() ||
        !pool_couple_text(steps.couple_texts, step.fields.label, packed.label))
      packed.flags |= kFieldsApart;
    packed.children = static_cast<std::uint32_t>(steps.descent_children.size());
    steps.descent_children.insert(steps.descent_children.end(), step.children.begin(), step.children.end());
  }
  steps.packed_descents[count].children = static_cast<std::uint32_t>(steps.descent_children.size());
  for (std::size_t k = 0; k < count; ++k) {
    AscentStep& step = steps.ascents[k];
    PackedAscent& packed = steps.packed_ascents[k];
    packed.parents = step.parents;
    packed.parent_count = step.parent_count;
    packed.own_kind = step.own_kind;
    packed.union_kind = step.family ? union_kind_code(step.family->union_kind) : 0;
    packed.label_apart = pool_couple_text(steps.couple_texts, step.label, packed.label) ? 0 : 1;
    if (!step.family) continue;
    step.siblings_begin = steps.family_begins[step.family_number];
    step.siblings_end = steps.family_begins[step.family_number + 1];
  }
}

// Each family's children sorted once, however many of them are focuses or
// partners: by birth year (unknown last), then by id, a strict order on
// persons (a child named twice is the same entry twice, side by side), so
// a tree's siblings keep it with some left out, and a descent's children
// are the same each named once. Before the steps, which read it.
void sort_family_children(TreeCardTemplates::Steps& steps, const TreeGraphIndex& index) {
  using namespace tree_steps;
  const auto families = static_cast<std::uint32_t>(index.family_count());
  steps.family_begins.resize(families + 1);
  std::uint32_t at = 0;
  for (std::uint32_t f = 0; f < families; ++f) {
    steps.family_begins[f] = at;
    at += static_cast<std::uint32_t>(index.family_children_with_kinds_at(f).children.size());
  }
  steps.family_begins[families] = at;
  steps.sibling_order.resize(at);
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::uint32_t>(0, families, 256), [&](const auto& range) {
    for (std::uint32_t f = range.begin(); f != range.end(); ++f) {
      const auto [kids, kinds] = index.family_children_with_kinds_at(f);
      SortedSibling* order = steps.sibling_order.data() + steps.family_begins[f];
      for (std::size_t i = 0; i < kids.size(); ++i) order[i] = SortedSibling{steps.birth_years[kids[i]], kids[i], kinds[i]};
      std::sort(order, order + kids.size(), [&](const SortedSibling& a, const SortedSibling& b) {
        if (a.year != b.year) return a.year < b.year;
        return a.key != b.key && index.id_at(a.key) < index.id_at(b.key);
      });
    }
  });
}

}  // namespace

// The steps being worked out: `steps` is filled before `done` is ready;
// the first to ask waits for it, the others for that one. Destroying it
// waits for the work before `steps` goes (the future, declared first,
// would wait only after).
struct TreeCardTemplates::StepsInFlight {
  std::future<void> done;
  std::once_flag waited;
  std::atomic<bool> ready{false};
  Steps steps;
  ~StepsInFlight() {
    if (done.valid()) done.wait();
  }
};

const TreeCardTemplates::Steps* TreeCardTemplates::steps() const {
  if (!steps_) return nullptr;
  if (!steps_->ready.load(std::memory_order_acquire))
    std::call_once(steps_->waited, [&] {
      steps_->done.get();
      steps_->ready.store(true, std::memory_order_release);
    });
  return &steps_->steps;
}

TreeCardTemplates::TreeCardTemplates() = default;
TreeCardTemplates::TreeCardTemplates(TreeCardTemplates&&) noexcept = default;
TreeCardTemplates& TreeCardTemplates::operator=(TreeCardTemplates&&) noexcept = default;
TreeCardTemplates::~TreeCardTemplates() = default;

namespace {

constexpr std::size_t kCardLineChars = 18;

}  // namespace

void TreeCardTemplates::make_cards(TreeCardTemplates& out, const FamilyTree& tree, const TreeGraphIndex& index,
                                   bool drawn) {
  const std::uint32_t count = static_cast<std::uint32_t>(index.size());
  out.cards_.resize(count);
  out.long_names_.assign(count, 0);
  // Each person's card on its own, in blocks on the pool (a memo of life
  // labels per block).
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::uint32_t>(0, count, 512), [&](const auto& range) {
    LifeLabelMemo lives;
    for (std::uint32_t k = range.begin(); k != range.end(); ++k) {
      // The next persons' records asked for while this card is made.
      if (k + 8 < range.end()) {
        const Person& later = index.person_at(k + 8);
        __builtin_prefetch(&later);
        __builtin_prefetch(reinterpret_cast<const char*>(&later) + 64);
        __builtin_prefetch(reinterpret_cast<const char*>(&later) + 128);
      }
      fill_template_card(out.cards_[k], tree, index, k, lives, drawn);
      // No more characters than bytes: a short name is counted by its size.
      const std::string& name = out.cards_[k].name;
      out.long_names_[k] = name.size() > kCardLineChars && text::char_count(name) > kCardLineChars;
    }
  });
}

void TreeCardTemplates::make_birth_years(TreeCardTemplates& out, const TreeGraphIndex& index) {
  const std::uint32_t count = static_cast<std::uint32_t>(index.size());
  out.birth_years_.resize(count);
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::uint32_t>(0, count, 2048), [&](const auto& range) {
    for (std::uint32_t k = range.begin(); k != range.end(); ++k) {
      if (k + 16 < range.end()) __builtin_prefetch(&index.person_at(k + 16).birth);
      out.birth_years_[k] = BirthYear{birth_order_year_of(&index.person_at(k)), true};
    }
  });
}

TreeCardTemplates TreeCardTemplates::build(const FamilyTree& tree, const TreeGraphIndex& index) {
  TreeCardTemplates out;
  // The marriage dates beside the cards: an export makes the set before
  // its first page.
  oneapi::tbb::this_task_arena::isolate([&] {
    oneapi::tbb::parallel_invoke(
        [&] {
          make_birth_years(out, index);
          make_cards(out, tree, index, false);
        },
        [&] { out.graph_dates_ = std::make_unique<const MarriageDateMemo>(MarriageDateMemo::of_graph(tree)); });
  });
  return out;
}

TreeCardTemplates TreeCardTemplates::build_drawn(const FamilyTree& tree, const TreeGraphIndex& index) {
  TreeCardTemplates out;
  // What the steps read of the set first, the graph's marriage dates and
  // the birth years (two small passes), so that the steps are worked out
  // beside the cards.
  out.graph_dates_ = std::make_unique<const MarriageDateMemo>(MarriageDateMemo::of_graph(tree));
  oneapi::tbb::this_task_arena::isolate([&] { make_birth_years(out, index); });
  // Each person's steps as a pass over this set works them out, in blocks
  // on the pool (a pass per block: its memo of dates reads through the
  // set's, which no one writes any more), on a thread of their own: the
  // set may move meanwhile, so the work reads none of it but the dates,
  // which stay where they are, and its own copy of the birth years.
  out.steps_ = std::make_unique<StepsInFlight>();
  Steps* steps = &out.steps_->steps;
  // The birth years go with the work: reading one parses its date, and
  // the steps sort every family's children by them.
  steps->birth_years.resize(out.birth_years_.size());
  for (std::size_t k = 0; k < out.birth_years_.size(); ++k) steps->birth_years[k] = out.birth_years_[k].year;
  const MarriageDateMemo* dates = out.graph_dates();
  out.steps_->done = std::async(std::launch::async, [&tree, &index, steps, dates] {
    const auto count = static_cast<std::uint32_t>(index.size());
    steps->descents.resize(count);
    steps->ascents.resize(count);
    oneapi::tbb::this_task_arena::isolate([&] {
      sort_family_children(*steps, index);
      oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::uint32_t>(0, count, 512), [&](const auto& range) {
        KeyedPass pass;
        pass.tree = &tree;
        pass.index = &index;
        pass.marriage_dates.read_through(dates);
        pass.birth_years = steps->birth_years.data();
        for (std::uint32_t k = range.begin(); k != range.end(); ++k) {
          if (!descent_step_of_one_union(pass, k, steps->sibling_order.data(), steps->family_begins.data(),
                                         steps->descents[k]))
            steps->descents[k] = descent_step_of(pass, k, partner_groups_in(pass, k));
          steps->ascents[k] = ascent_step_of(pass, k);
        }
      });
    });
    pack_steps(*steps);
  });
  // The cards made without media, occupation and birthplace.
  oneapi::tbb::this_task_arena::isolate([&] { make_cards(out, tree, index, true); });
  return out;
}

bool TreeCardTemplates::long_name(std::uint32_t k) const {
  if (!pending_) return long_names_[k] != 0;
  return text::char_count(at(k).name) > kCardLineChars;
}

TreeCardTemplates TreeCardTemplates::on_first_use(const FamilyTree& tree, const TreeGraphIndex& index) {
  TreeCardTemplates out;
  out.pending_ = std::make_unique<Pending>();
  out.pending_->tree = &tree;
  out.pending_->index = &index;
  out.pending_->made.assign(index.size(), 0);
  out.birth_years_.assign(index.size(), BirthYear{});
  return out;
}

const TreeCard& TreeCardTemplates::at(std::uint32_t k) const {
  if (!pending_) return cards_[k];
  std::uint32_t& made = pending_->made[k];
  if (made == 0) {
    cards_.push_back(template_card(*pending_->tree, *pending_->index, k, pending_->lives));
    made = static_cast<std::uint32_t>(cards_.size());
  }
  return cards_[made - 1];
}

std::int32_t TreeCardTemplates::birth_order_year(std::uint32_t k) const {
  BirthYear& kept = birth_years_[k];
  if (!kept.read) kept = BirthYear{birth_order_year_of(&pending_->index->person_at(k)), true};
  return kept.year;
}

MarriageDateMemo* TreeCardTemplates::marriage_dates() const { return pending_ ? &pending_->marriage_dates : nullptr; }

TreeCard build_tree_card(const FamilyTree& tree, const std::string& id, float x, float y, bool is_focus,
                         DescendantCounter* counter) {
  auto it = tree.persons.find(id);
  return card_of(tree, id, it == tree.persons.end() ? nullptr : &it->second, x, y, is_focus, counter);
}

// --- The layout ----------------------------------------------------------------------------

namespace {

// The room laned couples need below their row: each generation's gap grows
// by 14 a lane of its most laned couple (`generation_of` a couple's index).
template <class GenerationOf>
std::map<std::int32_t, float> lane_gaps(const std::unordered_map<std::size_t, CoupleLane>& lanes,
                                        GenerationOf generation_of) {
  std::map<std::int32_t, float> extra;
  for (const auto& [i, lane] : lanes) {
    float& e = extra[generation_of(i)];
    e = std::max(e, 14.0f * static_cast<float>(lane.lane_count));
  }
  return extra;
}

// What the gaps of the generations before `g` grew by.
float gap_before(const std::map<std::int32_t, float>& extra, std::int32_t g) {
  float sum = 0;
  for (const auto& [k, e] : extra) {
    if (k >= g) break;
    sum += e;
  }
  return sum;
}

// Half the gap below generation `g`: where its parent links' bus runs.
float half_gap(const std::map<std::int32_t, float>& extra, std::int32_t g) {
  auto it = extra.find(g);
  return it == extra.end() ? 38.0f : (76.0f + it->second) / 2.0f;
}

// A parent link's start at the foot (or the right side) of its parent's
// card at `p`, and its bus `half_gap` beyond that edge.
void place_link_parent(TreeLink& out, TreePoint p, float card_width, float h, float half_gap, bool horizontal) {
  if (!horizontal) {
    out.parent_x = p.x + card_width / 2;
    out.parent_y = p.y + h;
    out.bus = p.y + h + half_gap;
  } else {
    out.parent_x = p.x + card_width;
    out.parent_y = p.y + h / 2;
    out.bus = p.x + card_width + half_gap;
  }
}

// A couple connector's straight line between cards at A and B along the
// row at E (S and G: a card's extent along and across the row), and its
// label; the points written in place (a kept connector keeps their room).
[[gnu::always_inline]] inline void place_straight_connector(CoupleConnector& out, float A, float B, float E, float S,
                                                            float G, bool horizontal) {
  auto point = [&](float sibling, float gen) { return horizontal ? TreePoint{gen, sibling} : TreePoint{sibling, gen}; };
  const float mid_gen = E + G / 2;
  if (out.points.size() != 2) out.points.resize(2);
  const TreePoint p0 = point(std::min(A, B) + S, mid_gen), p1 = point(std::max(A, B), mid_gen);
  out.points[0] = p0;
  out.points[1] = p1;
  const TreePoint m{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  const TreePoint label = horizontal ? TreePoint{m.x + 12, m.y} : TreePoint{m.x, m.y - 8};
  out.start = p0;
  out.end = p1;
  out.label_x = label.x;
  out.label_y = label.y;
}

// The same, or for a laned couple a line dropped below the row at its lane.
void place_connector(CoupleConnector& out, float A, float B, float E, float S, float G, bool horizontal,
                     const CoupleLane* lane, const std::map<std::int32_t, float>& extra, std::int32_t generation) {
  if (!lane) return place_straight_connector(out, A, B, E, S, G, horizontal);
  auto point = [&](float sibling, float gen) { return horizontal ? TreePoint{gen, sibling} : TreePoint{sibling, gen}; };
  const float L = static_cast<float>(lane->lane), N = static_cast<float>(lane->lane_count);
  const float sign = std::signbit(B - A) ? -1.0f : 1.0f;
  const float D = half_gap(extra, generation) - 22;
  const float step = N <= 1 ? 0 : std::min(D / (N - 1), 14.0f);
  const float s = A + S / 2 + sign * (16 + 12 * (L - 1));
  const float d = E + G + 18 + step * (L - 1);
  out.points.resize(4);
  out.points[0] = point(s, E + G);
  out.points[1] = point(s, d);
  out.points[2] = point(B + S / 2, d);
  out.points[3] = point(B + S / 2, E + G);
  const TreePoint label = point(B + S / 2 - 32 * sign, E + G + 8);
  out.start = out.points.front();
  out.end = out.points.back();
  out.label_x = label.x;
  out.label_y = label.y;
}

// Where a further parent family's partner goes in the parents' row: beside
// the partner already placed if that crosses no card, else right of all.
float further_partner_slot(const std::vector<float>& occupied, const std::vector<float>& placed, float x2) {
  if (occupied.empty()) return placed.empty() ? x2 : placed[0] - kTreeLeafStep;
  float c = *std::max_element(occupied.begin(), occupied.end()) + kTreeLeafStep;
  if (!placed.empty()) {
    const float a = placed[0];
    auto conflicts = [&](float cand) {
      const float lo = std::min(a, cand) + 0.01f, hi = std::max(a, cand) - 0.01f;
      return std::any_of(occupied.begin(), occupied.end(),
                         [&](float o) { return std::fabs(o - cand) <= 0.99f || (o > lo && o < hi); });
    };
    if (!conflicts(a - kTreeLeafStep)) c = a - kTreeLeafStep;
    else if (!conflicts(a + kTreeLeafStep)) c = a + kTreeLeafStep;
  }
  return c;
}

// The parent point of a further family's link: the middle of the partners
// newly placed for it, else the middle of the couple.
float further_parent_position(float lo, float hi, const std::vector<float>& fresh) {
  if (fresh.empty()) return (lo + hi) / 2;
  float sum = 0;
  for (float s : fresh) sum += s;
  return sum / static_cast<float>(fresh.size());
}

// The focus person's families as a child other than the birth family, on
// the ancestor pass's state.
void add_further_parent_families(KeyedPass& state, std::uint32_t focus, float x2) {
  const Family* birth = birth_family_in(state, focus);
  const std::string& focus_id = id_of(state, focus);
  std::vector<float> occupied;
  state.slots.for_each_placed([&](std::uint32_t, const SlotPosition& pos) {
    if (pos.generation == -1) occupied.push_back(pos.slot);
  });
  for (const Family* f : state.index->child_families(focus)) {
    if (birth && f->id == birth->id) continue;
    const Family& family = *f;
    std::vector<std::uint32_t> partners = family_partners_in(state, family);
    std::vector<float> placed, fresh;
    for (const std::uint32_t p : partners)
      if (const SlotPosition* at = state.slots.find(p)) placed.push_back(at->slot);
    for (const std::uint32_t p : partners) {
      if (state.slots.find(p)) continue;
      if (!state.slots.visit(p)) continue;
      const float c = further_partner_slot(occupied, placed, x2);
      occupied.push_back(c);
      placed.push_back(c);
      fresh.push_back(c);
      record(state, p, c, -1);
    }
    if (placed.empty()) continue;
    const float lo = *std::min_element(placed.begin(), placed.end());
    const float hi = *std::max_element(placed.begin(), placed.end());
    if (placed.size() == 2) {
      CoupleRecord couple;
      couple.label = first_marriage_label(state, family);
      couple.union_kind = family.union_kind;
      couple.slot_a = lo;
      couple.slot_b = hi;
      couple.generation = -1;
      state.couples.push_back(std::move(couple));
    }
    const float parent = further_parent_position(lo, hi, fresh);
    state.links.push_back(ChildLink{
        {ChildSlot{x2, static_cast<std::uint8_t>(child_kind_in(family, focus_id))}}, parent, -1, 0});
  }
}

bool total_less(float a, float b) { return std::strong_order(a, b) < 0; }

// The keys in the order of their ids, the ids compared whole only where
// their first eight bytes are alike.
void sort_keys_by_id(std::vector<std::uint32_t>& keys, const KeyedPass& state) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
  keyed.reserve(keys.size());
  for (const std::uint32_t key : keys) keyed.emplace_back(id_order_prefix(id_of(state, key)), key);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return id_of(state, a.second) < id_of(state, b.second);
  });
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = keyed[i].second;
}

// A float's place in the total order std::strong_order gives floats, as
// an unsigned number.
std::uint32_t total_order_bits(float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

float from_total_order_bits(std::uint32_t bits) {
  return std::bit_cast<float>((bits & 0x80000000u) ? (bits & 0x7FFFFFFFu) : ~bits);
}

// The cards' order: the focus first, then by corner (y, then x, in their
// total order), then by id; the same as the id order stably sorted by the
// corners, in one sort of small keys (ids are compared only on a spot
// shared, which is rare). Into `order`, with `sorted` as its scratch.
struct CardSortKey {
  std::uint64_t corner;
  std::uint32_t at;
};

template <class IdOf>
void lean_card_order_into(std::span<const std::uint32_t> keys, std::span<const TreePoint> corners,
                          std::uint32_t focus_key, const IdOf& id_of, std::vector<CardSortKey>& sorted,
                          std::vector<std::uint32_t>& order) {
  sorted.resize(keys.size());
  order.resize(keys.size());
  std::size_t others = 0, first = 0;
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == focus_key) {
      order[first++] = i;
      continue;
    }
    sorted[others++] =
        CardSortKey{(std::uint64_t{total_order_bits(corners[i].y)} << 32) | total_order_bits(corners[i].x), i};
  }
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(others),
            [&](const CardSortKey& a, const CardSortKey& b) {
              if (a.corner != b.corner) return a.corner < b.corner;
              return id_of(keys[a.at]) < id_of(keys[b.at]);
            });
  for (std::size_t n = 0; n < others; ++n) order[first + n] = sorted[n].at;
}

std::vector<std::uint32_t> lean_card_order(const std::vector<std::uint32_t>& keys,
                                           const std::vector<TreePoint>& corners, std::uint32_t focus_key,
                                           const KeyedPass& state) {
  std::vector<CardSortKey> sorted;
  std::vector<std::uint32_t> order;
  lean_card_order_into(
      keys, corners, focus_key, [&](std::uint32_t k) -> const std::string& { return id_of(state, k); }, sorted,
      order);
  return order;
}

// --- The quick path: a drawn set's trees with one union and no choices -------
// A site lays out a small tree on nearly every page, each over steps worked
// out per person beforehand, so the general passes' own costs (a table per
// pass, a list per person met, couple records with their texts, the lanes'
// tables) were most of a tree. This path gives the very same model and
// lean cards with the thread's scratch, kept between trees, and the
// couples' texts read where the steps keep them.

std::atomic<bool> quick_lean_layouts{true};

// card = from, the texts and lists a drawn card lacks (media, occupation,
// birthplace) left alone where both lack them: a site's every tree copies
// its focus card over the last tree's. A card of another size has fields
// this does not copy yet.
static_assert(sizeof(TreeCard) == 232, "assign_card copies every field of a card");
void assign_card(TreeCard& card, const TreeCard& from) {
  card.id = from.id;
  card.name = from.name;
  card.life = from.life;
  if (!card.media.empty() || !from.media.empty()) card.media = from.media;
  if (card.occupation || from.occupation) card.occupation = from.occupation;
  if (card.birthplace || from.birthplace) card.birthplace = from.birthplace;
  card.descendants = from.descendants;
  card.spouse_groups = from.spouse_groups;
  card.x = from.x;
  card.y = from.y;
  card.has_sources = from.has_sources;
  card.no_parents = from.no_parents;
  card.no_descendants = from.no_descendants;
  card.via_relation = from.via_relation;
  card.is_focus = from.is_focus;
  card.sex = from.sex;
}

// A stack of plain values kept from tree to tree: pushed without the
// vector's own growth path (its size a count, not a pointer difference to
// divide), emptied by forgetting its size.
template <class T>
class Pile {
 public:
  Pile() = default;
  Pile(const Pile&) = delete;
  Pile& operator=(const Pile&) = delete;
  [[gnu::always_inline]] void push(T value) {
    if (size_ == capacity_) [[unlikely]]
      grow(size_ + 1);
    data_[size_++] = value;
  }
  // push where reserve made the room beforehand: its user bounds the count.
  [[gnu::always_inline]] void push_within_room(T value) { data_[size_++] = value; }
  // Room for n values in all, those held kept.
  void reserve(std::size_t n) {
    if (n > capacity_) grow(n);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // To the first n values (no more than it holds).
  void shrink_to(std::size_t n) { size_ = n; }
  // n more values of no particular content, from the old size on.
  std::size_t add(std::size_t n) {
    const std::size_t at = size_;
    if (size_ + n > capacity_) grow(size_ + n);
    size_ += n;
    return at;
  }
  // n values of no particular content.
  T* take(std::size_t n) {
    if (n > capacity_) grow(n);
    size_ = n;
    return data_;
  }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  operator std::span<const T>() const { return {data_, size_}; }

 private:
  [[gnu::noinline]] void grow(std::size_t n) {
    store_.resize(std::max<std::size_t>({n, 2 * store_.size(), 32}));
    data_ = store_.data();
    capacity_ = store_.size();
  }
  std::vector<T> store_;
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Both passes' marks by key, as PassSlots keeps them, each tree's cleared
// by the join as it reads them (a tree touches a few dozen entries of a
// table of the whole graph: clearing those costs less than checking a
// tree's stamp at every visit). An entry holds both passes' positions and
// each pass's two marks: a tree's persons are scattered over the table,
// and the join reads both passes' places of a person from one cache line.
// The table is as large as the graph from a tree's start (a key past it,
// of a partner the graph lacks, grows it when made), so that no visit
// checks its key's bound.
template <std::uint32_t Pass>
class TreePassSlots;

class TreeSlots {
 public:
  // A new tree over a graph of `size` persons: every mark of both passes
  // forgotten (the last tree's join cleared them, unless it never came to
  // its join).
  void start(std::uint32_t size) {
    if (!clear_) std::fill(table_.begin(), table_.end(), Entry{});
    clear_ = false;
    if (table_.size() < size) grow(size - 1);
  }
  // Room for a key past the graph's.
  void make_room(std::uint32_t key) {
    if (key >= table_.size()) grow(key);
  }

  // Both passes' places joined into `place(key, position)`: every key the
  // first pass placed, at the second pass's place (moved by `shift`) where
  // it placed it too, except the focus; then the keys only the second pass
  // placed. The touched lists hold every key either pass marked; each
  // entry's marks are cleared once read for the last time (the first
  // list's entry unless the second pass's list still has to see it), so
  // the next tree starts on a clear table.
  template <class Place>
  [[gnu::always_inline]] void join(std::span<const std::uint32_t> first_touched,
                                   std::span<const std::uint32_t> second_touched, std::uint32_t focus, float shift,
                                   Place&& place) {
    constexpr std::uint32_t kFirst = 2, kSecond = 8;  // each pass's kPlaced
    Entry* table = data_;
    for (const std::uint32_t key : first_touched) {
      Entry& e = table[key];
      const std::uint32_t marks = e.marks;
      if (!(marks & kFirst)) {
        // The second pass's list skips it unless that pass placed it.
        if (!(marks & kSecond)) e.marks = 0;
        continue;
      }
      e.marks = 0;  // the second pass's list skips it either way
      if ((marks & kSecond) && key != focus)
        place(key, SlotPosition{e.position[1].slot + shift, e.position[1].generation});
      else
        place(key, e.position[0]);
    }
    for (const std::uint32_t key : second_touched) {
      Entry& e = table[key];
      const std::uint32_t marks = e.marks;
      e.marks = 0;
      if ((marks & (kFirst | kSecond)) != kSecond || key == focus) continue;
      place(key, SlotPosition{e.position[1].slot + shift, e.position[1].generation});
    }
    clear_ = true;
  }

 private:
  template <std::uint32_t Pass>
  friend class TreePassSlots;
  struct Entry {
    std::array<SlotPosition, 2> position;  // by pass
    std::uint32_t marks = 0;  // each pass's kPlaced | kVisited
  };
  [[gnu::noinline]] void grow(std::uint32_t key) {
    table_.resize(std::max<std::size_t>({std::size_t{key} + 1, 2 * table_.size(), 64}));
    data_ = table_.data();
  }
  std::vector<Entry> table_;
  // The table's first entry, of a type no mark's store may alias: the
  // passes keep it in a register.
  Entry* data_ = nullptr;
  bool clear_ = true;  // every mark 0
};

// One pass's view of the table: its marks are kVisited and kPlaced
// shifted by twice the pass's number. Every key is below the table's size.
template <std::uint32_t Pass>
class TreePassSlots {
 public:
  explicit TreePassSlots(TreeSlots& slots) : slots_(slots) {}
  // This pass over a tree the table has started. A pass touches a key
  // once at most and every key is below the table's size, so room for the
  // table's size, made here and wherever the table grows (make_room), is
  // room for every touch: no touch checks it.
  void start() {
    touched_.clear();
    make_room();
  }
  void make_room() { touched_.reserve(slots_.table_.size()); }
  // A pass visits a key before it places it: a key's first visit is its
  // first touch.
  [[gnu::always_inline]] bool visit(std::uint32_t key) {
    TreeSlots::Entry& e = slots_.data_[key];
    const bool fresh = (e.marks & (kVisited << shift_)) == 0;
    if (fresh) touched_.push_within_room(key);
    e.marks |= kVisited << shift_;
    return fresh;
  }
  [[gnu::always_inline]] bool visited(std::uint32_t key) const {
    return (slots_.data_[key].marks & (kVisited << shift_)) != 0;
  }
  // The key's entry asked for ahead of its visit.
  [[gnu::always_inline]] void prefetch(std::uint32_t key) const { __builtin_prefetch(&slots_.data_[key], 1, 3); }
  [[gnu::always_inline]] const SlotPosition* find(std::uint32_t key) const {
    const TreeSlots::Entry& e = slots_.data_[key];
    return (e.marks & (kPlaced << shift_)) != 0 ? &e.position[pass_] : nullptr;
  }
  [[gnu::always_inline]] void record(std::uint32_t key, SlotPosition position) {
    TreeSlots::Entry& e = slots_.data_[key];
    e.marks |= kPlaced << shift_;
    e.position[pass_] = position;
  }
  // Every key this pass visited or placed, in the order first met.
  std::span<const std::uint32_t> touched() const { return touched_; }

 private:
  static constexpr std::uint32_t shift_ = 2 * Pass, pass_ = Pass;
  static constexpr std::uint32_t kVisited = 1, kPlaced = 2;
  TreeSlots& slots_;
  Pile<std::uint32_t> touched_;
};

// A couple as the quick passes record it: its texts stay where the steps
// (or the scratch's further labels) keep them until the connector is made,
// `text` saying where by `source`. Small, as a tree records a couple at
// nearly every union it meets.
struct QuickCouple {
  enum Source : std::uint8_t {
    kPooled,         // the label pooled at `text` (kNoCoupleText: no label)
    kDescentFields,  // the union fields of the descent step of person `text`
    kAscentLabel,    // the label of the ascent step of person `text`
    kFurther,        // the further label numbered `text`
  };
  std::uint32_t text = tree_steps::kNoCoupleText;
  Source source = kPooled;
  std::uint8_t union_kind = 0;  // union_kind_code's
  float slot_a = 0;
  float slot_b = 0;
  std::int32_t generation = 0;
};

// A link: its children are link_children[begin, begin + count), one
// generation below its parent's.
struct QuickLink {
  float parent_slot = 0;
  std::int32_t parent_generation = 0;
  std::uint32_t begin = 0;
  std::uint32_t count = 0;
};

struct QuickScratch {
  TreeSlots slots;
  TreePassSlots<0> first{slots};
  TreePassSlots<1> second{slots};
  Pile<QuickCouple> couples;
  Pile<QuickLink> links;
  Pile<ChildSlot> link_children;
  Pile<KeyedChild> to_place;  // a stack: each person's children to place, past 64 of them
  std::vector<std::string> extra_ids;  // keys from the index's size on
  std::vector<std::optional<std::string>> further_labels;
  Pile<std::uint32_t> keys;
  Pile<SlotPosition> positions;  // beside keys
  std::vector<TreePoint> corners;  // beside keys, horizontal
  std::vector<CardSortKey> sorted;
  std::vector<std::uint32_t> order;
  Pile<std::uint64_t> row_cards;  // vertical: by row, each card's slot bits << 32 | place in keys
  Pile<float> row_xs;             // beside row_cards
  Pile<float> row_slot_values;    // beside row_cards
  std::vector<float> row_offsets;  // by generation from the least one met
  std::vector<float> half_gaps;
  std::vector<std::uint32_t> row_starts;  // horizontal: the cards' slots by row
  std::vector<std::uint32_t> row_begins, row_ends;  // vertical: by row, its cards in row_cards
  std::vector<float> row_slots;
  // The elements a model's links and connectors dropped, with their own
  // vectors' room, for the next trees to take back: a tree of fewer links
  // than the last would free their lists, the next one of more make them
  // anew.
  std::vector<TreeLink> spare_links;
  std::vector<CoupleConnector> spare_connectors;

  void clear() {
    couples.clear();
    links.clear();
    link_children.clear();
    to_place.clear();
    extra_ids.clear();
    further_labels.clear();
  }
};

// v.resize(n) with the elements past n moved to `spare` and new ones taken
// from it first; a taken element holds an earlier tree's values, each of
// which its user overwrites. Moved as one block each way (which of the
// spare ones goes where does not matter: only their room is kept).
template <class T>
void resize_keeping(std::vector<T>& v, std::size_t n, std::vector<T>& spare) {
  if (v.size() > n) {
    const auto from = v.begin() + static_cast<std::ptrdiff_t>(n);
    spare.insert(spare.end(), std::make_move_iterator(from), std::make_move_iterator(v.end()));
    v.erase(from, v.end());
    return;
  }
  const std::size_t taken = std::min(n - v.size(), spare.size());
  if (taken > 0) {
    const auto from = spare.end() - static_cast<std::ptrdiff_t>(taken);
    v.insert(v.end(), std::make_move_iterator(from), std::make_move_iterator(spare.end()));
    spare.erase(from, spare.end());
  }
  if (v.size() < n) v.resize(n);
}

QuickScratch& quick_scratch() {
  thread_local QuickScratch scratch;
  return scratch;
}

template <std::uint32_t Pass>
struct QuickPass {
  QuickScratch& scratch;
  TreePassSlots<Pass>& slots;
  const TreeGraphIndex& index;
  const TreeCardTemplates& templates;
  const DescentStep* descents = nullptr;
  const AscentStep* ascents = nullptr;
  std::uint32_t size = 0;
  const tree_steps::PackedDescent* packed_descents = nullptr;
  const tree_steps::PackedAscent* packed_ascents = nullptr;
  const KeyedChild* descent_children = nullptr;
  const tree_steps::SortedSibling* sibling_order = nullptr;
  float cursor = 0;
  float left_reach = 0;
  float right_reach = 0;

  [[gnu::always_inline]] float take_leaf_slot() {
    const float s = cursor;
    cursor += kTreeLeafStep;
    return s;
  }
  [[gnu::always_inline]] void record(std::uint32_t key, float slot, std::int32_t generation) {
    slots.record(key, SlotPosition{slot, generation});
  }
  const std::string& id_of(std::uint32_t key) const {
    return key < size ? index.id_at(key) : scratch.extra_ids[key - size];
  }
  // A partner the graph lacks (the steps found no number for it).
  std::uint32_t outside_key(const std::string& id) {
    for (std::size_t j = 0; j < scratch.extra_ids.size(); ++j)
      if (scratch.extra_ids[j] == id) return size + static_cast<std::uint32_t>(j);
    scratch.extra_ids.push_back(id);
    const std::uint32_t key = size + static_cast<std::uint32_t>(scratch.extra_ids.size() - 1);
    scratch.slots.make_room(key);
    scratch.first.make_room();
    scratch.second.make_room();
    return key;
  }
  // The couple of a descent's union; its texts are read where the step
  // or the pool keeps them only once the connector is made.
  [[gnu::always_inline]] void couple(const tree_steps::PackedDescent& step, std::uint32_t person, float a, float b,
                                     std::int32_t generation) {
    const bool apart = (step.flags & tree_steps::kFieldsApart) != 0;
    scratch.couples.push(QuickCouple{apart ? person : step.label,
                                     apart ? QuickCouple::kDescentFields : QuickCouple::kPooled, step.union_kind, a,
                                     b, generation});
  }
  // The link of the children at link_children[from, from + count).
  [[gnu::always_inline]] void link(float parent_slot, std::int32_t parent_generation, std::size_t from,
                                   std::size_t count) {
    scratch.links.push(QuickLink{parent_slot, parent_generation, static_cast<std::uint32_t>(from),
                                 static_cast<std::uint32_t>(count)});
  }
};

// A person a pass visits again: its slot where placed, else (a loop in
// the lines) a leaf's slot with nothing recorded.
template <std::uint32_t Pass>
[[gnu::always_inline]] inline float quick_revisit(QuickPass<Pass>& p, std::uint32_t person) {
  if (const SlotPosition* at = p.slots.find(person)) return at->slot;
  return p.take_leaf_slot();
}

// What the descent reads of a person's step at a first visit.
struct QuickDescentStep {
  tree_steps::PackedDescent step;
  std::optional<std::uint32_t> partner;
  bool partner_first = false;
};

[[gnu::always_inline]] inline QuickDescentStep quick_descent_step(QuickPass<0>& p, std::uint32_t person) {
  QuickDescentStep d{p.packed_descents[person], std::nullopt, false};
  if (d.step.flags & tree_steps::kHasPartner) d.partner = d.step.partner;
  if (d.step.flags & tree_steps::kOutsidePartner) d.partner = p.outside_key(*p.descents[person].outside_partner);
  d.partner_first = (d.step.flags & tree_steps::kPartnerFirst) != 0;
  return d;
}

// descend's leaf: a person with no child to place, beside its partner.
[[gnu::always_inline]] inline float quick_descend_leaf(QuickPass<0>& p, std::uint32_t person, const QuickDescentStep& d,
                                                      std::int32_t g) {
  auto& slots = p.slots;
  const float s = p.take_leaf_slot();
  if (!d.partner) {
    p.record(person, s, g);
    return s;
  }
  if (const SlotPosition* q = slots.find(*d.partner)) {
    const float qs = q->slot;
    p.record(person, s, g);
    p.couple(d.step, person, s, qs, g);
    return s;
  }
  const float t = s + kTreeLeafStep;
  p.cursor += kTreeLeafStep;
  slots.visit(*d.partner);
  p.record(*d.partner, d.partner_first ? s : t, g);
  p.record(person, d.partner_first ? t : s, g);
  p.couple(d.step, person, s, t, g);
  return d.partner_first ? t : s;
}

// descend at its last generation, where no child is looked at: made part
// of the visit of the person above, without a call of its own.
[[gnu::always_inline]] inline float quick_descend_last(QuickPass<0>& p, std::uint32_t person, std::int32_t g) {
  if (!p.slots.visit(person)) return quick_revisit(p, person);
  return quick_descend_leaf(p, person, quick_descent_step(p, person), g);
}

// descend on the steps.
float quick_descend(QuickPass<0>& p, std::uint32_t person, std::int32_t g, std::int32_t m) {
  auto& slots = p.slots;
  if (!slots.visit(person)) return quick_revisit(p, person);
  const QuickDescentStep d = quick_descent_step(p, person);
  const tree_steps::PackedDescent& step = d.step;
  const std::optional<std::uint32_t>& partner = d.partner;
  const bool partner_first = d.partner_first;
  // At the last generation the children are not looked at: a leaf either
  // way. Those not visited yet are placed: up to 64 of them marked in a
  // word, more kept on a stack.
  const KeyedChild* kids = p.descent_children + step.children;
  const std::size_t kid_count = g < m ? p.packed_descents[person + 1].children - step.children : 0;
  std::uint64_t fresh = 0;
  Pile<KeyedChild>& to_place = p.scratch.to_place;
  const std::size_t base = to_place.size();
  std::size_t n = 0;
  if (kid_count <= 64) [[likely]] {
    // Counted on the way: without a popcount instruction in the build's
    // target, std::popcount is a library call.
    for (std::size_t i = 0; i < kid_count; ++i) {
      // Each child's step is read at its visit, below.
      __builtin_prefetch(&p.packed_descents[kids[i].key]);
      const bool unseen = !slots.visited(kids[i].key);
      fresh |= std::uint64_t{unseen} << i;
      n += unseen;
    }
  } else {
    for (std::size_t i = 0; i < kid_count; ++i)
      if (!slots.visited(kids[i].key)) to_place.push(kids[i]);
    n = to_place.size() - base;
  }

  if (n == 0) return quick_descend_leaf(p, person, d, g);

  const bool extra = n == 1 && partner && !slots.find(*partner);
  if (extra) p.cursor += 0.5f;
  // The link's children go to a block of their own; what the children's
  // own descents link goes after it.
  Pile<ChildSlot>& linked = p.scratch.link_children;
  const std::size_t from = linked.add(n);
  if (kid_count <= 64) [[likely]] {
    for (std::size_t i = 0; fresh != 0; ++i, fresh &= fresh - 1) {
      const KeyedChild child = kids[std::countr_zero(fresh)];
      const float slot = g + 1 < m ? quick_descend(p, child.key, g + 1, m) : quick_descend_last(p, child.key, g + 1);
      linked[from + i] = ChildSlot{slot, static_cast<std::uint8_t>(child.kind)};
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const KeyedChild child = to_place[base + i];  // the stack may grow below
      const float slot = quick_descend(p, child.key, g + 1, m);
      linked[from + i] = ChildSlot{slot, static_cast<std::uint8_t>(child.kind)};
    }
    to_place.shrink_to(base);
  }
  if (extra) p.cursor += 0.5f;
  const float c = (linked[from].slot + linked[from + n - 1].slot) * 0.5f;
  float own = c;
  if (!partner) {
    p.record(person, c, g);
  } else if (const SlotPosition* q = slots.find(*partner)) {
    const float qs = q->slot;
    p.record(person, c, g);
    p.couple(step, person, c, qs, g);
  } else {
    own = partner_first ? c + 0.5f : c - 0.5f;
    slots.visit(*partner);
    p.record(person, own, g);
    p.record(*partner, partner_first ? c - 0.5f : c + 0.5f, g);
    p.couple(step, person, c - 0.5f, c + 0.5f, g);
  }
  p.link(c, g, from, n);
  return own;
}

// ascend's leaf: a person whose parents are not placed.
[[gnu::always_inline]] inline float quick_ascend_leaf(QuickPass<1>& p, std::uint32_t person, std::int32_t g) {
  const float s = p.take_leaf_slot();
  p.record(person, s, g);
  return s;
}

// ascend at its last generation, where no parent is looked at: made part
// of the visit of the child below, without a call of its own.
[[gnu::always_inline]] inline float quick_ascend_last(QuickPass<1>& p, std::uint32_t person, std::int32_t g) {
  if (!p.slots.visit(person)) return quick_revisit(p, person);
  return quick_ascend_leaf(p, person, g);
}

// ascend on the steps.
float quick_ascend(QuickPass<1>& p, std::uint32_t person, std::int32_t g, std::int32_t m, bool siblings) {
  auto& slots = p.slots;
  if (!slots.visit(person)) return quick_revisit(p, person);
  const tree_steps::PackedAscent step = p.packed_ascents[person];
  if (step.parent_count == 0 || m <= -g) return quick_ascend_leaf(p, person, g);
  std::array<float, 2> parent_slots{};
  const std::int32_t up = g - 1;
  // The parents' steps and entries are read in turn, the second's after
  // the whole of the first's line: both asked for now.
  for (std::size_t i = 0; i < step.parent_count; ++i) {
    slots.prefetch(step.parents[i]);
    if (m > -up) __builtin_prefetch(&p.packed_ascents[step.parents[i]]);
  }
  for (std::size_t i = 0; i < step.parent_count; ++i)
    parent_slots[i] = m <= -up ? quick_ascend_last(p, step.parents[i], up)
                               : quick_ascend(p, step.parents[i], up, m, false);
  const float own = (parent_slots[0] + parent_slots[step.parent_count - 1]) * 0.5f;
  p.record(person, own, g);
  // Nothing links between here and the link: its children go straight
  // to the links' list.
  Pile<ChildSlot>& placed = p.scratch.link_children;
  const std::size_t from = placed.size();
  placed.push(ChildSlot{own, step.own_kind});
  if (step.parent_count == 2)
    p.scratch.couples.push(QuickCouple{step.label_apart ? person : step.label,
                                       step.label_apart ? QuickCouple::kAscentLabel : QuickCouple::kPooled,
                                       step.union_kind, std::min(parent_slots[0], parent_slots[1]),
                                       std::max(parent_slots[0], parent_slots[1]), g - 1});
  if (siblings) {
    // The family's children in their placing order, worked out once per
    // family; those visited before this point are left out (a later
    // repeat of a child is visited by then).
    const AscentStep& whole = p.ascents[person];
    const bool right = whole.siblings_right;
    const float leaf = right ? kTreeLeafStep : -kTreeLeafStep;
    float running = right ? own + p.right_reach : own - p.left_reach;
    auto place = [&](const tree_steps::SortedSibling& sibling) __attribute__((always_inline)) {
      if (sibling.key == person || !slots.visit(sibling.key)) return;
      running += leaf;
      p.record(sibling.key, running, g);
      placed.push(ChildSlot{running, static_cast<std::uint8_t>(sibling.kind)});
    };
    const tree_steps::SortedSibling* begin = p.sibling_order + whole.siblings_begin;
    const tree_steps::SortedSibling* end = p.sibling_order + whole.siblings_end;
    if (right)
      for (const auto* s = begin; s != end; ++s) place(*s);
    else
      for (const auto* s = end; s != begin;) place(*--s);
  }
  p.link(own, g - 1, from, placed.size() - from);
  return own;
}

// Whether the focus has a family as child besides its birth family (any
// family, without one), for quick_further_parents to place.
[[gnu::always_inline]] inline bool quick_has_further_parents(QuickPass<1>& p, std::uint32_t focus,
                                                             const Family* birth) {
  return birth ? p.ascents[focus].further_families : !p.index.child_families(focus).empty();
}

// add_further_parent_families on the quick pass, for a focus that has
// such families.
void quick_further_parents(QuickPass<1>& p, std::uint32_t focus, float x2, const Family* birth) {
  const auto families = p.index.child_families(focus);
  const auto numbers = p.index.child_family_numbers(focus);
  auto& slots = p.slots;
  const std::string& focus_id = p.id_of(focus);
  std::optional<MarriageDateMemo> dates;
  std::vector<float> occupied;
  for (const std::uint32_t key : slots.touched())
    if (const SlotPosition* pos = slots.find(key); pos && pos->generation == -1) occupied.push_back(pos->slot);
  for (std::size_t at = 0; at < families.size(); ++at) {
    const Family* f = families[at];
    if (birth && f->id == birth->id) continue;
    const Family& family = *f;
    std::array<std::uint32_t, 2> partners{};
    std::size_t partner_count = 0;
    for (const std::uint32_t k : p.index.family_partners(numbers[at]))
      if (k != TreeGraphIndex::kNoPerson) partners[partner_count++] = k;
    std::vector<float> placed, fresh;
    for (std::size_t i = 0; i < partner_count; ++i)
      if (const SlotPosition* at = slots.find(partners[i])) placed.push_back(at->slot);
    for (std::size_t i = 0; i < partner_count; ++i) {
      const std::uint32_t partner = partners[i];
      if (slots.find(partner)) continue;
      if (!slots.visit(partner)) continue;
      const float c = further_partner_slot(occupied, placed, x2);
      occupied.push_back(c);
      placed.push_back(c);
      fresh.push_back(c);
      p.record(partner, c, -1);
    }
    if (placed.empty()) continue;
    const float lo = *std::min_element(placed.begin(), placed.end());
    const float hi = *std::max_element(placed.begin(), placed.end());
    if (placed.size() == 2) {
      if (!dates) dates.emplace().read_through(p.templates.graph_dates());
      p.scratch.further_labels.push_back(first_marriage_label(*dates, family));
      p.scratch.couples.push(QuickCouple{static_cast<std::uint32_t>(p.scratch.further_labels.size() - 1),
                                         QuickCouple::kFurther, tree_steps::union_kind_code(family.union_kind), lo,
                                         hi, -1});
    }
    const float parent = further_parent_position(lo, hi, fresh);
    const std::size_t from = p.scratch.link_children.size();
    p.scratch.link_children.push(
        ChildSlot{x2, static_cast<std::uint8_t>(child_kind_in(family, focus_id))});
    p.link(parent, -1, from, 1);
  }
}

// Whether any couple's line passes behind a card of its row: only then
// has assign_couple_lanes anything to give (it lanes those couples alone).
// The cards' slots by row (generations min_gen to max_gen) in `rows`, with
// `starts` as their offsets.
bool any_couple_crosses(std::span<const QuickCouple> couples, std::span<const SlotPosition> positions,
                        std::int32_t min_gen, std::int32_t max_gen, std::vector<std::uint32_t>& starts,
                        std::vector<float>& rows) {
  if (couples.empty()) return false;
  const auto count = static_cast<std::size_t>(max_gen - min_gen + 1);
  starts.assign(count + 1, 0);
  for (const SlotPosition& pos : positions) ++starts[static_cast<std::size_t>(pos.generation - min_gen) + 1];
  for (std::size_t g = 0; g < count; ++g) starts[g + 1] += starts[g];
  rows.resize(positions.size());
  for (const SlotPosition& pos : positions) rows[starts[static_cast<std::size_t>(pos.generation - min_gen)]++] = pos.slot;
  // Each start moved to its row's end: the row of g is [starts[g - 1], starts[g]).
  for (const QuickCouple& c : couples) {
    if (c.generation < min_gen || c.generation > max_gen) continue;
    const auto g = static_cast<std::size_t>(c.generation - min_gen);
    const float lo = std::min(c.slot_a, c.slot_b) + 0.01f;
    const float hi = std::max(c.slot_a, c.slot_b) - 0.01f;
    for (std::uint32_t i = g == 0 ? 0 : starts[g - 1]; i < starts[g]; ++i)
      if (rows[i] > lo && rows[i] < hi) return true;
  }
  return false;
}

// A vertical layout's rows of cards (generations min_gen to max_gen):
// row g (from min_gen) holds cards[begins[g], ends[g]), each card as its
// slot's bits in strong_order's total order << 32 | its place in
// `positions`. A card's x grows with its slot, so rows by slot are the card
// order but among cards of one x.
// Into rows one after another, then each row by slot.
void sort_rows_by_slot(std::span<const SlotPosition> positions, std::int32_t min_gen, std::int32_t max_gen,
                       std::vector<std::uint32_t>& begins, std::vector<std::uint32_t>& ends,
                       Pile<std::uint64_t>& cards) {
  const auto count = static_cast<std::size_t>(max_gen - min_gen + 1);
  begins.assign(count, 0);
  ends.assign(count, 0);
  for (const SlotPosition& pos : positions) ++ends[static_cast<std::size_t>(pos.generation - min_gen)];
  for (std::size_t g = 1; g < count; ++g) ends[g] += ends[g - 1];
  for (std::size_t g = 1; g < count; ++g) begins[g] = ends[g - 1];
  std::vector<std::uint32_t>& next = ends;  // each row's next place, its end once full
  for (std::size_t g = 0; g < count; ++g) next[g] = begins[g];
  std::uint64_t* out = cards.take(positions.size());
  for (std::uint32_t i = 0; i < positions.size(); ++i)
    out[next[static_cast<std::size_t>(positions[i].generation - min_gen)]++] =
        std::uint64_t{total_order_bits(positions[i].slot)} << 32 | i;
}

// Each row by slot: rows are a few cards each, mostly met in order, so an
// insertion sort of plain numbers.
void sort_each_row(std::uint64_t* cards, std::span<const std::uint32_t> begins, std::span<const std::uint32_t> ends) {
  for (std::size_t g = 0; g < begins.size(); ++g) {
    const std::uint32_t begin = begins[g], end = ends[g];
    for (std::uint32_t i = begin + 1; i < end; ++i) {
      const std::uint64_t moving = cards[i];
      std::uint32_t j = i;
      for (; j > begin && moving < cards[j - 1]; --j) cards[j] = cards[j - 1];
      cards[j] = moving;
    }
  }
}

// any_couple_crosses over rows sorted by slot, `slots` the rows' slots in
// their places: in a row sorted by slot, the first slot past a couple's
// left end tells (the total order puts NaNs at a row's ends, which no test
// passes).
bool any_couple_crosses_sorted_rows(std::span<const QuickCouple> couples, std::int32_t min_gen,
                                    std::int32_t max_gen, std::span<const std::uint32_t> begins,
                                    std::span<const std::uint32_t> ends, const float* slots) {
  // A row's couples come mostly from left to right, as the passes place
  // them: the scan of a row goes on from where its last one stopped when
  // the couple's left end is no further left than the last one's (every
  // slot before that place is no more than that end); else from the
  // row's start. The first rows remember their places.
  constexpr std::size_t kRemembered = 16;
  std::array<float, kRemembered> last_lo;
  std::array<const float*, kRemembered> last_at;
  for (std::size_t g = 0; g < std::min(begins.size(), kRemembered); ++g) {
    last_lo[g] = -std::numeric_limits<float>::infinity();
    last_at[g] = slots + begins[g];
  }
  for (const QuickCouple& c : couples) {
    if (c.generation < min_gen || c.generation > max_gen) continue;
    const auto g = static_cast<std::size_t>(c.generation - min_gen);
    const float lo = std::min(c.slot_a, c.slot_b) + 0.01f;
    const float* at = slots + begins[g];
    const float* end = slots + ends[g];
    if (g < kRemembered) {
      if (lo >= last_lo[g]) at = last_at[g];
      while (at != end && !(*at > lo)) ++at;
      last_lo[g] = lo;
      last_at[g] = at;
    } else {
      while (at != end && !(*at > lo)) ++at;
    }
    if (at != end && *at < std::max(c.slot_a, c.slot_b) - 0.01f) return true;
  }
  return false;
}

// Trees of up to this many generations from their highest row to their
// lowest (a site's mini-trees have five) put each card in its row as the
// passes are joined.
inline constexpr std::int64_t kBucketRows = 16;

// layout_tree's lean form over a drawn set's steps, without all spouses
// and without chosen families; `model` and `lean` come in empty or as an
// earlier layout left them, and are overwritten whole.
void quick_lean_layout(const FamilyTree& tree, std::uint32_t focus_key, std::int32_t ancestor_generations,
                       std::int32_t descendant_generations, bool horizontal, float card_width, float card_height,
                       const TreeGraphIndex& index, const TreeCardTemplates& templates, TreeModel& model,
                       LeanTreeCards& lean) {
  QuickScratch& s = quick_scratch();
  s.clear();
  const TreeCardTemplates::Steps& steps = *templates.steps();
  const auto size = static_cast<std::uint32_t>(index.size());
  // Both passes read the same steps; each places into slots of its own.
  const auto pass_over = [&]<std::uint32_t Pass>(TreePassSlots<Pass>& slots) {
    slots.start();
    return QuickPass<Pass>{s,
                     slots,
                     index,
                     templates,
                     steps.descents.data(),
                     steps.ascents.data(),
                     size,
                     steps.packed_descents.data(),
                     steps.packed_ascents.data(),
                     steps.descent_children.data(),
                     steps.sibling_order.data()};
  };
  s.slots.start(size);
  // What the ancestor pass reads of the focus first, asked for while the
  // descent runs.
  if (focus_key < steps.ascents.size()) {
    __builtin_prefetch(&steps.packed_ascents[focus_key]);
    __builtin_prefetch(&steps.ascents[focus_key].siblings_begin);
  }
  QuickPass<0> first = pass_over(s.first);
  quick_descend(first, focus_key, 0, descendant_generations);
  const float xf = s.first.find(focus_key)->slot;
  // How far the descent's cards of the focus's row reach either side of
  // it: the descent places no one in that row but the focus and its
  // partner (the partner's key found again as the descent found it).
  float left = 0, right = 0;
  {
    const std::optional<std::uint32_t> partner = quick_descent_step(first, focus_key).partner;
    if (partner && *partner != focus_key)
      if (const SlotPosition* pos = s.first.find(*partner); pos && pos->generation == 0) {
        if (pos->slot < xf) left = std::max(left, xf - pos->slot);
        else right = std::max(right, pos->slot - xf);
      }
  }
  const std::size_t first_couples = s.couples.size(), first_links = s.links.size();
  QuickPass<1> second = pass_over(s.second);
  second.left_reach = left;
  second.right_reach = right;
  quick_ascend(second, focus_key, 0, ancestor_generations, true);
  const float x2 = s.second.find(focus_key)->slot;
  if (const Family* birth = steps.ascents[focus_key].family;
      ancestor_generations > 0 && quick_has_further_parents(second, focus_key, birth))
    quick_further_parents(second, focus_key, x2, birth);

  // Join: the ancestor pass's positions win, moved so the focus matches
  // (it meets only persons of the graph).
  const float shift = xf - x2;
  // With the least slot (in strong_order's total order, as its bits), the
  // generations' range and the name lines on the way.
  const std::span<const std::uint32_t> first_touched = s.first.touched(), second_touched = s.second.touched();
  std::uint32_t* keys = s.keys.take(first_touched.size() + second_touched.size());
  SlotPosition* positions = s.positions.take(first_touched.size() + second_touched.size());
  std::size_t placed_count = 0;
  std::uint32_t min_bits = std::numeric_limits<std::uint32_t>::max();
  std::int32_t min_gen = std::numeric_limits<std::int32_t>::max();
  std::int32_t max_gen = std::numeric_limits<std::int32_t>::min();
  std::uint8_t long_names = 0;
  const std::uint8_t* long_flags = templates.long_name_flags().data();  // a drawn set is whole
  // A card's generation lies between the passes' depths: a vertical tree
  // of a few generations puts each card in its row's bucket on the way,
  // where the row stays sorted by slot. Each bucket has room for every
  // card either way from its middle: the passes meet a row's cards mostly
  // from left to right, a left side's siblings from right to left, so a
  // card mostly goes to one end or the other.
  const std::int32_t gen_low = -std::max(ancestor_generations, 0);
  const std::int64_t bucket_rows = std::int64_t{std::max(descendant_generations, 0)} - gen_low + 1;
  const bool bucketed = !horizontal && bucket_rows <= kBucketRows;
  const std::size_t most = first_touched.size() + second_touched.size();
  std::array<std::uint32_t, kBucketRows> bucket_begins, bucket_ends;
  std::uint64_t* buckets = nullptr;
  if (bucketed) {
    buckets = s.row_cards.take(static_cast<std::size_t>(bucket_rows) * 2 * most);
    for (std::int64_t row = 0; row < bucket_rows; ++row)
      bucket_begins[row] = bucket_ends[row] = static_cast<std::uint32_t>((2 * row + 1) * most);
  }
  bool strayed = false;
  bool outside = false;  // a card of a partner the graph lacks
  // Made once bucketed and once not: a card's place in the join then
  // needs no test of the kind of tree.
  auto place = [&]<bool Bucketed>(std::uint32_t key, SlotPosition pos) __attribute__((always_inline)) {
    const std::uint32_t bits = total_order_bits(pos.slot);
    if (key < size) [[likely]]
      long_names |= long_flags[key];
    else
      outside = true;
    if constexpr (Bucketed) {
      const auto row = static_cast<std::uint32_t>(pos.generation - gen_low);
      if (row < bucket_rows) [[likely]] {
        const std::uint64_t card = std::uint64_t{bits} << 32 | placed_count;
        std::uint32_t& begin = bucket_begins[row];
        std::uint32_t& end = bucket_ends[row];
        if (begin == end || card > buckets[end - 1]) {
          buckets[end++] = card;
        } else if (card < buckets[begin]) {
          buckets[--begin] = card;
        } else {
          std::uint32_t j = end++;
          for (; card < buckets[j - 1]; --j) buckets[j] = buckets[j - 1];
          buckets[j] = card;
        }
      } else {
        strayed = true;
      }
    } else {
      min_bits = std::min(min_bits, bits);
      min_gen = std::min(min_gen, pos.generation);
      max_gen = std::max(max_gen, pos.generation);
    }
    keys[placed_count] = key;
    positions[placed_count++] = pos;
  };
  if (bucketed)
    s.slots.join(first_touched, second_touched, focus_key, shift,
                 [&](std::uint32_t key, SlotPosition pos)
                     __attribute__((always_inline)) { place.template operator()<true>(key, pos); });
  else
    s.slots.join(first_touched, second_touched, focus_key, shift,
                 [&](std::uint32_t key, SlotPosition pos)
                     __attribute__((always_inline)) { place.template operator()<false>(key, pos); });
  s.keys.shrink_to(placed_count);
  s.positions.shrink_to(placed_count);
  // Vertical: the cards by row, each row then sorted by slot once, for
  // the crossing check and the card order (the focus first, then the rows:
  // each row by slot, so by x, cards of one x, a shared spot, which is
  // rare, put in id order).
  // A bucketed tree's rows are read where the buckets' bounds are.
  std::span<const std::uint32_t> row_begins, row_ends;
  if (bucketed && !strayed) [[likely]] {
    std::int32_t first_row = 0, last_row = static_cast<std::int32_t>(bucket_rows) - 1;
    while (bucket_begins[first_row] == bucket_ends[first_row]) ++first_row;  // the focus's row holds one
    while (bucket_begins[last_row] == bucket_ends[last_row]) --last_row;
    min_gen = gen_low + first_row;
    max_gen = gen_low + last_row;
    const auto rows = static_cast<std::size_t>(last_row - first_row + 1);
    row_begins = {bucket_begins.data() + first_row, rows};
    row_ends = {bucket_ends.data() + first_row, rows};
    for (std::size_t g = 0; g < row_begins.size(); ++g)
      if (row_begins[g] < row_ends[g])
        min_bits = std::min(min_bits, static_cast<std::uint32_t>(buckets[row_begins[g]] >> 32));
  } else {
    if (bucketed)
      for (std::size_t i = 0; i < placed_count; ++i) {
        min_bits = std::min(min_bits, total_order_bits(positions[i].slot));
        min_gen = std::min(min_gen, positions[i].generation);
        max_gen = std::max(max_gen, positions[i].generation);
      }
    if (!horizontal) {
      sort_rows_by_slot({positions, placed_count}, min_gen, max_gen, s.row_begins, s.row_ends, s.row_cards);
      sort_each_row(s.row_cards.data(), s.row_begins, s.row_ends);
      row_begins = s.row_begins;
      row_ends = s.row_ends;
    }
  }
  // The ancestor pass's links are moved as they are drawn, below.
  for (std::size_t i = first_couples; i < s.couples.size(); ++i) {
    s.couples[i].slot_a += shift;
    s.couples[i].slot_b += shift;
  }
  const float min_slot = from_total_order_bits(min_bits);
  model.name_lines = long_names ? 2 : 1;
  const float h = card_height + 16.0f * static_cast<float>(model.name_lines - 1);

  const float slot_width = !horizontal ? card_width + 40 : h + 40;
  auto id_of = [&](std::uint32_t k) -> const std::string& { return first.id_of(k); };
  const std::span<const SlotPosition> placed = s.positions;
  // Vertical: the rows' slots and x once, for the crossing check and the
  // cards.
  bool crosses = false;
  const auto row_count = static_cast<std::size_t>(max_gen - min_gen + 1);
  std::size_t focus_at = 0;
  float* xs = nullptr;
  // Into the model as it comes (empty, or an earlier tree's, whose
  // vectors keep their room): each element overwritten, the rest dropped.
  const std::size_t card_count = placed_count;
  lean.keys.resize(card_count);
  lean.corners.resize(card_count);
  std::uint32_t* out_keys = lean.keys.data();
  TreePoint* out_corners = lean.corners.data();
  // Vertical: the cards after the focus are written in the same walk, at
  // the rows' places without laned couples; the card loop below writes
  // them again where that does not hold (a laned couple's gap moves rows,
  // cards of one x go in id order, a person the graph lacks gets a whole
  // card).
  bool cards_written = false;
  if (!horizontal) {
    std::uint64_t* row_cards = s.row_cards.data();
    xs = s.row_xs.take(s.row_cards.size());
    float* row_slots = s.row_slot_values.take(s.row_cards.size());
    bool shared = false;
    std::size_t n = 1;
    for (std::size_t g = 0; g < row_count; ++g) {
      const std::uint32_t begin = row_begins[g], end = row_ends[g];
      // The row's place as the row offsets below give it without lanes.
      const float y = static_cast<float>(g) * (h + 76) + 24 + 0.0f;
      float last_x = std::numeric_limits<float>::quiet_NaN();  // equal to none
      for (std::uint32_t i = begin; i < end; ++i) {
        const auto at = static_cast<std::uint32_t>(row_cards[i]);
        const float slot = positions[at].slot;
        row_slots[i] = slot;
        const float x = (slot - min_slot) * slot_width + 24;
        xs[i] = x;
        shared |= x == last_x;
        last_x = x;
        const std::uint32_t key = keys[at];
        if (key == focus_key) {
          focus_at = i;
          continue;
        }
        out_corners[n] = TreePoint{x, y};
        out_keys[n++] = key;
      }
    }
    cards_written = !shared && !outside;
    crosses = any_couple_crosses_sorted_rows(s.couples, min_gen, max_gen, row_begins, row_ends, row_slots);
    if (shared) [[unlikely]] {
      for (std::size_t g = 0; g < row_count; ++g) {
        const std::uint32_t end = row_ends[g];
        for (std::uint32_t run = row_begins[g]; run < end;) {
          std::uint32_t run_end = run + 1;
          while (run_end < end && xs[run_end] == xs[run]) ++run_end;
          for (std::uint32_t k = run + 1; k < run_end; ++k) {
            const std::uint64_t moving = row_cards[k];
            std::uint32_t j = k;
            for (; j > run && id_of(keys[static_cast<std::uint32_t>(moving)]) <
                                  id_of(keys[static_cast<std::uint32_t>(row_cards[j - 1])]);
                 --j)
              row_cards[j] = row_cards[j - 1];
            row_cards[j] = moving;
          }
          run = run_end;
        }
        // The focus may have moved within its run.
        for (std::uint32_t i = row_begins[g]; i < end; ++i)
          if (keys[static_cast<std::uint32_t>(row_cards[i])] == focus_key) focus_at = i;
      }
    }
  } else {
    crosses = any_couple_crosses(s.couples, placed, min_gen, max_gen, s.row_starts, s.row_slots);
  }
  std::unordered_map<std::size_t, CoupleLane> lanes;
  if (crosses) {
    std::vector<CoupleRecord> records(s.couples.size());
    for (std::size_t i = 0; i < s.couples.size(); ++i) {
      records[i].slot_a = s.couples[i].slot_a;
      records[i].slot_b = s.couples[i].slot_b;
      records[i].generation = s.couples[i].generation;
    }
    lanes = assign_couple_lanes(records, placed);
  }
  const auto extra = lane_gaps(lanes, [&](std::size_t i) { return s.couples[i].generation; });
  // Each generation's row offset and half gap worked out once: links and
  // couples may lie a generation beyond the cards (a loop's child is never
  // placed), so the rows cover theirs too.
  // Rows sorted on the way lie within the passes' depths, and so do the
  // links' and couples' generations (the descent's at most one past its
  // last parents, the ascent's no higher than its last parents): the rows
  // of those depths cover them, each row's values the same whatever the
  // range.
  std::int32_t low = min_gen, high = max_gen + 1;
  if (bucketed && !strayed) {
    low = gen_low;
    high = std::max(descendant_generations, 0) + 1;
  } else {
    for (const QuickLink& link : s.links) {
      low = std::min(low, link.parent_generation);
      high = std::max(high, link.parent_generation + 1);
    }
    for (const QuickCouple& c : s.couples) {
      low = std::min(low, c.generation);
      high = std::max(high, c.generation);
    }
  }
  s.row_offsets.resize(static_cast<std::size_t>(high - low + 1));
  s.half_gaps.resize(s.row_offsets.size());
  const float row_step = !horizontal ? h + 76 : card_width + 76;
  float* offsets = s.row_offsets.data();
  float* halves = s.half_gaps.data();
  if (extra.empty()) [[likely]] {
    // Without laned couples no gap grows (a sum of none is +0).
    for (std::int32_t g = low; g <= high; ++g) {
      offsets[g - low] = static_cast<float>(g - min_gen) * row_step + 24 + 0.0f;
      halves[g - low] = 38.0f;
    }
  } else {
    for (std::int32_t g = low; g <= high; ++g) {
      offsets[g - low] = static_cast<float>(g - min_gen) * row_step + 24 + gap_before(extra, g);
      halves[g - low] = half_gap(extra, g);
    }
  }
  const float* row_offset = s.row_offsets.data() - low;
  const float* half_gap_at = s.half_gaps.data() - low;
  auto corner = [&](float slot, std::int32_t g) __attribute__((always_inline)) {
    if (!horizontal) return TreePoint{(slot - min_slot) * slot_width + 24, row_offset[g]};
    return TreePoint{row_offset[g], (slot - min_slot) * slot_width + 24};
  };

  std::optional<LifeLabelMemo> lives;  // for persons the graph lacks, which are rare
  std::size_t whole = 0;
  // The extent as set_tree_extent finds it, on the way: the corners in
  // card order, then the connectors' points in theirs.
  float max_x = 0, max_y = 0;
  // The card at place n of the card order.
  auto put = [&](std::size_t n, std::uint32_t key, TreePoint at) __attribute__((always_inline)) {
    out_corners[n] = at;
    max_x = std::max(max_x, at.x + card_width);
    max_y = std::max(max_y, at.y + h);
    if (key < size && key != focus_key) [[likely]] {
      out_keys[n] = key;
      return;
    }
    out_keys[n] = kNoTreeCardKey;
    if (whole == model.cards.size()) model.cards.emplace_back();
    TreeCard& card = model.cards[whole++];
    if (key < size) {
      assign_card(card, templates.at(key));
      card.is_focus = true;
    } else {
      if (!lives) lives.emplace();
      card = card_of(tree, first.id_of(key), nullptr, 0, 0, false, nullptr, &*lives, nullptr);
    }
    card.x = at.x;
    card.y = at.y;
  };
  if (!horizontal) {
    // The rows as sorted above. A row's x grow along it, and the rows' y
    // with the generation: the extent is the last card's of each row.
    const std::uint64_t* row_cards = s.row_cards.data();
    const auto focus_place = static_cast<std::uint32_t>(row_cards[focus_at]);
    put(0, focus_key, TreePoint{xs[focus_at], row_offset[positions[focus_place].generation]});
    if (!extra.empty()) cards_written = false;
    std::size_t n = 1;
    for (std::size_t g = 0; g < row_count; ++g) {
      const float y = row_offset[min_gen + static_cast<std::int32_t>(g)];
      const std::uint32_t end = row_ends[g];
      if (row_begins[g] < end) max_x = std::max(max_x, xs[end - 1] + card_width);
      if (cards_written) continue;
      for (std::uint32_t i = row_begins[g]; i < end; ++i) {
        if (i == focus_at) continue;
        const std::uint32_t key = keys[static_cast<std::uint32_t>(row_cards[i])];
        out_corners[n] = TreePoint{xs[i], y};
        if (key < size) [[likely]]
          out_keys[n++] = key;
        else
          put(n++, key, TreePoint{xs[i], y});
      }
    }
    max_y = std::max(max_y, row_offset[max_gen] + h);
  } else {
    s.corners.resize(card_count);
    for (std::size_t i = 0; i < card_count; ++i) s.corners[i] = corner(positions[i].slot, positions[i].generation);
    lean_card_order_into(std::span<const std::uint32_t>(s.keys), s.corners, focus_key, id_of, s.sorted, s.order);
    for (std::size_t n = 0; n < card_count; ++n) put(n, keys[s.order[n]], s.corners[s.order[n]]);
  }
  model.cards.resize(whole);
  model.relation_lines.clear();
  model.too_large = false;

  resize_keeping(model.links, s.links.size(), s.spare_links);
  // The links from `first_links` on are the ancestor pass's, each slot of
  // theirs moved by the shift first (slot + shift, then corner()'s sums,
  // as a moved slot would give them).
  auto draw_links = [&]<bool Shifted>(std::size_t begin, std::size_t end) __attribute__((always_inline)) {
    auto moved = [&](float slot) __attribute__((always_inline)) { return Shifted ? slot + shift : slot; };
    for (std::size_t l = begin; l < end; ++l) {
      const QuickLink& link = s.links[l];
      TreeLink& out = model.links[l];
      if (out.children.size() != link.count) out.children.resize(link.count);
      TreeLinkChild* child = out.children.data();
      const TreePoint pt = corner(moved(link.parent_slot), link.parent_generation);
      place_link_parent(out, pt, card_width, h, half_gap_at[link.parent_generation], horizontal);
      // Each child's point: the middle of its card's near edge, corner()'s
      // sums as they are, the row's offset read once (one row for all).
      const ChildSlot* from = s.link_children.data() + link.begin;
      const float row_at = row_offset[link.parent_generation + 1];
      if (!horizontal) {
        const float half = card_width / 2;
        for (std::uint32_t i = 0; i < link.count; ++i)
          child[i] = TreeLinkChild{((moved(from[i].slot) - min_slot) * slot_width + 24) + half, row_at, from[i].kind};
      } else {
        const float half = h / 2;
        for (std::uint32_t i = 0; i < link.count; ++i)
          child[i] = TreeLinkChild{row_at, ((moved(from[i].slot) - min_slot) * slot_width + 24) + half, from[i].kind};
      }
    }
  };
  draw_links.template operator()<false>(0, first_links);
  draw_links.template operator()<true>(first_links, s.links.size());

  const float S = horizontal ? h : card_width;
  const float G = horizontal ? card_width : h;
  const char* couple_texts = steps.couple_texts.data();
  resize_keeping(model.connectors, s.couples.size(), s.spare_connectors);
  // The connectors, the loop made once for each orientation: the corners
  // and the straight line's points then need no choice per couple.
  auto connect = [&]<bool Horizontal>() __attribute__((always_inline)) {
    for (std::size_t i = 0; i < s.couples.size(); ++i) {
      QuickCouple& c = s.couples[i];
      // corner() of both partners: one row offset, each slot's sum as it is.
      const float row = row_offset[c.generation];
      const float A = (c.slot_a - min_slot) * slot_width + 24;
      const float B = (c.slot_b - min_slot) * slot_width + 24;
      const float E = row;
      CoupleConnector& out = model.connectors[i];
      if (c.source == QuickCouple::kDescentFields) {
        const UnionFields& fields = steps.descents[c.text].fields;
        out.union_number = fields.union_number;
        if (fields.other_labels.empty()) out.other_labels.clear();
        else out.other_labels = fields.other_labels;
        out.label = fields.label;
      } else {
        out.union_number.reset();
        out.other_labels.clear();
        if (c.source == QuickCouple::kAscentLabel) {
          out.label = steps.ascents[c.text].label;
        } else if (c.source == QuickCouple::kFurther) {
          out.label = std::move(s.further_labels[c.text]);
        } else if (c.text == tree_steps::kNoCoupleText) {
          out.label.reset();
        } else {
          const char* text = couple_texts + c.text;
          std::uint32_t length = 0;
          std::memcpy(&length, text, sizeof length);
          if (out.label) out.label->assign(text + sizeof length, length);
          else out.label.emplace(text + sizeof length, length);
        }
      }
      out.has_label = out.union_number.has_value() || out.label.has_value();
      out.union_kind = tree_steps::union_kind_of_code(c.union_kind);
      const auto lane = lanes.empty() ? lanes.end() : lanes.find(i);
      if (lane == lanes.end()) [[likely]] {
        place_straight_connector(out, A, B, E, S, G, Horizontal);
        // The extent over its two points, start then end, as the loop below.
        max_x = std::max(std::max(max_x, out.start.x), out.end.x);
        max_y = std::max(std::max(max_y, out.start.y), out.end.y);
        continue;
      }
      place_connector(out, A, B, E, S, G, Horizontal, &lane->second, extra, c.generation);
      for (const TreePoint& point : out.points) {
        max_x = std::max(max_x, point.x);
        max_y = std::max(max_y, point.y);
      }
    }
  };
  if (!horizontal) connect.template operator()<false>();
  else connect.template operator()<true>();

  model.card_width = card_width;
  model.card_height = h;
  model.width = max_x + 24;
  model.height = max_y + 24;
  model.horizontal = horizontal;
}

}  // namespace

TreeModel layout_tree(const FamilyTree& tree, const std::string& focus, std::int32_t ancestor_generations,
                      std::int32_t descendant_generations, bool horizontal, float card_width, float card_height,
                      bool all_spouses, const ChosenFamilies& chosen_families, DescendantCounter* counter,
                      const TreeGraphIndex* index, const TreeCardTemplates* templates, LeanTreeCards* lean) {
  TreeModel model;
  if (lean) {
    lean->keys.clear();
    lean->corners.clear();
  }
  // The kept index numbers every person of the graph: asking it spares a
  // look-up in the graph's large table on every page of a site.
  if (index ? !index->index_of(focus) : !tree.persons.contains(focus)) return model;
  std::optional<TreeGraphIndex> own_index;
  if (!index) {
    index = &own_index.emplace(TreeGraphIndex::build(tree));
    templates = nullptr;  // made over another index
  }
  const bool lean_keys = lean && templates && !counter;
  const std::uint32_t focus_key = *index->index_of(focus);
  if (lean_keys && !all_spouses && chosen_families.empty() && templates->steps() &&
      quick_lean_layouts.load(std::memory_order_relaxed)) {
    quick_lean_layout(tree, focus_key, ancestor_generations, descendant_generations, horizontal, card_width,
                      card_height, *index, *templates, model, *lean);
    return model;
  }
  auto pass_of = [&](bool spouses, const ChosenFamilies& chosen) {
    KeyedPass pass;
    static_cast<PlacementState&>(pass) = PlacementState::create(tree, spouses, chosen);
    pass.index = index;
    pass.templates = templates;
    if (templates) pass.kept_dates = templates->marriage_dates();
    if (templates && !pass.kept_dates) pass.marriage_dates.read_through(templates->graph_dates());
    if (const TreeCardTemplates::Steps* steps = templates ? templates->steps() : nullptr) {
      pass.ascents = steps->ascents.data();
      // Worked out without all spouses and without chosen families.
      if (!spouses && chosen.empty()) pass.descents = steps->descents.data();
    }
    return pass;
  };

  KeyedPass first = pass_of(all_spouses, chosen_families);
  descend(first, focus_key, 0, descendant_generations);
  const float xf = first.slots.find(focus_key)->slot;
  float left = 0, right = 0;
  first.slots.for_each_placed([&](std::uint32_t key, const SlotPosition& pos) {
    if (pos.generation != 0 || key == focus_key) return;
    if (pos.slot < xf) left = std::max(left, xf - pos.slot);
    else right = std::max(right, pos.slot - xf);
  });
  const ChosenFamilies none;
  KeyedPass second = pass_of(false, none);
  second.left_reach = left;
  second.right_reach = right;
  ascend(second, focus_key, 0, ancestor_generations, true);
  const float x2 = second.slots.find(focus_key)->slot;
  if (ancestor_generations > 0) add_further_parent_families(second, focus_key, x2);

  // Join: the ancestor pass's positions win, moved so the focus matches.
  const float shift = xf - x2;
  PassSlots positions = std::move(first.slots);
  second.slots.for_each_placed([&](std::uint32_t key, const SlotPosition& pos) {
    if (key == focus_key) return;
    // The ancestor pass meets only persons of the graph; any other key is
    // carried over by its id.
    const std::uint32_t joined = key < index->size() ? key : key_of(first, id_of(second, key));
    positions.record(joined, SlotPosition{pos.slot + shift, pos.generation});
  });
  std::vector<ChildLink> links = std::move(first.links);
  for (ChildLink& link : second.links) {
    for (ChildSlot& c : link.children) c.slot += shift;
    link.parent_slot += shift;
    links.push_back(std::move(link));
  }
  std::vector<CoupleRecord> couples = std::move(first.couples);
  for (CoupleRecord& c : second.couples) {
    c.slot_a += shift;
    c.slot_b += shift;
    couples.push_back(std::move(c));
  }

  float min_slot = 0;
  std::int32_t min_gen = 0;
  bool any = false;
  std::vector<std::uint32_t> keys(positions.placed_count());
  std::vector<SlotPosition> placed(positions.placed_count());
  std::size_t placed_at = 0;
  positions.for_each_placed([&](std::uint32_t key, const SlotPosition& pos) {
    if (!any || total_less(pos.slot, min_slot)) min_slot = pos.slot;
    if (!any || pos.generation < min_gen) min_gen = pos.generation;
    any = true;
    keys[placed_at] = key;
    placed[placed_at++] = pos;
  });

  // Visited in id order, so that cards on the very same spot keep one order
  // (the lean cards take the id as their last sort key instead, below).
  if (!lean_keys) sort_keys_by_id(keys, first);

  // The cards first (their corners follow below): the names decide the
  // name lines, and so the card height of the pixel mapping.
  // With `lean_keys` the cards are made only once their order is known,
  // below: each but the focus is blank but for its place, and the name
  // lines come from the templates alone.
  model.name_lines = 1;
  LifeLabelMemo lives;
  if (lean_keys) {
    for (const std::uint32_t key : keys)
      if (person_of(first, key) && templates->long_name(key)) {
        model.name_lines = 2;
        break;
      }
  }
  if (!lean_keys) model.cards.reserve(keys.size());
  for (const std::uint32_t key : keys) {
    if (lean_keys) break;
    const std::string& id = id_of(first, key);
    const Person* person = person_of(first, key);
    if (templates && person) {
      model.cards.push_back(templates->at(key));
      TreeCard& card = model.cards.back();
      card.is_focus = key == focus_key;
      if (all_spouses) card.spouse_groups = 0;
      if (model.name_lines == 1 && templates->long_name(key)) model.name_lines = 2;
      continue;
    }
    std::optional<CardFamilies> families;
    if (person) families = CardFamilies{index->spouse_families(key), index->child_families(key)};
    model.cards.push_back(card_of(tree, id, person, 0, 0, key == focus_key, nullptr, &lives, families ? &*families : nullptr));
    if (!all_spouses && person) model.cards.back().spouse_groups = partner_group_count(families->spouse, id);
    if (model.name_lines == 1 && person && text::char_count(model.cards.back().name) > 18) model.name_lines = 2;
  }
  const float h = card_height + 16.0f * static_cast<float>(model.name_lines - 1);
  if (counter) {
    std::vector<std::string_view> card_ids;
    card_ids.reserve(model.cards.size());
    for (const TreeCard& card : model.cards) card_ids.push_back(card.id);
    const std::vector<std::uint64_t> counts = counter->count_many(card_ids);
    for (std::size_t i = 0; i < counts.size(); ++i) model.cards[i].descendants = counts[i];
  }

  const auto lanes = assign_couple_lanes(couples, placed);
  const auto extra = lane_gaps(lanes, [&](std::size_t i) { return couples[i].generation; });
  auto corner = [&](float s, std::int32_t g) {
    const auto rows = static_cast<float>(g - min_gen);
    if (!horizontal) return TreePoint{(s - min_slot) * (card_width + 40) + 24, rows * (h + 76) + 24 + gap_before(extra, g)};
    return TreePoint{rows * (card_width + 76) + 24 + gap_before(extra, g), (s - min_slot) * (h + 40) + 24};
  };

  if (lean_keys) {
    // The order of the cards from their corners, then each card made once
    // in its place.
    std::vector<TreePoint> corners(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const SlotPosition& pos = *positions.find(keys[i]);
      corners[i] = corner(pos.slot, pos.generation);
    }
    const std::vector<std::uint32_t> order = lean_card_order(keys, corners, focus_key, first);
    lean->keys.resize(order.size());
    lean->corners.resize(order.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
      const std::uint32_t key = keys[order[n]];
      const TreePoint at = corners[order[n]];
      const Person* person = person_of(first, key);
      lean->corners[n] = at;
      if (person && key != focus_key) {
        lean->keys[n] = key;
        continue;
      }
      lean->keys[n] = kNoTreeCardKey;
      if (person) {
        model.cards.push_back(templates->at(key));
        model.cards.back().is_focus = true;
        if (all_spouses) model.cards.back().spouse_groups = 0;
      } else {
        model.cards.push_back(card_of(tree, id_of(first, key), nullptr, 0, 0, false, nullptr, &lives, nullptr));
      }
      model.cards.back().x = at.x;
      model.cards.back().y = at.y;
    }
  }
  for (std::size_t i = 0; i < model.cards.size() && !lean_keys; ++i) {
    TreeCard& card = model.cards[i];
    const SlotPosition& pos = *positions.find(keys[i]);
    const TreePoint at = corner(pos.slot, pos.generation);
    card.x = at.x;
    card.y = at.y;
  }
  if (!lean_keys) {
    // Card records are large: their order is sorted, then they move once.
    std::vector<std::uint32_t> order(model.cards.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::vector<TreeCard>& cards = model.cards;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
      const TreeCard& a = cards[i];
      const TreeCard& b = cards[j];
      if (a.is_focus != b.is_focus) return a.is_focus;
      if (auto c = std::strong_order(a.y, b.y); c != 0) return c < 0;
      return std::strong_order(a.x, b.x) < 0;
    });
    std::vector<TreeCard> sorted;
    sorted.reserve(cards.size());
    for (std::uint32_t i : order) sorted.push_back(std::move(model.cards[i]));
    model.cards = std::move(sorted);
  }

  model.links.reserve(links.size());
  for (const ChildLink& link : links) {
    TreeLink out;
    out.children.reserve(link.children.size());
    const TreePoint p = corner(link.parent_slot, link.parent_generation);
    place_link_parent(out, p, card_width, h, half_gap(extra, link.parent_generation), horizontal);
    for (const ChildSlot& c : link.children) {
      const TreePoint q = corner(c.slot, link.child_generation);
      if (!horizontal) out.children.push_back(TreeLinkChild{q.x + card_width / 2, q.y, c.kind});
      else out.children.push_back(TreeLinkChild{q.x, q.y + h / 2, c.kind});
    }
    model.links.push_back(std::move(out));
  }

  const float S = horizontal ? h : card_width;
  const float G = horizontal ? card_width : h;
  model.connectors.reserve(couples.size());
  for (std::size_t i = 0; i < couples.size(); ++i) {
    CoupleRecord& c = couples[i];  // its texts move to the connector
    const TreePoint ca = corner(c.slot_a, c.generation), cb = corner(c.slot_b, c.generation);
    const float A = horizontal ? ca.y : ca.x;
    const float B = horizontal ? cb.y : cb.x;
    const float E = horizontal ? ca.x : ca.y;
    CoupleConnector out;
    out.union_number = c.union_number;
    out.has_label = c.union_number.has_value() || c.label.has_value();
    out.other_labels = std::move(c.other_labels);
    out.label = std::move(c.label);
    out.union_kind = c.union_kind;
    const auto lane = lanes.find(i);
    place_connector(out, A, B, E, S, G, horizontal, lane == lanes.end() ? nullptr : &lane->second, extra, c.generation);
    model.connectors.push_back(std::move(out));
  }

  model.card_width = card_width;
  model.card_height = h;
  if (lean_keys) set_tree_extent(model, lean->corners);
  else set_tree_extent(model);
  model.horizontal = horizontal;
  return model;
}

void layout_lean_tree(LeanTreeLayout& out, const FamilyTree& tree, const std::string& focus,
                      std::int32_t ancestor_generations, std::int32_t descendant_generations, bool horizontal,
                      float card_width, float card_height, const TreeGraphIndex& index,
                      const TreeCardTemplates& templates) {
  static const ChosenFamilies kNone;
  const std::optional<std::uint32_t> focus_key = index.index_of(focus);
  if (focus_key && templates.steps() && quick_lean_layouts.load(std::memory_order_relaxed)) {
    quick_lean_layout(tree, *focus_key, ancestor_generations, descendant_generations, horizontal, card_width,
                      card_height, index, templates, out.model, out.cards);
    return;
  }
  out.model = layout_tree(tree, focus, ancestor_generations, descendant_generations, horizontal, card_width,
                          card_height, false, kNone, nullptr, &index, &templates, &out.cards);
}

void set_quick_lean_layouts(bool on) { quick_lean_layouts.store(on, std::memory_order_relaxed); }

}  // namespace corvane::ui
