// Changes to a built gazetteer: coordinates by name, demoting pack
// coordinates, removing and rekeying entries.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "logging.hpp"
#include "model/place_name_key.hpp"
#include "places/gazetteer.hpp"
#include "places/place_notes_scan.hpp"
#include "text.hpp"
#include "vault/counters.hpp"

namespace corvane {

namespace {

constexpr const char* kGazetteerMaintenanceLog = "corvane_core::places";
constexpr std::uint64_t kMaxNumber = std::numeric_limits<std::uint64_t>::max();

// The number of a new place above `floor` (and the vault's place counter),
// or none when it would pass the largest 64-bit number.
std::optional<std::uint64_t> next_place_number(const std::filesystem::path& root, std::uint64_t floor) {
  // Without a vault root there is no counter to ask, so the number is `floor` plus one: 41 gives
  // 42. The largest value is caught first because adding one to it would wrap to 0.
  if (root.empty()) {
    if (floor == kMaxNumber) return std::nullopt;
    return floor + 1;
  }
  // The counter refuses once it cannot grow: no number is given twice.
  auto n = bump_id_counter(root, IdKind::Place, floor);
  // An answer at or below `floor` is refused too, since an existing entry may already hold that
  // number.
  if (!n || *n <= floor) return std::nullopt;
  return *n;
}

}  // namespace

// Sets the coordinate on the first entry filed under the name, or on a new "L" entry when there is
// none. A text with an empty name key or a coordinate that coord_is_valid rejects changes nothing.
// A null `coord` clears the stored coordinate.
void Gazetteer::set_coord_for_name(std::string_view text, std::optional<PlaceCoord> coord) {
  std::string name_key = place_name_key(text);
  if (name_key.empty()) return;
  if (coord && !coord_is_valid(coord->lat, coord->lon)) return;
  std::string key;
  if (const std::string* first = first_id_for_key(name_key)) {
    key = *first;
  } else {
    auto number = next_place_number(root, highest_place_number(entries));
    if (!number) {
      LOG_WARN(kGazetteerMaintenanceLog, "no place number left for {}: the place is not added", text);
      return;
    }
    key = fmt::format("L{}", *number);
  }
  // The entry is copied, changed and put back whole, so its other fields survive. An id without an
  // entry starts one from the trimmed text.
  GazetteerEntry entry;
  if (auto e = entries.find(key); e != entries.end())
    entry = e->second;
  else
    entry.raw_first_seen = std::string(text::trim(text));
  // A position of its own ends both other states, lying within another place and being off the
  // map. Clearing a coordinate leaves those two as they are.
  if (coord) {
    entry.within.reset();
    entry.off_map = false;
  }
  entry.coord = std::move(coord);
  entries.insert_or_assign(key, std::move(entry));
  file_name(name_key, key);
}

// Tries `text` as an entry key before trying it as a name. The result says whether the entry has a
// coordinate, not whether one was demoted: a Manual one is kept and still gives true.
bool Gazetteer::demote_pack_coord(std::string_view text) {
  if (entries.empty()) return false;
  std::string key;
  if (entries.contains(text)) {
    key = std::string(text);
  } else if (const std::string* first = first_id_for_key(place_name_key(text))) {
    key = *first;
  } else {
    return false;
  }
  auto e = entries.find(key);
  if (e == entries.end()) return false;
  auto& entry = e->second;
  if (!entry.within && entry.coord && entry.coord->source == CoordSource::GeoNames)
    entry.coord->source = CoordSource::Guessed;
  return entry.coord.has_value();
}

// The name and alias indexes are not touched here, so a caller that removes entries has to reindex
// afterwards, as rekey_entries_to_notes does once after its loop.
std::optional<GazetteerEntry> Gazetteer::remove_entry(std::string_view key) {
  auto e = entries.find(key);
  if (e == entries.end()) return std::nullopt;
  GazetteerEntry out = std::move(e->second);
  entries.erase(e);
  return out;
}

void Gazetteer::drop_uncoordinated_unlinked() {
  std::erase_if(entries, [](const auto& item) { return !item.second.coord && !is_place_note_id(item.first); });
  reindex();
}

void Gazetteer::rekey_entries_to_notes(const std::filesystem::path& vault_root) {
  TextMap<std::string> note_of_name;
  for (const auto& note : read_place_notes(vault_root)) {
    if (note.id.empty()) continue;
    auto [it, inserted] = note_of_name.try_emplace(place_name_key(note.name), note.id);
    // When notes share a name key, the id that place_id_order puts first wins, whatever order the
    // notes were read in.
    if (!inserted && place_id_order(note.id, it->second)) it->second = note.id;
  }
  // The keys are copied out first because the loop below erases from and inserts into `entries`,
  // which must not happen while iterating over it.
  std::vector<std::string> collected;
  for (const auto& [key, entry] : entries)
    if (!is_note_id_text(key)) collected.push_back(key);
  // Byte order, so which of two keys for one note arrives first never
  // depends on the hash map.
  std::sort(collected.begin(), collected.end());
  for (const auto& key : collected) {
    auto target = note_of_name.find(key);
    if (target == note_of_name.end()) continue;
    const std::string& id = target->second;
    auto moved = remove_entry(key);
    // An entry already stored under the note's id wins; the moved one is then discarded.
    if (moved && !entries.contains(id)) entries.emplace(id, std::move(*moved));
    for (auto& [alias, item] : alias_index)
      if (item.target == key) item.target = id;
  }
  reindex();
}

std::vector<GeocodeTarget> Gazetteer::entries_without_coordinates() const {
  std::vector<GeocodeTarget> out;
  for (const auto& [key, e] : entries) {
    if (e.off_map) continue;
    // A Guessed coordinate counts as missing, so the place is offered for geocoding again.
    if (e.coord && e.coord->source != CoordSource::Guessed) continue;
    out.push_back(GeocodeTarget{key, PlaceQuery{e.raw_first_seen, e.hierarchy}});
  }
  std::sort(out.begin(), out.end(), [](const GeocodeTarget& a, const GeocodeTarget& b) { return a.key < b.key; });
  return out;
}

void Gazetteer::set_entry_coord(std::string_view key, std::optional<PlaceCoord> coord) {
  auto e = entries.find(key);
  if (e == entries.end()) return;
  if (coord) {
    e->second.within.reset();
    e->second.off_map = false;
  }
  e->second.coord = std::move(coord);
}

void Gazetteer::store_geocoded_coord(std::string_view key, PlaceCoord coord) {
  // A found position off the globe is no position.
  if (!coord_is_valid(coord.lat, coord.lon)) return;
  auto e = entries.find(key);
  // A coordinate set by hand is never replaced by a geocoded one.
  if (e != entries.end() && e->second.coord && e->second.coord->source == CoordSource::Manual) return;
  set_entry_coord(key, std::move(coord));
}

}  // namespace corvane
