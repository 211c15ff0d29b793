#include "gui/state/derived.hpp"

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
#include "query/display.hpp"

namespace corvane::ui {

namespace {

std::string date_text(const std::optional<Event>& event) {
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

// The rows in person_list_row_before order, through small keys: the same
// stable sort of the same order, but the large rows move once, at the end.
std::vector<PersonListRow> sorted_rows(std::vector<PersonListRow> rows) {
  using NamePair = std::pair<std::string_view, std::string_view>;
  std::unordered_map<NamePair, std::uint32_t, NamePairHash> names;
  names.reserve(rows.size());
  std::vector<RowSortKey> keys(rows.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    auto [it, added] = names.try_emplace(NamePair(rows[i].sort_name, rows[i].display_name),
                                         static_cast<std::uint32_t>(names.size()));
    keys[i] = RowSortKey{it->second, head_of(rows[i].id), i};
  }
  // Distinct pairs by (sort name, display name), as the full order has them.
  std::vector<const NamePair*> distinct(names.size());
  for (const auto& [pair, number] : names) distinct[number] = &pair;
  std::vector<std::uint32_t> by_name(distinct.size());
  for (std::uint32_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
  std::sort(by_name.begin(), by_name.end(),
            [&](std::uint32_t a, std::uint32_t b) { return *distinct[a] < *distinct[b]; });
  std::vector<std::uint32_t> rank(distinct.size());
  for (std::uint32_t r = 0; r < by_name.size(); ++r) rank[by_name[r]] = r;
  for (RowSortKey& key : keys) key.name = rank[key.name];

  std::stable_sort(keys.begin(), keys.end(), [&](const RowSortKey& a, const RowSortKey& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.id != b.id) return a.id < b.id;
    return person_list_row_before(rows[a.row], rows[b.row]);
  });
  // Put each row in its place by following the permutation's cycles: a
  // second array of rows would cost as much again in fresh memory.
  std::vector<std::uint8_t> placed(rows.size(), 0);
  for (std::size_t start = 0; start < keys.size(); ++start) {
    if (placed[start] || keys[start].row == start) continue;
    PersonListRow held = std::move(rows[start]);
    std::size_t at = start;
    while (keys[at].row != start) {
      rows[at] = std::move(rows[keys[at].row]);
      placed[at] = 1;
      at = keys[at].row;
    }
    rows[at] = std::move(held);
    placed[at] = 1;
  }
  return rows;
}

}  // namespace

PersonListRow person_list_row(const Person& person) {
  PersonListRow row;
  row.id = person.id;
  row.display_name = person_display_name(person);
  row.birth_date = date_text(person.birth);
  if (person.birth && person.birth->place) row.birth_place = person.birth->place->text;
  row.death_date = date_text(person.death);
  row.sort_name = strip_diacritics_keep_case(row.display_name);
  row.search_text = person_search_text(person, row.display_name);
  row.research = person.research;
  row.no_descendants = person.no_descendants;
  return row;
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

std::vector<std::string> translated_label_list(const std::function<std::vector<std::string>()>& keys) {
  std::vector<std::string> labels;
  if (!keys) return labels;
  const std::vector<std::string> list = keys();
  labels.reserve(list.size());
  for (const std::string& key : list) labels.push_back(lookup_text(key));
  return labels;
}

}  // namespace corvane::ui
