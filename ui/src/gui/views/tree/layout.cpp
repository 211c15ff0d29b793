#include "gui/views/tree/layout.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <compare>
#include <deque>
#include <map>
#include <span>
#include <unordered_set>
#include <utility>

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

namespace {

constexpr float kLifeLabelMaxWidth = 134.0f;

// compare_by_birth_year's order with each year read once rather than at
// every comparison; `id_of` gives an item's person id. Ids must be unique.
// `person_of` gives the graph's person of an id, or none.
template <class T, class IdOf, class PersonOf>
void sort_by_birth_year_once(std::vector<T>& items, IdOf id_of, PersonOf person_of) {
  if (items.size() < 2) return;
  std::vector<std::pair<std::int32_t, std::size_t>> keyed;
  keyed.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Person* person = person_of(id_of(items[i]));
    const std::int32_t year = person ? person->birth_year().value_or(std::numeric_limits<std::int32_t>::max())
                                     : std::numeric_limits<std::int32_t>::max();
    keyed.emplace_back(year, i);
  }
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return id_of(items[a.second]) < id_of(items[b.second]);
  });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const auto& [year, i] : keyed) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

// The graph's person of an id through the pass's own table; none when the
// graph lacks it.
const Person* person_in(PlacementState& state, const TreeGraphIndex* index, const std::string& id) {
  if (index) {
    auto k = index->index_of(id);
    return k ? &index->person_at(*k) : nullptr;
  }
  if (auto it = state.people.find(id); it != state.people.end()) return it->second;
  auto found = state.tree->persons.find(id);
  if (found == state.tree->persons.end()) return nullptr;
  state.people.emplace(found->first, &found->second);
  return &found->second;
}

// Whether `order_partners_male_first` of (person, partner) puts the
// partner first, through the pass's table of persons.
bool partner_comes_first_in(PlacementState& state, const TreeGraphIndex* index, const std::string& person,
                            const std::string& partner) {
  if (person == partner) return false;
  const Person* a = person_in(state, index, person);
  const Person* b = person_in(state, index, partner);
  return male_first_swaps(a ? a->sex : Sex::Unknown, b ? b->sex : Sex::Unknown);
}

void record(PlacementState& state, const std::string& id, float slot, std::int32_t generation) {
  state.positions.insert_or_assign(id, SlotPosition{slot, generation});
}

float take_leaf_slot(PlacementState& state) {
  const float s = state.cursor;
  state.cursor += kTreeLeafStep;
  return s;
}

CoupleRecord couple_of(const UnionFields& fields, float a, float b, std::int32_t generation) {
  return CoupleRecord{fields.union_number, fields.other_labels, fields.label, fields.union_kind, a, b, generation};
}

// The entries not yet visited, in ascending birth year (unknown last), ties by id.
std::vector<ChildEntry> children_to_place(PlacementState& state, const TreeGraphIndex* index,
                                          const std::vector<ChildEntry>& list) {
  std::vector<ChildEntry> out;
  out.reserve(list.size());
  for (const ChildEntry& c : list)
    if (!state.visited.contains(c.id)) out.push_back(c);
  sort_by_birth_year_once(out, [](const ChildEntry& c) -> const std::string& { return c.id; },
                          [&](const std::string& id) -> const Person* { return person_in(state, index, id); });
  return out;
}

// union_children through the pass's table of persons (defined with union_children).
std::vector<ChildEntry> union_children_in(PlacementState& state, const TreeGraphIndex* index,
                                          const std::vector<const Family*>& families);
// place_descendants and place_ancestors reading persons and families
// through the graph's kept index when there is one (null: the graph's tables).
float descend(PlacementState& state, const TreeGraphIndex* index, const std::string& person, std::int32_t g,
              std::int32_t m);
float ascend(PlacementState& state, const TreeGraphIndex* index, const std::string& person, std::int32_t g,
             std::int32_t m, bool siblings);
// union_labels_of through the pass's memo of dates (defined with union_labels_of).
UnionFields union_labels_in(PlacementState& state, const std::vector<const Family*>& families);

std::vector<ChildSlot> place_children(PlacementState& state, const TreeGraphIndex* index,
                                      const std::vector<ChildEntry>& children,
                                      std::int32_t generation, std::int32_t max_generation) {
  std::vector<ChildSlot> entries;
  entries.reserve(children.size());
  for (const ChildEntry& child : children) {
    float slot = descend(state, index, child.id, generation + 1, max_generation);
    entries.push_back(ChildSlot{slot, static_cast<std::uint8_t>(child.kind)});
  }
  return entries;
}

bool card_between(const PlacementState& state, std::int32_t generation, float a, float b) {
  const float lo = std::min(a, b) + 0.01f;
  const float hi = std::max(a, b) - 0.01f;
  for (const auto& [id, pos] : state.positions)
    if (pos.generation == generation && pos.slot > lo && pos.slot < hi) return true;
  return false;
}

float all_spouses_arrangement(PlacementState& state, const TreeGraphIndex* index, const std::string& person,
                              std::int32_t g, std::int32_t m,
                              const std::vector<PartnerGroup>& groups) {
  std::vector<PreparedGroup> prepared;
  prepared.reserve(groups.size());
  for (std::size_t k = 0; k < groups.size(); ++k) {
    PreparedGroup group;
    group.children = children_to_place(state, index, union_children_in(state, index, groups[k].families));
    group.fields = union_labels_in(state, groups[k].families);
    group.fields.union_number = static_cast<std::uint32_t>(k + 1);
    group.partner = groups[k].partner;
    prepared.push_back(std::move(group));
  }
  const bool with_children =
      g < m && std::any_of(prepared.begin(), prepared.end(), [](const PreparedGroup& p) { return !p.children.empty(); });
  const PreparedGroup& first = prepared.front();
  if (with_children) {
    std::vector<ChildSlot> entries = place_children(state, index, first.children, g, m);
    PlaceOutcome o1 = PlaceOutcome::NoPartner;
    float q1 = 0;
    if (first.partner) std::tie(o1, q1) = place_in_next_slot(state, *first.partner, g);
    const float s = take_leaf_slot(state);
    record(state, person, s, g);
    if (first.partner) state.couples.push_back(couple_of(first.fields, s, q1, g));
    if (!first.children.empty()) {
      const float parent = o1 == PlaceOutcome::NewlyPlaced ? (q1 + s) * 0.5f : s;
      state.links.push_back(ChildLink{std::move(entries), parent, g, g + 1});
    }
    for (std::size_t k = 1; k < prepared.size(); ++k) {
      auto [ok, qk] = place_partner_of_union(state, g, s, prepared[k]);
      if (prepared[k].children.empty()) continue;
      std::vector<ChildSlot> more = place_children(state, index, prepared[k].children, g, m);
      float parent = s;
      if (ok == PlaceOutcome::NewlyPlaced) parent = card_between(state, g, s, qk) ? qk : (s + qk) * 0.5f;
      state.links.push_back(ChildLink{std::move(more), parent, g, g + 1});
    }
    return s;
  }
  float q1 = 0;
  if (first.partner) q1 = place_in_next_slot(state, *first.partner, g).second;
  const float s = take_leaf_slot(state);
  record(state, person, s, g);
  if (first.partner) state.couples.push_back(couple_of(first.fields, s, q1, g));
  for (std::size_t k = 1; k < prepared.size(); ++k) place_partner_of_union(state, g, s, prepared[k]);
  return s;
}

}  // namespace

// --- Descendant counts -------------------------------------------------------------

std::uint64_t count_descendants(const FamilyTree& tree, std::string_view id) {
  std::size_t reached = reachable_relatives(tree, id, false, false).size();
  return reached == 0 ? 0 : reached - 1;
}

TreeGraphIndex TreeGraphIndex::build(const FamilyTree& tree) {
  TreeGraphIndex index;
  const std::size_t n = tree.persons.size();
  std::vector<const Person*> persons;
  persons.reserve(n);
  index.ids_.reserve(n);
  index.research_.reserve(n);
  for (const auto& [id, person] : tree.persons) {
    index.ids_.push_back(id);
    persons.push_back(&person);
    index.research_.push_back(person.research);
    if (!person.relations.empty()) index.relation_holders_.push_back(id);
  }
  index.slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * n, 16)), 0);
  const std::size_t mask = index.slots_.size() - 1;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::size_t s = std::hash<std::string_view>{}(index.ids_[i]) & mask;
    while (index.slots_[s] != 0) s = (s + 1) & mask;  // the graph's ids are unique
    index.slots_[s] = i + 1;
  }
  // Each family's children resolved once, though both partners list them.
  std::unordered_map<const Family*, std::pair<std::uint32_t, std::uint32_t>> resolved;  // range in family_children
  std::vector<std::uint32_t> family_children;
  resolved.reserve(tree.families.size());
  family_children.reserve(n);
  for (const auto& [fid, family] : tree.families) {
    const auto from = static_cast<std::uint32_t>(family_children.size());
    for (const std::string& child : family.children)
      if (auto c = index.index_of(child)) family_children.push_back(*c);
    resolved.emplace(&family, std::pair{from, static_cast<std::uint32_t>(family_children.size())});
  }
  index.child_start_.reserve(n + 1);
  index.children_.reserve(n);
  index.persons_ = std::move(persons);
  index.families_.reserve(2 * n);
  index.spouse_start_.reserve(n + 1);
  index.child_start_of_families_.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const Person& person = *index.persons_[i];
    index.child_start_.push_back(static_cast<std::uint32_t>(index.children_.size()));
    index.spouse_start_.push_back(static_cast<std::uint32_t>(index.families_.size()));
    for (const std::string& family_id : person.families_as_spouse) {
      auto family = tree.families.find(family_id);
      if (family == tree.families.end()) continue;
      index.families_.push_back(&family->second);
      const auto [from, to] = resolved.at(&family->second);
      index.children_.insert(index.children_.end(), family_children.begin() + from, family_children.begin() + to);
    }
    index.child_start_of_families_.push_back(static_cast<std::uint32_t>(index.families_.size()));
    for (const std::string& family_id : person.families_as_child)
      if (auto family = tree.families.find(family_id); family != tree.families.end())
        index.families_.push_back(&family->second);
  }
  index.spouse_start_.push_back(static_cast<std::uint32_t>(index.families_.size()));
  index.child_start_.push_back(static_cast<std::uint32_t>(index.children_.size()));
  return index;
}

std::optional<std::uint32_t> TreeGraphIndex::index_of(std::string_view id) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = std::hash<std::string_view>{}(id) & mask;; s = (s + 1) & mask) {
    const std::uint32_t k = slots_[s];
    if (k == 0) return std::nullopt;
    if (ids_[k - 1] == id) return k - 1;
  }
}

DescendantCounter::DescendantCounter(const TreeGraphIndex& index)
    : index_(&index), seen_(index.size(), 0) {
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

void set_tree_extent(TreeModel& model) {
  float max_x = 0, max_y = 0;
  for (const TreeCard& card : model.cards) {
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

std::string tree_display_name(const FamilyTree& tree, const std::string& id) {
  auto it = tree.persons.find(id);
  if (it == tree.persons.end()) return id;
  std::string name = format_person_name_global(it->second);
  return name.empty() ? id : name;
}

// --- Descendant pass ------------------------------------------------------------------

namespace {

// union_children with `in_graph` telling whether the graph holds an id.
template <class InGraph>
std::vector<ChildEntry> union_children_with(const std::vector<const Family*>& families, InGraph in_graph) {
  std::vector<ChildEntry> out;
  // Few children: a list beats a hashed set.
  std::vector<std::string_view> seen;
  for (const Family* family : families)
    for (const std::string& child : family->children) {
      if (std::find(seen.begin(), seen.end(), std::string_view(child)) != seen.end() || !in_graph(child)) continue;
      seen.emplace_back(child);
      out.push_back(ChildEntry{child, family_child_kind(family->child_kinds, child)});
    }
  return out;
}

std::vector<ChildEntry> union_children_in(PlacementState& state, const TreeGraphIndex* index,
                                          const std::vector<const Family*>& families) {
  return union_children_with(families, [&](const std::string& id) { return person_in(state, index, id) != nullptr; });
}

}  // namespace

std::vector<ChildEntry> union_children(const std::vector<const Family*>& families, const FamilyTree& tree) {
  return union_children_with(families, [&](const std::string& id) { return tree.persons.contains(id); });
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

UnionFields union_labels_in(PlacementState& state, const std::vector<const Family*>& families) {
  return union_labels_with(families, [&](const std::string& date) {
    const MarriageDateMemo::Read& read = state.marriage_dates.of(date);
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
  if (auto it = state.positions.find(person); it != state.positions.end())
    return {PlaceOutcome::AlreadyPlaced, it->second.slot};
  const float slot = take_leaf_slot(state);
  state.visited.insert(person);
  record(state, person, slot, generation);
  return {PlaceOutcome::NewlyPlaced, slot};
}

std::pair<PlaceOutcome, float> place_partner_of_union(PlacementState& state, std::int32_t generation, float slot,
                                                      const PreparedGroup& group) {
  if (!group.partner) return {PlaceOutcome::NoPartner, 0.0f};
  auto [outcome, q] = place_in_next_slot(state, *group.partner, generation);
  state.couples.push_back(couple_of(group.fields, slot, q, generation));
  return {outcome, q};
}

float place_descendants(PlacementState& state, const std::string& person, std::int32_t g, std::int32_t m) {
  return descend(state, nullptr, person, g, m);
}

namespace {

float descend(PlacementState& state, const TreeGraphIndex* index, const std::string& person, std::int32_t g,
              std::int32_t m) {
  const FamilyTree& tree = *state.tree;
  if (!state.visited.insert(person).second) {
    if (auto it = state.positions.find(person); it != state.positions.end()) return it->second.slot;
    return take_leaf_slot(state);  // a loop in the descent: nothing recorded
  }
  const Person* found = nullptr;
  std::vector<PartnerGroup> groups;
  if (index) {
    if (auto k = index->index_of(person)) {
      found = &index->person_at(*k);
      groups = partner_groups_of(index->spouse_families(*k), person, state.marriage_dates);
    }
  } else if ((found = person_in(state, index, person))) {
    groups = partner_groups_of(tree, person, *found, state.marriage_dates);
  }
  if (state.all_spouses && groups.size() >= 2) return all_spouses_arrangement(state, index, person, g, m, groups);

  // The shown union: the chosen family when it is one of the person's, else the first.
  const Family* shown = nullptr;
  if (found) {
    const auto& own = found->families_as_spouse;
    // The groups hold every family of `own` the graph has, so the shown
    // one is found among them rather than in the graph's large table.
    auto resolved = [&](const std::string& id) -> const Family* {
      for (const PartnerGroup& pg : groups)
        for (const Family* f : pg.families)
          if (f->id == id) return f;
      return nullptr;
    };
    if (state.chosen_families) {
      if (auto chosen = state.chosen_families->find(person); chosen != state.chosen_families->end() &&
                                                           std::find(own.begin(), own.end(), chosen->second) != own.end())
        shown = resolved(chosen->second);
    }
    if (!shown)
      for (const std::string& id : own)
        if ((shown = resolved(id))) break;
  }
  std::optional<std::string> partner;
  UnionFields fields;
  std::vector<ChildEntry> list;
  if (shown) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const PartnerGroup& pg) {
      return std::any_of(pg.families.begin(), pg.families.end(), [&](const Family* f) { return f->id == shown->id; });
    });
    if (group != groups.end()) {
      partner = group->partner;
      fields = union_labels_in(state, group->families);
      list = union_children_in(state, index, group->families);
    }
  }
  std::vector<ChildEntry> children = children_to_place(state, index, list);

  if (g >= m || children.empty()) {
    const float s = take_leaf_slot(state);
    if (!partner) {
      record(state, person, s, g);
      return s;
    }
    if (auto q = state.positions.find(*partner); q != state.positions.end()) {
      const float qs = q->second.slot;
      record(state, person, s, g);
      state.couples.push_back(couple_of(fields, s, qs, g));
      return s;
    }
    const float t = s + kTreeLeafStep;
    state.cursor += kTreeLeafStep;
    state.visited.insert(*partner);
    const bool partner_first = partner_comes_first_in(state, index, person, *partner);
    record(state, *partner, partner_first ? s : t, g);
    record(state, person, partner_first ? t : s, g);
    state.couples.push_back(couple_of(fields, s, t, g));
    return partner_first ? t : s;
  }

  const bool extra = children.size() == 1 && partner && !state.positions.contains(*partner);
  if (extra) state.cursor += 0.5f;
  std::vector<ChildSlot> entries = place_children(state, index, children, g, m);
  if (extra) state.cursor += 0.5f;
  const float c = (entries.front().slot + entries.back().slot) * 0.5f;
  float own = c;
  if (!partner) {
    record(state, person, c, g);
  } else if (auto q = state.positions.find(*partner); q != state.positions.end()) {
    const float qs = q->second.slot;
    record(state, person, c, g);
    state.couples.push_back(couple_of(fields, c, qs, g));
  } else {
    const bool partner_first = partner_comes_first_in(state, index, person, *partner);
    own = partner_first ? c + 0.5f : c - 0.5f;
    state.visited.insert(*partner);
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
    if (family_child_kind(f->second.child_kinds, person) == ChildKind::Birth) return &f->second;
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

// birth_family_of through the pass's index when it has one.
const Family* birth_family_in(const PlacementState& state, const TreeGraphIndex* index, const std::string& person) {
  if (!index) return birth_family_of(*state.tree, person);
  auto k = index->index_of(person);
  if (!k) return nullptr;
  const Family* first = nullptr;
  for (const Family* f : index->child_families(*k)) {
    if (family_child_kind(f->child_kinds, person) == ChildKind::Birth) return f;
    if (!first) first = f;
  }
  return first;
}

// family_partners_in_tree through the pass's index when it has one.
std::vector<std::string> family_partners_in(const PlacementState& state, const TreeGraphIndex* index,
                                            const Family& family) {
  if (!index) return family_partners_in_tree(*state.tree, family);
  std::vector<std::string> out;
  for (const auto* partner : {&family.partner1, &family.partner2})
    if (*partner && index->index_of(**partner)) out.push_back(**partner);
  return out;
}

std::optional<std::string> first_marriage_label(const Family& family) {
  for (const Event& event : family.events) {
    if (event.kind != EventKind::Marriage) continue;
    if (!event.date) return std::nullopt;
    return date_year_label(*event.date);
  }
  return std::nullopt;
}

}  // namespace

float place_ancestors(PlacementState& state, const std::string& person, std::int32_t g, std::int32_t m,
                      bool siblings) {
  return ascend(state, nullptr, person, g, m, siblings);
}

namespace {

float ascend(PlacementState& state, const TreeGraphIndex* index, const std::string& person, std::int32_t g,
             std::int32_t m, bool siblings) {
  const FamilyTree& tree = *state.tree;
  if (!state.visited.insert(person).second) {
    if (auto it = state.positions.find(person); it != state.positions.end()) return it->second.slot;
    return take_leaf_slot(state);  // a loop in the ancestry: nothing recorded
  }
  const Family* family = birth_family_in(state, index, person);
  std::vector<std::string> parents;
  if (family) parents = family_partners_in(state, index, *family);
  if (parents.size() == 2 && partner_comes_first_in(state, index, parents[0], parents[1]))
    std::swap(parents[0], parents[1]);
  if (parents.empty() || m <= -g) {
    const float s = take_leaf_slot(state);
    record(state, person, s, g);
    return s;
  }
  std::vector<float> slots;
  for (const std::string& parent : parents) slots.push_back(ascend(state, index, parent, g - 1, m, false));
  const float own = (slots.front() + slots.back()) * 0.5f;
  record(state, person, own, g);
  std::vector<ChildSlot> entries{
      ChildSlot{own, static_cast<std::uint8_t>(family_child_kind(family->child_kinds, person))}};
  if (parents.size() == 2) {
    CoupleRecord couple;
    couple.label = first_marriage_label(*family);
    couple.union_kind = family->union_kind;
    couple.slot_a = std::min(slots[0], slots[1]);
    couple.slot_b = std::max(slots[0], slots[1]);
    couple.generation = g - 1;
    state.couples.push_back(std::move(couple));
  }
  if (siblings) {
    std::vector<std::string> ids;
    for (const std::string& child : family->children)
      if (child != person && tree.persons.contains(child) && !state.visited.contains(child)) ids.push_back(child);
    sort_unique_ids_by_birth_year(ids, tree);
    bool right = false;
    if (auto p = tree.persons.find(person); p != tree.persons.end())
      for (const std::string& id : p->second.families_as_spouse) {
        auto f = tree.families.find(id);
        if (f == tree.families.end()) continue;
        if (auto other = family_other_partner(f->second, person)) right = partner_comes_first_in(state, index, person, *other);
        break;
      }
    const float step = right ? kTreeLeafStep : -kTreeLeafStep;
    float running = right ? own + state.right_reach : own - state.left_reach;
    if (!right) std::reverse(ids.begin(), ids.end());
    for (const std::string& sibling : ids) {
      if (!state.visited.insert(sibling).second) continue;
      running += step;
      record(state, sibling, running, g);
      entries.push_back(ChildSlot{running, static_cast<std::uint8_t>(family_child_kind(family->child_kinds, sibling))});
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
  for (const UnresolvedUnion& u : person.unresolved_links.marriages) {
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

namespace {

// The life labels of one layout: a graph's date texts repeat (bare years
// above all), so each text's year label is made once, and each pair of
// year labels gives its fitted life label once. Keys are views into the
// graph and into this memo's own nodes, which outlive the call.
class LifeLabelMemo {
 public:
  const std::string& of(const Person& person) {
    const std::optional<std::string>* birth = nullptr;
    const std::optional<std::string>* death = nullptr;
    if (person.birth && person.birth->date) birth = &year_label(*person.birth->date);
    if (person.death && person.death->date) death = &year_label(*person.death->date);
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
};

// build_tree_card on a person already looked up (none: not in the graph).
TreeCard card_of(const FamilyTree& tree, const std::string& id, const Person* found, float x, float y,
                 bool is_focus, DescendantCounter* counter, LifeLabelMemo* lives = nullptr,
                 const CardFamilies* families = nullptr) {
  TreeCard card;
  card.id = id;
  card.x = x;
  card.y = y;
  card.is_focus = is_focus;
  if (counter) card.descendants = counter->count(id);
  if (!found) {
    card.name = id;
    return card;
  }
  const Person& person = *found;
  card.name = format_person_name_global(person);
  if (card.name.empty()) card.name = id;
  card.life = lives ? lives->of(person) : fit_life_label(person_life_span_label(person));
  card.media = person.media;
  for (const Attribute& a : person.attributes) {
    if (a.kind != AttributeKind::Occupation) continue;
    if (a.value && !text::is_blank(*a.value)) card.occupation = a.value;
    break;
  }
  if (person.birth && person.birth->place && !text::is_blank(person.birth->place->text))
    card.birthplace = person.birth->place->text;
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
  return card;
}

}  // namespace

TreeCard build_tree_card(const FamilyTree& tree, const std::string& id, float x, float y, bool is_focus,
                         DescendantCounter* counter) {
  auto it = tree.persons.find(id);
  return card_of(tree, id, it == tree.persons.end() ? nullptr : &it->second, x, y, is_focus, counter);
}

// --- The layout ----------------------------------------------------------------------------

namespace {

// The focus person's families as a child other than the birth family, on
// the ancestor pass's state.
void add_further_parent_families(PlacementState& state, const std::string& focus, float x2) {
  const FamilyTree& tree = *state.tree;
  const Family* birth = birth_family_of(tree, focus);
  const Person& person = tree.persons.at(focus);
  std::vector<float> occupied;
  for (const auto& [id, pos] : state.positions)
    if (pos.generation == -1) occupied.push_back(pos.slot);
  for (const std::string& fid : person.families_as_child) {
    if (birth && fid == birth->id) continue;
    auto f = tree.families.find(fid);
    if (f == tree.families.end()) continue;
    const Family& family = f->second;
    std::vector<std::string> partners = family_partners_in_tree(tree, family);
    std::vector<float> placed, fresh;
    for (const std::string& p : partners)
      if (auto it = state.positions.find(p); it != state.positions.end()) placed.push_back(it->second.slot);
    for (const std::string& p : partners) {
      if (state.positions.contains(p)) continue;
      if (!state.visited.insert(p).second) continue;
      float c;
      if (!occupied.empty()) {
        const float rightmost = *std::max_element(occupied.begin(), occupied.end()) + kTreeLeafStep;
        c = rightmost;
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
      } else {
        c = placed.empty() ? x2 : placed[0] - kTreeLeafStep;
      }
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
      couple.label = first_marriage_label(family);
      couple.union_kind = family.union_kind;
      couple.slot_a = lo;
      couple.slot_b = hi;
      couple.generation = -1;
      state.couples.push_back(std::move(couple));
    }
    float parent = (lo + hi) / 2;
    if (!fresh.empty()) {
      float sum = 0;
      for (float s : fresh) sum += s;
      parent = sum / static_cast<float>(fresh.size());
    }
    state.links.push_back(ChildLink{
        {ChildSlot{x2, static_cast<std::uint8_t>(family_child_kind(family.child_kinds, focus))}}, parent, -1, 0});
  }
}

bool total_less(float a, float b) { return std::strong_order(a, b) < 0; }

}  // namespace

TreeModel layout_tree(const FamilyTree& tree, const std::string& focus, std::int32_t ancestor_generations,
                      std::int32_t descendant_generations, bool horizontal, float card_width, float card_height,
                      bool all_spouses, const ChosenFamilies& chosen_families, DescendantCounter* counter,
                      const TreeGraphIndex* index) {
  TreeModel model;
  if (!tree.persons.contains(focus)) return model;

  PlacementState first = PlacementState::create(tree, all_spouses, chosen_families);
  descend(first, index, focus, 0, descendant_generations);
  const float xf = first.positions.at(focus).slot;
  float left = 0, right = 0;
  for (const auto& [id, pos] : first.positions) {
    if (pos.generation != 0 || id == focus) continue;
    if (pos.slot < xf) left = std::max(left, xf - pos.slot);
    else right = std::max(right, pos.slot - xf);
  }
  const ChosenFamilies none;
  PlacementState second = PlacementState::create(tree, false, none);
  second.left_reach = left;
  second.right_reach = right;
  ascend(second, index, focus, 0, ancestor_generations, true);
  const float x2 = second.positions.at(focus).slot;
  if (ancestor_generations > 0) add_further_parent_families(second, focus, x2);

  // Join: the ancestor pass's positions win, moved so the focus matches.
  const float shift = xf - x2;
  std::unordered_map<std::string, SlotPosition> positions = std::move(first.positions);
  std::unordered_map<std::string_view, const Person*> known = std::move(first.people);
  known.merge(second.people);
  for (auto& [id, pos] : second.positions)
    if (id != focus) positions.insert_or_assign(id, SlotPosition{pos.slot + shift, pos.generation});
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
  for (const auto& [id, pos] : positions) {
    if (!any || total_less(pos.slot, min_slot)) min_slot = pos.slot;
    if (!any || pos.generation < min_gen) min_gen = pos.generation;
    any = true;
  }

  // Visited in id order, so that cards on the very same spot keep one order.
  std::vector<const std::string*> ids;
  ids.reserve(positions.size());
  for (const auto& [id, pos] : positions) ids.push_back(&id);
  std::sort(ids.begin(), ids.end(), [](const std::string* a, const std::string* b) { return *a < *b; });

  // The cards first (their corners follow below): the names decide the
  // name lines, and so the card height of the pixel mapping.
  model.cards.reserve(ids.size());
  model.name_lines = 1;
  LifeLabelMemo lives;
  for (const std::string* id : ids) {
    const Person* person = nullptr;
    std::optional<CardFamilies> families;
    if (index) {
      if (auto k = index->index_of(*id)) {
        person = &index->person_at(*k);
        families = CardFamilies{index->spouse_families(*k), index->child_families(*k)};
      }
    } else if (auto k = known.find(*id); k != known.end()) {
      person = k->second;
    } else if (auto found = tree.persons.find(*id); found != tree.persons.end()) {
      person = &found->second;
    }
    model.cards.push_back(card_of(tree, *id, person, 0, 0, *id == focus, nullptr, &lives, families ? &*families : nullptr));
    if (!all_spouses && person)
      model.cards.back().spouse_groups =
          families ? partner_group_count(families->spouse, *id) : partner_group_count(tree, *id, *person);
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

  const auto lanes = assign_couple_lanes(couples, positions);
  std::map<std::int32_t, float> extra;
  for (const auto& [i, lane] : lanes) {
    float& e = extra[couples[i].generation];
    e = std::max(e, 14.0f * static_cast<float>(lane.lane_count));
  }
  auto gap_before = [&](std::int32_t g) {
    float sum = 0;
    for (const auto& [k, e] : extra) {
      if (k >= g) break;
      sum += e;
    }
    return sum;
  };
  auto half_gap = [&](std::int32_t g) {
    auto it = extra.find(g);
    return it == extra.end() ? 38.0f : (76.0f + it->second) / 2.0f;
  };
  auto corner = [&](float s, std::int32_t g) {
    const auto rows = static_cast<float>(g - min_gen);
    if (!horizontal) return TreePoint{(s - min_slot) * (card_width + 40) + 24, rows * (h + 76) + 24 + gap_before(g)};
    return TreePoint{rows * (card_width + 76) + 24 + gap_before(g), (s - min_slot) * (h + 40) + 24};
  };

  for (TreeCard& card : model.cards) {
    const SlotPosition& pos = positions.at(card.id);
    const TreePoint at = corner(pos.slot, pos.generation);
    card.x = at.x;
    card.y = at.y;
  }
  {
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

  for (const ChildLink& link : links) {
    TreeLink out;
    const TreePoint p = corner(link.parent_slot, link.parent_generation);
    if (!horizontal) {
      out.parent_x = p.x + card_width / 2;
      out.parent_y = p.y + h;
      out.bus = p.y + h + half_gap(link.parent_generation);
    } else {
      out.parent_x = p.x + card_width;
      out.parent_y = p.y + h / 2;
      out.bus = p.x + card_width + half_gap(link.parent_generation);
    }
    for (const ChildSlot& c : link.children) {
      const TreePoint q = corner(c.slot, link.child_generation);
      if (!horizontal) out.children.push_back(TreeLinkChild{q.x + card_width / 2, q.y, c.kind});
      else out.children.push_back(TreeLinkChild{q.x, q.y + h / 2, c.kind});
    }
    model.links.push_back(std::move(out));
  }

  const float S = horizontal ? h : card_width;
  const float G = horizontal ? card_width : h;
  auto point = [&](float sibling, float gen) { return horizontal ? TreePoint{gen, sibling} : TreePoint{sibling, gen}; };
  for (std::size_t i = 0; i < couples.size(); ++i) {
    const CoupleRecord& c = couples[i];
    const TreePoint ca = corner(c.slot_a, c.generation), cb = corner(c.slot_b, c.generation);
    const float A = horizontal ? ca.y : ca.x;
    const float B = horizontal ? cb.y : cb.x;
    const float E = horizontal ? ca.x : ca.y;
    CoupleConnector out;
    out.union_number = c.union_number;
    out.other_labels = c.other_labels;
    out.label = c.label;
    out.union_kind = c.union_kind;
    TreePoint label;
    if (auto lane = lanes.find(i); lane == lanes.end()) {
      const float mid_gen = E + G / 2;
      out.points = {point(std::min(A, B) + S, mid_gen), point(std::max(A, B), mid_gen)};
      const TreePoint m{(out.points[0].x + out.points[1].x) / 2, (out.points[0].y + out.points[1].y) / 2};
      label = horizontal ? TreePoint{m.x + 12, m.y} : TreePoint{m.x, m.y - 8};
    } else {
      const float L = static_cast<float>(lane->second.lane), N = static_cast<float>(lane->second.lane_count);
      const float sign = std::signbit(B - A) ? -1.0f : 1.0f;
      auto e = extra.find(c.generation);
      const float D = e != extra.end() ? (76 + e->second) / 2 - 22 : 16;
      const float step = N <= 1 ? 0 : std::min(D / (N - 1), 14.0f);
      const float s = A + S / 2 + sign * (16 + 12 * (L - 1));
      const float d = E + G + 18 + step * (L - 1);
      out.points = {point(s, E + G), point(s, d), point(B + S / 2, d), point(B + S / 2, E + G)};
      label = point(B + S / 2 - 32 * sign, E + G + 8);
    }
    out.start = out.points.front();
    out.end = out.points.back();
    out.has_label = c.union_number.has_value() || c.label.has_value();
    out.label_x = label.x;
    out.label_y = label.y;
    model.connectors.push_back(std::move(out));
  }

  model.card_width = card_width;
  model.card_height = h;
  set_tree_extent(model);
  model.horizontal = horizontal;
  return model;
}

}  // namespace corvane::ui
