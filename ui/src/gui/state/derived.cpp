#include "gui/state/derived.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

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

// A row's place in the sort: the first 16 bytes of its sort name as two
// big-endian numbers (zero after the end), and the row. Two heads that
// differ order their rows as person_list_row_before does: the names differ
// within those bytes, or the shorter is a prefix of the longer. Equal heads
// say nothing, and the full comparison decides.
struct RowSortKey {
  std::array<std::uint64_t, 2> head{};
  std::uint32_t row = 0;

  static RowSortKey of(const PersonListRow& r, std::uint32_t row) {
    RowSortKey key;
    key.row = row;
    const std::string& name = r.sort_name;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint64_t byte = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
      key.head[i / 8] |= byte << (8 * (7 - i % 8));
    }
    return key;
  }
};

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
  // The rows are large: small keys are sorted instead (the same stable sort
  // with the same order), then each row is moved once into its place.
  std::vector<RowSortKey> keys(rows.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) keys[i] = RowSortKey::of(rows[i], i);
  std::stable_sort(keys.begin(), keys.end(), [&](const RowSortKey& a, const RowSortKey& b) {
    if (a.head != b.head) return a.head < b.head;
    return person_list_row_before(rows[a.row], rows[b.row]);
  });
  std::vector<PersonListRow> out;
  out.reserve(rows.size());
  for (const RowSortKey& key : keys) out.push_back(std::move(rows[key.row]));
  return out;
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
