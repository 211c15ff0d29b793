// The town table built into the program, indexed by name key.
#include <bit>
#include <functional>
#include <limits>

#include "model/place_name_key.hpp"
#include "places/gunzip.hpp"
#include "places/pack.hpp"
#include "vault/version_text.hpp"
#include "places/table_text.hpp"
#include "places/town_extents.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using places_detail::column;

std::size_t key_hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Latitude and longitude of a row, when both are usable.
std::optional<std::pair<double, double>> row_position(const std::vector<std::string_view>& cols) {
  auto lat = parse_coordinate(column(cols, 2), 90);
  auto lon = parse_coordinate(column(cols, 3), 180);
  if (!lat || !lon) return std::nullopt;
  return std::pair{*lat, *lon};
}

}  // namespace

std::size_t BuiltinTownIndex::probe(std::string_view key, std::size_t hash) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    std::uint32_t slot = slots_[at];
    if (slot == 0) return at;
    const Key& k = keys_[slot - 1];
    if (k.hash == hash && std::string_view(key_text_).substr(k.text, k.length) == key) return at;
  }
}

void BuiltinTownIndex::grow_slots() {
  // At most half full, so probes stay short and always meet an empty slot.
  std::vector<std::uint32_t> slots(std::max<std::size_t>(16, slots_.size() * 2), 0);
  std::size_t mask = slots.size() - 1;
  for (std::uint32_t id = 0; id < keys_.size(); ++id) {
    std::size_t at = keys_[id].hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = id + 1;
  }
  slots_ = std::move(slots);
}

std::uint32_t BuiltinTownIndex::intern(std::string_view key) {
  std::size_t hash = key_hash(key);
  std::size_t at = probe(key, hash);
  if (slots_[at] != 0) return slots_[at] - 1;
  auto id = static_cast<std::uint32_t>(keys_.size());
  keys_.push_back({hash, static_cast<std::uint32_t>(key_text_.size()), static_cast<std::uint32_t>(key.size()), 0, 0});
  key_text_.append(key);
  slots_[at] = id + 1;
  if (keys_.size() * 2 > slots_.size()) grow_slots();
  return id;
}

BuiltinTown BuiltinTownIndex::town_at(std::uint32_t row) const {
  std::string_view text = text_;
  std::size_t begin = rows_[row];
  std::size_t end = std::min(text.find('\n', begin), text.size());
  std::string_view line = text.substr(begin, end - begin);
  if (line.ends_with('\r') && end < text.size()) line.remove_suffix(1);
  std::vector<std::string_view> cols;
  places_detail::split_columns(line, cols);
  auto position = row_position(cols).value_or(std::pair{0.0, 0.0});
  return BuiltinTown{std::string(column(cols, 0)), std::string(column(cols, 4)), std::string(column(cols, 5)),
                     position.first, position.second, parse_unsigned_decimal(column(cols, 6)).value_or(0)};
}

std::vector<BuiltinTown> BuiltinTownIndex::find(std::string_view key) const {
  std::vector<BuiltinTown> towns;
  if (slots_.empty()) return towns;
  std::uint32_t slot = slots_[probe(key, key_hash(key))];
  if (slot == 0) return towns;
  const Key& k = keys_[slot - 1];
  towns.reserve(k.count);
  for (std::uint32_t i = k.first; i < k.first + k.count; ++i) towns.push_back(town_at(filed_[i]));
  return towns;
}

bool BuiltinTownIndex::contains(std::string_view key) const {
  return !slots_.empty() && slots_[probe(key, key_hash(key))] != 0;
}

std::vector<BuiltinTown> BuiltinTownIndex::all_towns() const {
  std::vector<BuiltinTown> towns;
  towns.reserve(rows_.size());
  for (std::uint32_t row = 0; row < rows_.size(); ++row) towns.push_back(town_at(row));
  return towns;
}

BuiltinTownIndex index_town_rows(std::string table_text) { return BuiltinTownIndex::build(std::move(table_text), nullptr); }

BuiltinTownIndex index_town_rows(std::string table_text, const std::set<std::string>& only) {
  return BuiltinTownIndex::build(std::move(table_text), &only);
}

BuiltinTownIndex BuiltinTownIndex::build(std::string table_text, const std::set<std::string>* only) {
  BuiltinTownIndex index;
  // Offsets are 32-bit: a table of 4 GiB or more is not one of ours.
  if (table_text.size() >= std::numeric_limits<std::uint32_t>::max()) return index;
  index.text_ = std::move(table_text);
  std::string_view text = index.text_;

  // About one distinct key per 45 bytes of table text and one row per 50;
  // reserving once spares the copies of growing arrays. A cut-down index
  // holds a few rows per key asked for.
  const std::size_t keys = only ? only->size() * 2 : text.size() / 45;
  index.keys_.reserve(keys);
  index.key_text_.reserve(only ? 0 : text.size() / 4);
  index.rows_.reserve(only ? keys * 4 : text.size() / 50);
  index.slots_.assign(std::bit_ceil(2 * keys + 16), 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> row_keys;  // per usable row: its key numbers
  row_keys.reserve(index.rows_.capacity());

  // Whether rows are filed under `key`: every key, or those of `only`.
  auto kept = [only](const std::string& key) { return !only || only->contains(key); };
  // A text that begins with two ASCII letters or digits has a key that
  // begins with them in lower case: a cut-down index passes over the rows
  // whose two texts both begin with a pair no key of `only` begins with,
  // without making their keys.
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  auto lower = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  std::vector<bool> pairs(only ? 0x10000 : 0);
  if (only)
    for (const std::string& key : *only)
      if (key.size() >= 2) pairs[static_cast<unsigned char>(key[0]) << 8 | static_cast<unsigned char>(key[1])] = true;
  auto may_be_kept = [&](std::string_view t) {
    if (t.size() < 2 || !alnum(t[0]) || !alnum(t[1])) return true;
    return static_cast<bool>(pairs[lower(t[0]) << 8 | lower(t[1])]);
  };
  std::vector<std::string_view> cols;
  places_detail::for_each_line(text, [&](std::string_view line) {
    if (only) {
      const std::size_t tab = line.find('\t');
      const std::string_view name = line.substr(0, tab);
      const std::string_view ascii =
          tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
      if (!may_be_kept(name) && !may_be_kept(ascii)) return;
    }
    places_detail::split_columns(line, cols);
    std::string_view name = column(cols, 0);
    if (name.empty()) return;
    std::string key = place_name_key(name);
    std::string_view ascii = column(cols, 1);
    std::string ascii_key = ascii.empty() ? std::string() : place_name_key(ascii);
    const bool second_differs = !ascii_key.empty() && ascii_key != key;
    const bool keep_first = kept(key);
    const bool keep_second = second_differs && kept(ascii_key);
    // The row's position is read last: a cut-down index skips most rows
    // on their keys alone.
    if ((!keep_first && !keep_second) || !row_position(cols)) return;
    std::uint32_t first = keep_first ? index.intern(key) : BuiltinTownIndex::kNoKey;
    std::uint32_t second = keep_second ? index.intern(ascii_key) : BuiltinTownIndex::kNoKey;
    if (first != BuiltinTownIndex::kNoKey) ++index.keys_[first].count;
    if (second != BuiltinTownIndex::kNoKey) ++index.keys_[second].count;
    index.rows_.push_back(static_cast<std::uint32_t>(line.data() - text.data()));
    row_keys.emplace_back(first, second);
  });

  // Each key's range, in order of first appearance; `first` serves as the
  // write position while the rows are filed and is put back afterwards.
  std::uint32_t total = 0;
  for (auto& key : index.keys_) {
    key.first = total;
    total += key.count;
  }
  index.filed_.resize(total);
  for (std::uint32_t row = 0; row < row_keys.size(); ++row) {
    auto [first, second] = row_keys[row];
    if (first != BuiltinTownIndex::kNoKey) index.filed_[index.keys_[first].first++] = row;
    if (second != BuiltinTownIndex::kNoKey) index.filed_[index.keys_[second].first++] = row;
  }
  for (auto& key : index.keys_) key.first -= key.count;
  return index;
}

Result<BuiltinTownIndex> load_builtin_towns() {
  auto text = gunzip_embedded_text(kBuiltinTownsAsset);
  if (!text) return std::unexpected(text.error());
  return index_town_rows(std::move(*text));
}

Result<BuiltinTownIndex> load_builtin_towns(const std::set<std::string>& only) {
  auto text = gunzip_embedded_text(kBuiltinTownsAsset);
  if (!text) return std::unexpected(text.error());
  return index_town_rows(std::move(*text), only);
}

TownExtentIndex index_town_extents(std::string_view table_text) {
  TownExtentIndex index;
  std::vector<std::string_view> cols;
  places_detail::for_each_line(table_text, [&](std::string_view line) {
    places_detail::split_columns(line, cols);
    std::string_view code = column(cols, 4);
    if (cols.size() < 5 || code.empty()) return;
    auto position = row_position(cols);
    if (!position) return;
    auto [lat, lon] = *position;
    auto [it, added] = index.try_emplace(std::string(code), CountryTownExtent{lat, lat, lon, lon});
    if (added) return;
    // Numbers only: a row with no usable coordinate was skipped above.
    CountryTownExtent& box = it->second;
    box.lat_min = std::min(box.lat_min, lat);
    box.lat_max = std::max(box.lat_max, lat);
    box.lon_min = std::min(box.lon_min, lon);
    box.lon_max = std::max(box.lon_max, lon);
  });
  return index;
}

TownExtentIndex load_builtin_town_index() {
  auto text = gunzip_embedded_text(kBuiltinTownsAsset);
  return text ? index_town_extents(*text) : TownExtentIndex{};
}

std::optional<CountryTownExtent> lookup_builtin_town_extent(std::string_view code) {
  // A function-local static: concurrent first callers wait for the one that
  // builds it, and lookups afterwards read it without a lock.
  static const TownExtentIndex index = load_builtin_town_index();
  auto it = index.find(places_detail::ascii_upper(text::trim(code)));
  if (it == index.end()) return std::nullopt;
  return it->second;
}

}  // namespace corvane
