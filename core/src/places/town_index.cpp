// The town table built into the program, indexed by name key.
#include "model/place_name_key.hpp"
#include "places/gunzip.hpp"
#include "places/pack.hpp"
#include "places/table_text.hpp"

namespace corvane {

std::span<const BuiltinTown> BuiltinTownIndex::find(std::string_view key) const {
  auto it = ranges_.find(key);
  if (it == ranges_.end()) return {};
  return std::span<const BuiltinTown>(towns_).subspan(it->second.first, it->second.count);
}

BuiltinTownIndex index_town_rows(std::string_view table_text) {
  using places_detail::column;
  BuiltinTownIndex index;
  using Range = BuiltinTownIndex::Range;
  std::vector<std::string_view> cols;
  struct Row {
    double lat = 0, lon = 0;
    Range* first = nullptr;   // the key of the name
    Range* second = nullptr;  // the key of the ASCII name, when another
  };
  std::vector<Row> rows;
  std::vector<Range*> key_order;  // keys in order of first appearance
  // About one distinct key per 45 bytes of table text and one row per 50.
  index.ranges_.reserve(table_text.size() / 45);
  rows.reserve(table_text.size() / 50);

  // First pass: the keys of every usable row and how many towns each holds.
  auto file_under = [&](std::string key) {
    auto [it, added] = index.ranges_.try_emplace(std::move(key));
    if (added) key_order.push_back(&it->second);
    ++it->second.count;
    return &it->second;
  };
  places_detail::for_each_line(table_text, [&](std::string_view line) {
    places_detail::split_columns(line, cols);
    Row row;
    auto lat = parse_coordinate(column(cols, 2), 90);
    auto lon = parse_coordinate(column(cols, 3), 180);
    std::string_view name = column(cols, 0);
    if (lat && lon && !name.empty()) {
      row.lat = *lat;
      row.lon = *lon;
      std::string key = place_name_key(name);
      std::string_view ascii = column(cols, 1);
      std::string ascii_key = ascii.empty() ? std::string() : place_name_key(ascii);
      bool second = !ascii_key.empty() && ascii_key != key;
      row.first = file_under(std::move(key));
      if (second) row.second = file_under(std::move(ascii_key));
    }
    rows.push_back(row);
  });

  // Each key's range in the one array, in order of first appearance.
  std::uint32_t total = 0;
  for (Range* range : key_order) {
    range->first = total;
    total += range->count;
  }
  index.towns_.resize(total);

  // Second pass: the towns into their ranges (`first` serves as the write
  // position and is put back afterwards).
  std::size_t n = 0;
  places_detail::for_each_line(table_text, [&](std::string_view line) {
    const Row& row = rows[n++];
    if (!row.first) return;
    places_detail::split_columns(line, cols);
    BuiltinTown town{std::string(column(cols, 0)), std::string(column(cols, 4)), std::string(column(cols, 5)),
                     row.lat, row.lon, parse_unsigned_decimal(column(cols, 6)).value_or(0)};
    if (row.second) index.towns_[row.second->first++] = town;
    index.towns_[row.first->first++] = std::move(town);
  });
  for (Range* range : key_order) range->first -= range->count;
  return index;
}

Result<BuiltinTownIndex> load_builtin_towns() {
  auto text = gunzip_embedded_text(kBuiltinTownsAsset);
  if (!text) return std::unexpected(text.error());
  return index_town_rows(*text);
}

}  // namespace corvane
