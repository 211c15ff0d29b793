#include "gui/state/derived.hpp"
#include "gui/state/graph_changes.hpp"
#include "gui/state/kept_family_numbers.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "query/display.hpp"

namespace corvane::ui {

namespace {

std::string date_text(const OptionalEvent& event) {
  return event && event->date ? *event->date : std::string();
}

// The first 16 bytes of a text as two big-endian numbers, zero after its
// end. Two heads that differ order their texts as the texts' bytes do: the
// texts differ within those bytes, or the shorter is a prefix of the
// longer. Equal heads say nothing.
std::array<std::uint64_t, 2> head_of(std::string_view text) {
  std::array<std::uint64_t, 2> head{};
  for (std::size_t i = 0; i < 16 && i < text.size(); ++i)
    head[i / 8] |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * (7 - i % 8));
  return head;
}

// A row's place in the sort. Many persons share a name, so the names are
// ranked once (`name`: the rank of the row's sort name and display name
// among the distinct pairs); equal names fall to the id's head, and only
// ids alike in their first 16 bytes to the full comparison.
struct RowSortKey {
  std::uint32_t name = 0;
  std::array<std::uint64_t, 2> id{};
  std::uint32_t row = 0;
};

struct NamePairHash {
  std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const noexcept {
    const std::size_t a = std::hash<std::string_view>{}(p.first);
    return a ^ (std::hash<std::string_view>{}(p.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  }
};

// The rank of each of `n` (sort name, display name) pairs among the
// distinct pairs, in the full order's order.
template <class SortName, class DisplayName>
std::vector<std::uint32_t> name_ranks(std::size_t n, SortName sort_name, DisplayName display_name,
                                      std::size_t& distinct_count) {
  using NamePair = std::pair<std::string_view, std::string_view>;
  std::unordered_map<NamePair, std::uint32_t, NamePairHash> names;
  names.reserve(n);
  std::vector<std::uint32_t> of_row(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    auto [it, added] =
        names.try_emplace(NamePair(sort_name(i), display_name(i)), static_cast<std::uint32_t>(names.size()));
    of_row[i] = it->second;
  }
  std::vector<const NamePair*> distinct(names.size());
  for (const auto& [pair, number] : names) distinct[number] = &pair;
  std::vector<std::uint32_t> by_name(distinct.size());
  for (std::uint32_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
  std::sort(by_name.begin(), by_name.end(),
            [&](std::uint32_t a, std::uint32_t b) { return *distinct[a] < *distinct[b]; });
  std::vector<std::uint32_t> rank(distinct.size());
  for (std::uint32_t r = 0; r < by_name.size(); ++r) rank[by_name[r]] = r;
  for (std::uint32_t& number : of_row) number = rank[number];
  distinct_count = distinct.size();
  return of_row;
}

// Positions 0..n-1 counted into their ranks' places, keeping their order.
std::vector<std::uint32_t> counted_by_rank(const std::vector<std::uint32_t>& rank, std::size_t distinct) {
  std::vector<std::uint32_t> start(distinct + 1, 0);
  for (std::uint32_t r : rank) ++start[r + 1];
  for (std::size_t r = 0; r < distinct; ++r) start[r + 1] += start[r];
  std::vector<std::uint32_t> positions(rank.size());
  for (std::uint32_t i = 0; i < rank.size(); ++i) positions[start[rank[i]]++] = i;
  return positions;
}

// The positions of `rows` in person_list_row_before order, through small
// keys: the same stable sort of the same order, without moving a row.
// Rows in rising id order (`in_id_order`) are already in the order the id
// decides among equal names, so they are only counted into their names'
// places, keeping their order.
std::vector<std::uint32_t> sorted_positions(const std::vector<PersonListRow>& rows, bool in_id_order = false) {
  std::size_t distinct = 0;
  const std::vector<std::uint32_t> rank = name_ranks(
      rows.size(), [&](std::size_t i) -> std::string_view { return rows[i].sort_name; },
      [&](std::size_t i) -> std::string_view { return rows[i].display_name; }, distinct);
  if (in_id_order) return counted_by_rank(rank, distinct);
  std::vector<std::uint32_t> positions(rows.size());
  std::vector<RowSortKey> keys(rows.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) keys[i] = RowSortKey{rank[i], head_of(rows[i].id), i};
  std::stable_sort(keys.begin(), keys.end(), [&](const RowSortKey& a, const RowSortKey& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.id != b.id) return a.id < b.id;
    return person_list_row_before(rows[a.row], rows[b.row]);
  });
  for (std::size_t i = 0; i < keys.size(); ++i) positions[i] = keys[i].row;
  return positions;
}

// The rows in person_list_row_before order. Each row is put in its place by
// following the permutation's cycles: a second array of rows would cost as
// much again in fresh memory.
void put_rows_in_place(std::vector<PersonListRow>& rows, const std::vector<std::uint32_t>& from) {
  std::vector<std::uint8_t> placed(rows.size(), 0);
  for (std::size_t start = 0; start < from.size(); ++start) {
    if (placed[start] || from[start] == start) continue;
    PersonListRow held = std::move(rows[start]);
    std::size_t at = start;
    while (from[at] != start) {
      rows[at] = std::move(rows[from[at]]);
      placed[at] = 1;
      at = from[at];
    }
    rows[at] = std::move(held);
    placed[at] = 1;
  }
}

std::vector<PersonListRow> sorted_rows(std::vector<PersonListRow> rows) {
  put_rows_in_place(rows, sorted_positions(rows));
  return rows;
}

// A row's shown name (person_display_name, keeping whether the name was
// empty) and its sort name.
void name_row(const Person& person, std::string& display_name, std::string& sort_name, bool& named) {
  display_name = format_person_name_global(person);
  named = !display_name.empty();
  if (!named) display_name = lookup_text("names.unnamed");
  sort_name = strip_diacritics_keep_case(display_name);
}

// The row of a person, its names made by name_row.
void fill_row(PersonListRow& row, const Person& person, std::string display_name, std::string sort_name) {
  row.id = person.id;
  row.display_name = std::move(display_name);
  row.birth_date = date_text(person.birth);
  if (person.birth && person.birth->place) row.birth_place = person.birth->place->text;
  row.death_date = date_text(person.death);
  row.sort_name = std::move(sort_name);
  row.search_text = person_search_text(person, row.display_name);
  row.research = person.research;
  row.no_descendants = person.no_descendants;
}

// The row of a person; `named` tells whether the formatted name had text
// (else the row shows "No name").
PersonListRow make_row(const Person& person, bool& named) {
  std::string display_name, sort_name;
  name_row(person, display_name, sort_name, named);
  PersonListRow row;
  fill_row(row, person, std::move(display_name), std::move(sort_name));
  return row;
}

std::string_view date_view(const OptionalEvent& event) {
  return event && event->date ? std::string_view(*event->date) : std::string_view();
}

std::string_view birth_place_view(const Person& person) {
  return person.birth && person.birth->place ? std::string_view(person.birth->place->text) : std::string_view();
}

}  // namespace

// Everything of a person a row is made from (the name formatting, the
// search text and the row's own fields read no more), and whether its
// formatted name had text. An absent date or place reads as an empty one.
struct PeopleRowSource {
  std::string id;
  PersonName name;
  std::string birth_date, birth_place, death_date;
  bool research = false;
  bool no_descendants = false;
  bool named = false;

  static PeopleRowSource of(const Person& person, bool named) {
    return PeopleRowSource{person.id,
                           person.name,
                           std::string(date_view(person.birth)),
                           std::string(birth_place_view(person)),
                           std::string(date_view(person.death)),
                           person.research,
                           person.no_descendants,
                           named};
  }

  bool made_alike(const Person& person) const {
    return research == person.research && no_descendants == person.no_descendants && id == person.id &&
           birth_date == date_view(person.birth) && death_date == date_view(person.death) &&
           birth_place == birth_place_view(person) && name == person.name;
  }
};

// The settings the rows' texts depend on besides the persons: the name
// order and the language (the "No name" text, the shown dates).
struct PeopleRowSettings {
  std::uint8_t name_order = 0;
  std::string language;
  std::string unnamed;
  bool operator==(const PeopleRowSettings&) const = default;

  static PeopleRowSettings now() {
    return PeopleRowSettings{corvane::name_order(), current_language(), lookup_text("names.unnamed")};
  }
};

class PeopleRowsMemo {
 public:
  PeopleRowSettings settings;
  // The list last returned, known by its storage: a list moved keeps it,
  // any other list (a copy, a list built elsewhere) does not.
  const PersonListRow* rows = nullptr;
  std::size_t row_count = 0;
  // What each row was made from, in slots that stay put while the rows
  // move: `slot_of_row` runs beside the list, freed slots are reused.
  std::vector<PeopleRowSource> sources;
  std::vector<std::uint32_t> free_slots;
  std::vector<std::uint32_t> slot_of_row;
  std::vector<std::uint32_t> by_id;  // the list's rows in the persons' id order
  std::shared_ptr<TreeIdOrderMemo> id_order;  // the order the last rows were made in
  GraphChangeLog changes;  // the graph changes since these rows were made
  KeptNoteTitles note_titles;
  KeptFamilyNumbers family_numbers;
  std::weak_ptr<const FamilyTree> ordered_tree;  // the graph `id_order` was last taken from
  bool recent_times_unknown = false;  // recent_people_times_unknown

  const PeopleRowSource& source_of_row(std::size_t row) const { return sources[slot_of_row[row]]; }
  std::uint32_t take_slot(PeopleRowSource source) {
    if (free_slots.empty()) {
      sources.push_back(std::move(source));
      return static_cast<std::uint32_t>(sources.size() - 1);
    }
    const std::uint32_t slot = free_slots.back();
    free_slots.pop_back();
    sources[slot] = std::move(source);
    return slot;
  }
};

GraphChangeLog& graph_change_log(std::shared_ptr<PeopleRowsMemo>& memo) {
  if (!memo) memo = std::make_shared<PeopleRowsMemo>();
  return memo->changes;
}

bool& recent_people_times_unknown(std::shared_ptr<PeopleRowsMemo>& memo) {
  if (!memo) memo = std::make_shared<PeopleRowsMemo>();
  return memo->recent_times_unknown;
}

KeptNoteTitles& kept_note_titles(std::shared_ptr<PeopleRowsMemo>& memo) {
  if (!memo) memo = std::make_shared<PeopleRowsMemo>();
  return memo->note_titles;
}

KeptFamilyNumbers& kept_family_numbers(std::shared_ptr<PeopleRowsMemo>& memo) {
  if (!memo) memo = std::make_shared<PeopleRowsMemo>();
  return memo->family_numbers;
}

bool person_rows_alike(const Person& a, const Person& b) { return PeopleRowSource::of(a, false).made_alike(b); }

bool people_rows_still_current(const std::shared_ptr<PeopleRowsMemo>& memo, const std::vector<PersonListRow>& rows) {
  return memo && memo->rows != nullptr && memo->rows == rows.data() && memo->row_count == rows.size() &&
         memo->settings == PeopleRowSettings::now();
}

std::optional<std::vector<std::uint32_t>> people_row_positions(const std::shared_ptr<PeopleRowsMemo>& memo,
                                                               const std::vector<PersonListRow>& rows,
                                                               std::span<const std::string> ids) {
  if (!people_rows_still_current(memo, rows) || memo->by_id.size() > rows.size()) return std::nullopt;
  const std::vector<std::uint32_t>& by_id = memo->by_id;
  std::vector<std::uint32_t> out;
  for (const std::string& id : ids) {
    const auto at = std::lower_bound(by_id.begin(), by_id.end(), id,
                                     [&](std::uint32_t row, const std::string& key) { return rows[row].id < key; });
    if (at != by_id.end() && rows[*at].id == id) out.push_back(*at);
  }
  return out;
}

TreeIdOrder tree_id_order_of_rows(const FamilyTree& tree, std::shared_ptr<PeopleRowsMemo>& memo) {
  if (!memo) memo = std::make_shared<PeopleRowsMemo>();
  memo->ordered_tree.reset();
  return tree_id_order(tree, memo->id_order);
}

TreeIdOrder tree_id_order_of_rows(const std::shared_ptr<const FamilyTree>& tree, std::shared_ptr<PeopleRowsMemo>& memo,
                                  bool records_unmoved) {
  if (!memo) memo = std::make_shared<PeopleRowsMemo>();
  // One owner: the same object, alive, never a copy at a reused address.
  const bool same_graph = !memo->ordered_tree.expired() && !memo->ordered_tree.owner_before(tree) &&
                          !tree.owner_before(memo->ordered_tree);
  if (records_unmoved && same_graph)
    if (std::optional<TreeIdOrder> kept = kept_tree_id_order(memo->id_order)) return std::move(*kept);
  TreeIdOrder order = tree_id_order(*tree, memo->id_order);
  memo->ordered_tree = tree;
  return order;
}

PersonListRow person_list_row(const Person& person) {
  bool named = false;
  return make_row(person, named);
}

bool person_list_row_before(const PersonListRow& a, const PersonListRow& b) {
  if (a.sort_name != b.sort_name) return a.sort_name < b.sort_name;
  if (a.display_name != b.display_name) return a.display_name < b.display_name;
  return a.id < b.id;
}

std::vector<PersonListRow> people_list_rows(const std::unordered_map<std::string, Person>& persons) {
  std::vector<const Person*> order;
  order.reserve(persons.size());
  for (const auto& entry : persons) order.push_back(&entry.second);
  // Each row is independent (folding and the name are the costly part), so
  // the rows are made in parallel into their own slots.
  std::vector<PersonListRow> rows(order.size());
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, order.size(), 256),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i)
                                rows[i] = person_list_row(*order[i]);
                            });
  // The id decides the last ties, so the order never depends on the map's.
  return sorted_rows(std::move(rows));
}

std::vector<PersonListRow> people_list_rows(const TreeIdOrder& order, std::vector<RowName>& names) {
  const auto& persons = order.persons;
  const std::size_t n = persons.size();
  // The names first, which alone place a row: the persons are in id order,
  // which decides among equal names. The rows are then made in id order too,
  // each written to its place: the persons are read in the order they lie
  // in memory, which the name order would scatter.
  std::vector<std::string> display_names(n), sort_names(n);
  std::vector<std::uint8_t> named(n, 0);
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, n, 256),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                bool has_name = false;
                                name_row(persons[i]->second, display_names[i], sort_names[i], has_name);
                                named[i] = has_name;
                              }
                            });
  std::size_t distinct = 0;
  const std::vector<std::uint32_t> rank = name_ranks(
      n, [&](std::size_t i) -> std::string_view { return sort_names[i]; },
      [&](std::size_t i) -> std::string_view { return display_names[i]; }, distinct);
  const std::vector<std::uint32_t> from = counted_by_rank(rank, distinct);
  std::vector<std::uint32_t> at(n);
  for (std::uint32_t k = 0; k < n; ++k) at[from[k]] = k;
  std::vector<PersonListRow> rows(n);
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, n, 256),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i)
                                fill_row(rows[at[i]], persons[i]->second, std::move(display_names[i]),
                                         std::move(sort_names[i]));
                            });
  names.resize(n);
  for (std::size_t p = 0; p < n; ++p) {
    const PersonListRow& row = rows[at[p]];
    names[p] = RowName{row.display_name, row.sort_name, named[p] != 0, at[p]};
  }
  return rows;
}

std::vector<PersonListRow> update_people_list_rows(const TreeIdOrder& order, std::vector<PersonListRow>& previous,
                                                   std::shared_ptr<PeopleRowsMemo>& memo,
                                                   std::vector<RowName>* names) {
  if (!memo) memo = std::make_shared<PeopleRowsMemo>();
  PeopleRowsMemo& m = *memo;
  const auto& persons = order.persons;
  const std::size_t n = persons.size();
  const PeopleRowSettings settings = PeopleRowSettings::now();
  const bool known = m.rows != nullptr && previous.data() == m.rows && previous.size() == m.row_count &&
                     m.slot_of_row.size() == previous.size() && m.by_id.size() <= previous.size() &&
                     m.settings == settings;

  // The persons (in id order) walked beside the previous rows in the same
  // order: a row is kept when its person is made alike.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> kept(n, kNone);
  std::size_t kept_count = 0;
  if (known) {
    std::size_t j = 0;
    for (std::size_t p = 0; p < n && j < m.by_id.size(); ++p) {
      const std::string& id = persons[p]->first;
      while (j < m.by_id.size() && previous[m.by_id[j]].id < id) ++j;
      if (j == m.by_id.size()) break;
      const std::uint32_t at = m.by_id[j];
      if (previous[at].id == id && m.source_of_row(at).made_alike(persons[p]->second)) {
        kept[p] = at;
        ++kept_count;
      }
    }
  }
  auto name_list = [&](const std::vector<PersonListRow>& rows) {
    if (!names) return;
    names->resize(n);
    for (std::size_t p = 0; p < n; ++p) {
      const PersonListRow& row = rows[m.by_id[p]];
      (*names)[p] = RowName{row.display_name, row.sort_name, m.source_of_row(m.by_id[p]).named, m.by_id[p]};
    }
  };

  // The rows of the other persons, made on the pool, then put in order.
  std::vector<std::uint32_t> fresh;
  fresh.reserve(n - kept_count);
  for (std::uint32_t p = 0; p < n; ++p)
    if (kept[p] == kNone) fresh.push_back(p);
  std::vector<PersonListRow> made(fresh.size());
  std::vector<PeopleRowSource> made_sources(fresh.size());
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, fresh.size(), 256),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t k = range.begin(); k != range.end(); ++k) {
                                const Person& person = persons[fresh[k]]->second;
                                bool named = false;
                                made[k] = make_row(person, named);
                                made_sources[k] = PeopleRowSource::of(person, named);
                              }
                            });
  const std::vector<std::uint32_t> made_order = sorted_positions(made, /*in_id_order=*/true);

  // The list is updated where it lies: a few rows change in a large list,
  // and a new list would cost all its memory afresh. An unknown list is
  // left to the caller and a new one started.
  std::vector<PersonListRow> rows;
  if (known) {
    rows = std::move(previous);
    previous.clear();
  } else {
    m.sources.clear();
    m.free_slots.clear();
    m.slot_of_row.clear();
    rows.reserve(n);
  }
  // The kept rows close up, in list order; the others' slots are freed.
  std::vector<std::uint32_t> at_of_old(rows.size(), kNone);
  {
    std::vector<std::uint8_t> keep(rows.size(), 0);
    for (std::uint32_t at : kept)
      if (at != kNone) keep[at] = 1;
    std::size_t w = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!keep[i]) {
        m.free_slots.push_back(m.slot_of_row[i]);
        continue;
      }
      if (w != i) {
        rows[w] = std::move(rows[i]);
        m.slot_of_row[w] = m.slot_of_row[i];
      }
      at_of_old[i] = static_cast<std::uint32_t>(w++);
    }
    rows.resize(w);
    m.slot_of_row.resize(w);
  }
  // Then a merge from the back puts the made rows in: the kept rows are in
  // order already, and no two rows tie, so this is the order a full sort
  // gives.
  const std::size_t kept_rows = rows.size();
  std::vector<std::uint32_t> final_of_kept(kept_rows);
  for (std::uint32_t i = 0; i < kept_rows; ++i) final_of_kept[i] = i;
  std::vector<std::uint32_t> final_of_made(made.size(), kNone);
  if (!made.empty()) {
    rows.resize(kept_rows + made.size());
    m.slot_of_row.resize(rows.size());
    std::size_t a = kept_rows, b = made_order.size(), out = rows.size();
    while (b > 0) {
      --out;
      const std::uint32_t k = made_order[b - 1];
      if (a > 0 && person_list_row_before(made[k], rows[a - 1])) {
        --a;
        rows[out] = std::move(rows[a]);
        m.slot_of_row[out] = m.slot_of_row[a];
        final_of_kept[a] = static_cast<std::uint32_t>(out);
      } else {
        --b;
        rows[out] = std::move(made[k]);
        m.slot_of_row[out] = m.take_slot(std::move(made_sources[k]));
        final_of_made[k] = static_cast<std::uint32_t>(out);
      }
    }
  }

  m.by_id.assign(n, 0);
  for (std::size_t p = 0, f = 0; p < n; ++p)
    m.by_id[p] = kept[p] != kNone ? final_of_kept[at_of_old[kept[p]]] : final_of_made[f++];
  m.rows = rows.data();
  m.row_count = rows.size();
  m.settings = settings;
  name_list(rows);
  return rows;
}

std::vector<std::string> translated_label_list(const std::function<std::vector<std::string>()>& keys) {
  std::vector<std::string> labels;
  if (!keys) return labels;
  const std::vector<std::string> list = keys();
  labels.reserve(list.size());
  for (const std::string& key : list) labels.push_back(lookup_text(key));
  return labels;
}

}  // namespace corvane::ui
