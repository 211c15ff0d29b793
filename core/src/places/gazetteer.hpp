#pragma once
// The vault's place store: the gazetteer's records (what places.json holds)
// and the in-memory index over them, with the lookups every place question
// goes through. The JSON form lives in places/gazetteer_json.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/coord_source.hpp"
#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "notes/note_parsers.hpp"
#include "places/place_query.hpp"

namespace corvane {

// ---------------------------------------------------------------------------
// Stored records.

// A latitude and longitude every reader accepts: finite, within ±90 and
// ±180. Readers refuse anything else, so a written gazetteer always reads
// back.
bool coord_is_valid(double lat, double lon);

struct GazetteerEntry {
  std::string raw_first_seen;
  std::optional<PlaceCoord> coord;
  std::vector<HistoricalName> historical_names;
  std::vector<std::string> admin;  // name keys of the hierarchy levels, in level order
  PlaceHierarchy hierarchy;
  std::optional<std::string> within;
  bool off_map = false;
  bool operator==(const GazetteerEntry&) const = default;
};

// ---------------------------------------------------------------------------
// Keys and answers.

// Hash and equality that also take string_view, so lookups never copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// "L" followed by one or more ASCII digits (L7, L0012).
bool is_place_note_id(std::string_view key);
// The order of keys in a name list: place-note ids whose number fits in 64
// bits, by number, first; ties and all other keys by bytes.
bool place_id_order(std::string_view a, std::string_view b);

struct GeocodeTarget {
  std::string key;
  PlaceQuery query;
  bool operator==(const GeocodeTarget&) const = default;
};

struct PrefixMatch {
  std::string id;
  std::size_t parts = 0;
  bool via_alias = false;
  std::string name_key;  // the key that matched (its list holds the namesakes)
  bool operator==(const PrefixMatch&) const = default;
};

struct AliasTarget {
  std::string target;  // entry key of the note that declared the alias
  std::string text;    // the alias as written, trimmed
  bool operator==(const AliasTarget&) const = default;
};

struct PlaceChoice {
  std::string_view id;  // the entry key, borrowed from the gazetteer
  std::string name;
  std::optional<std::string> note_id;
  std::optional<std::string> qualifier;
  bool operator==(const PlaceChoice&) const = default;
};


struct LocatedPlace {
  enum class Kind : std::uint8_t { Resolved = 0, Matched = 1 };
  Kind kind = Kind::Resolved;
  std::string id;
  const PlaceCoord* coord = nullptr;  // inside the gazetteer; valid while it is unchanged
};

struct PlaceLabelKey {
  enum class Form : std::uint32_t { Note = 0, Entry = 1 };
  Form form = Form::Note;
  std::string text;
  bool operator==(const PlaceLabelKey&) const = default;
};
struct PlaceLabelKeyHash {
  std::size_t operator()(const PlaceLabelKey& k) const noexcept {
    return std::hash<std::string_view>{}(k.text) * 31 + static_cast<std::size_t>(k.form);
  }
};

struct RecheckPlace {
  std::string key;
  std::string name;
  PlaceHierarchy hierarchy;
  bool operator==(const RecheckPlace&) const = default;
};

// ---------------------------------------------------------------------------
// The index.

class Gazetteer : public PlaceLookup {
 public:
  std::filesystem::path root;  // the vault; empty when not tied to one
  TextMap<GazetteerEntry> entries;
  TextMap<std::vector<std::string>> name_index;  // name key -> entry keys in place_id_order
  TextMap<AliasTarget> alias_index;              // alias key -> declaring note
  // Place-note id -> the vault-relative file of its first note in scan
  // order, as the load found it (a note saved since is added when its id
  // was new). A lead, not a truth: find_place_note_by_id checks the file.
  TextMap<std::string> note_paths;

  // Adds or replaces the note's entry and files its name and aliases.
  void add_place_note(const PlaceNote& note);
  // Rebuilds name_index from entries and drops aliases of vanished entries.
  void reindex();
  // Files `key` under `name_key`, keeping the list in place_id_order.
  void file_name(const std::string& name_key, const std::string& key);
  // Takes `key` out of the list of `name_key` (a list left empty goes).
  void unfile_name(std::string_view name_key, std::string_view key);

  // --- Resolution of place texts.
  PlaceResolution resolve_text(std::string_view text) const override;
  // resolve_text, also giving place_name_key of the whole text (computed on
  // the way, so callers that need it pay nothing more).
  PlaceResolution resolve_text_keyed(std::string_view text, std::string& whole_key) const;
  // The single best entry key (not only place-note ids).
  std::optional<std::string> resolve_text_to_id(std::string_view text) const;
  std::optional<PrefixMatch> match_longest_prefix(std::string_view text, bool accept_uncoordinated) const;
  std::vector<std::string> namesake_candidates(const PrefixMatch& match, std::string_view text) const;
  std::size_t qualifier_score(const std::vector<std::string>& qualifier_keys, std::string_view id) const;
  // The first key filed under a name key (already normalised).
  const std::string* first_id_for_key(std::string_view name_key) const;
  // The coordinate to draw: present, not guessed, entry not off the map.
  const PlaceCoord* coord_for_id(std::string_view id) const override;
  // The reference's own id when it names an entry.
  const std::string* linked_id_of_ref(const PlaceRef& ref) const override;
  std::optional<PlaceHierarchy> hierarchy_of_id(std::string_view id) const override;
  std::optional<std::string> within_of_id(std::string_view id) const override;
  // The entry's levels joined with " · ".
  std::optional<std::string> hierarchy_label(std::string_view id) const override;

  // --- What the family graph asks of the place store.
  std::optional<std::string> resolve_single(std::string_view text) const override;
  // A text's usable map coordinate (see locate_place_text).
  std::optional<Located> locate_text(std::string_view text) const override;
  std::optional<RegionCountry> region_and_country_of_text(std::string_view text) const override;
  std::optional<RegionCountry> region_country_for_id(std::string_view id) const override;
  // place_choices with the graph's counts (places/place_choices.hpp).
  std::vector<PlaceUse> collect_place_uses(const FamilyTree& tree) const override;
  bool has_historical_names_for_id(std::string_view id) const override;

  // --- Lists.
  std::vector<PlaceChoice> place_choices() const;
  // The choices of one name list (the ids filed under one name key), as
  // place_choices gives them.
  void name_list_choices(const std::vector<std::string>& ids, std::vector<PlaceChoice>& out) const;
  std::vector<NamesakeGroup> find_namesake_groups() const override;
  std::vector<NamesakeGroup> find_indistinguishable_groups() const override;
  // The groups of one name list, as the two finders give them.
  void namesake_groups_of_list(const std::vector<std::string>& ids, std::vector<NamesakeGroup>& out) const;
  void indistinguishable_groups_of_list(const std::vector<std::string>& ids, std::vector<NamesakeGroup>& out) const;

  // --- Map queries.
  std::optional<LocatedPlace> locate_ref(const PlaceRef& ref) const;
  std::optional<LocatedPlace> locate_place_text(std::string_view text) const;
  // The country text of most coordinates, when more than two carry it;
  // equal counts go to the smallest text.
  std::optional<std::string> prevailing_country() const;
  std::vector<std::pair<std::string, std::string>> guessed_coord_places() const override;
  // In key order.
  std::vector<RecheckPlace> places_to_recheck() const;
  std::unordered_map<PlaceLabelKey, std::string, PlaceLabelKeyHash> within_links() const;
  bool has_historical_names() const;

  // --- Maintenance.
  void set_coord_for_name(std::string_view text, std::optional<PlaceCoord> coord);
  bool demote_pack_coord(std::string_view text);
  std::optional<GazetteerEntry> remove_entry(std::string_view key);
  void drop_uncoordinated_unlinked();
  void rekey_entries_to_notes(const std::filesystem::path& vault_root);

  // --- Geocoding targets.
  // Entries on the map without a coordinate, or with a guessed one, by key.
  std::vector<GeocodeTarget> entries_without_coordinates() const;
  void set_entry_coord(std::string_view key, std::optional<PlaceCoord> coord);
  // Stores a found coordinate unless the entry's coordinate is manual.
  void store_geocoded_coord(std::string_view key, PlaceCoord coord);

 private:
  PlaceResolution resolve_with_key(std::string_view text, std::string* whole_key) const;
};

// The vault's places.json (ignored when unusable), then its place notes.
Gazetteer load_place_index(const std::filesystem::path& vault_root);

// The first place note of `id` in scan order (read_place_notes): the one
// file `index.note_paths` names when it still reads as a place note of that
// id, else a scan of every place note. Nothing when no note has the id.
std::optional<PlaceNote> find_place_note_by_id(const Gazetteer& index, const std::filesystem::path& vault_root,
                                               std::string_view id);

// The `within` key of a note (a text, trimmed, not blank) and its
// `on_map: false` mark.
std::optional<std::string> place_note_within(const PlaceNote& note);
bool place_note_off_map(const PlaceNote& note);

// The highest number among keys that read as place ids ("L9", "@L15@");
// 0 when none.
std::uint64_t highest_place_number(const TextMap<GazetteerEntry>& entries);

}  // namespace corvane
