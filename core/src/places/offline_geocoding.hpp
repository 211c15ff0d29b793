#pragma once
// Geocoding against the offline place data (the installed place-data pack,
// else the built-in towns), with the source and its tables opened once for
// a whole batch; and the place note a place text designates.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/note_parsers.hpp"
#include "places/gazetteer.hpp"
#include "places/place_query.hpp"

namespace corvane {

// The answer for one GeocodeTarget: its key unchanged, the coordinate found.
struct GeocodeResult {
  std::string key;
  std::optional<PlaceCoord> coord;
  bool operator==(const GeocodeResult&) const = default;
};

// One answer per query, in order: the installed place-data pack, or the
// built-in tables when none is installed.
std::vector<std::optional<PlaceCoord>> geocode_offline_all(const std::vector<PlaceQuery>& queries);

// The built-in tables a batch's offline geocoding reads, read ahead (on a
// thread of the caller's while it does other work): the texts of the
// towns' table and of the region and country names. Nothing is read when a
// place-data pack is installed.
struct OfflineTablesRead {
  std::optional<std::string> towns_text;
  std::optional<std::string> admin_text;
};
OfflineTablesRead read_offline_tables_ahead();
// geocode_offline_all with the tables read ahead: the same answers.
std::vector<std::optional<PlaceCoord>> geocode_offline_all(const std::vector<PlaceQuery>& queries,
                                                           OfflineTablesRead ahead);

// One result per target, in target order (source geonames where found).
// Blocks while the source opens; never fails.
std::vector<GeocodeResult> geocode_targets_offline(const std::vector<GeocodeTarget>& targets);

// The note a place text designates: with an index, the note whose id is the
// place-note id the text resolves to; else (or when no note has that id)
// among the notes of the text's name key, one with an id before one
// without, then the smallest id by bytes, then the first listed.
std::optional<PlaceNote> find_place_note_for_text(std::string_view text, const std::vector<PlaceNote>& notes,
                                                  const Gazetteer* index);

}  // namespace corvane
