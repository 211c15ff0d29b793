/*
 * Turns batches of place queries into coordinates from offline data, and picks the note a place
 * text designates. A batch gathers the names it will search, opens one PlaceSource for them all,
 * then geocodes the queries in order against it, so answers line up with queries by index. The
 * table texts can be read beforehand and handed in; otherwise both start unset. Note lookup is
 * separate and uses just the notes and index passed to it.
 */
#include "places/offline_geocoding.hpp"

#include <thread>

#include "model/place_name_key.hpp"
#include "places/gunzip.hpp"
#include "places/pack.hpp"
#include "places/query.hpp"
#include "places/settle.hpp"

namespace corvane {

std::vector<std::optional<PlaceCoord>> geocode_offline_all(const std::vector<PlaceQuery>& queries) {
  return geocode_offline_all(queries, OfflineTablesRead{});
}

OfflineTablesRead read_offline_tables_ahead() {
  OfflineTablesRead read;
  if (installed_place_pack()) return read;
  // Two streams, read side by side: a small import waits for them.
  std::thread admin([&read] {
    // Each thread writes its own member of `read`, so neither needs a lock.
    if (auto text = gunzip_embedded_text(kBuiltinAdminNamesAsset)) read.admin_text = std::move(*text);
  });
  if (auto text = gunzip_embedded_text(kBuiltinTownsAsset)) read.towns_text = std::move(*text);
  // The thread holds a reference to `read`, so it must end before `read` is returned.
  admin.join();
  return read;
}

std::vector<std::optional<PlaceCoord>> geocode_offline_all(const std::vector<PlaceQuery>& queries,
                                                           OfflineTablesRead ahead) {
  std::vector<std::optional<PlaceCoord>> coords;
  coords.reserve(queries.size());
  // Every name the batch searches: each query's own and the texts of its
  // levels, which settling looks up by name too (settle_in_source). The
  // built-in towns are indexed only under the keys these ask for.
  std::vector<std::string> names;
  names.reserve(queries.size());
  for (const auto& query : queries) {
    names.push_back(query.name);
    for (const auto& [level, text] : query.hierarchy.levels())
      if (text) names.emplace_back(*text);
  }
  PlaceSource offline = PlaceSource::installed_for(names, std::move(ahead.towns_text), std::move(ahead.admin_text));
  for (const auto& query : queries) coords.push_back(geocode_offline(offline, query));
  return coords;
}

std::vector<GeocodeResult> geocode_targets_offline(const std::vector<GeocodeTarget>& targets) {
  std::vector<GeocodeResult> results;
  // With no targets, the source is never opened.
  if (targets.empty()) return results;
  std::vector<PlaceQuery> queries;
  queries.reserve(targets.size());
  for (const GeocodeTarget& target : targets) queries.push_back(target.query);
  std::vector<std::optional<PlaceCoord>> coords = geocode_offline_all(queries);
  results.reserve(targets.size());
  // Index i pairs target and answer because the batch pushes one entry per query, even when
  // nothing is found.
  for (std::size_t i = 0; i < targets.size(); ++i) results.push_back({targets[i].key, std::move(coords[i])});
  return results;
}

std::optional<PlaceNote> find_place_note_for_text(std::string_view text, const std::vector<PlaceNote>& notes,
                                                  const Gazetteer* index) {
  if (index) {
    if (auto id = index->resolve_text_to_id(text); id && is_place_note_id(*id))
      for (const PlaceNote& note : notes)
        if (note.id == *id) return note;
  }
  const std::string key = place_name_key(text);
  const PlaceNote* chosen = nullptr;
  for (const PlaceNote& note : notes) {
    if (place_name_key(note.name) != key) continue;
    if (!chosen) {
      chosen = &note;
      continue;
    }
    // Ids "", "b", "a", "a" under one key choose "", then "b", then the first "a"; a tie keeps the
    // earlier note.
    const bool better = chosen->id.empty() ? !note.id.empty() : (!note.id.empty() && note.id < chosen->id);
    if (better) chosen = &note;
  }
  if (!chosen) return std::nullopt;
  return *chosen;
}

}  // namespace corvane
