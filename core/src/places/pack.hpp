#pragma once
// Offline place data: the admin-name tables (country, region and district
// names with their GeoNames codes), the installed place-data pack and its
// sorted row files, and the built-in town index used when no pack is
// installed.
//
// Everything here reads downloaded or embedded data and never fails loudly:
// malformed rows are passed over, unreadable files give empty results. The
// one log line is the warning of an unusable pack.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "result.hpp"

namespace corvane {

// --- Admin-name tables -------------------------------------------------------

// Display names in the languages of the locale tables, in this fixed order.
struct LocalizedNames {
  std::string en;
  std::string pl;
  std::string de;
  std::string fr;
  std::string es;

  bool all_empty() const { return en.empty() && pl.empty() && de.empty() && fr.empty() && es.empty(); }
  bool operator==(const LocalizedNames&) const = default;
};

// The name in the interface language, or the English one when that is empty.
std::string_view pick_localized_name(const LocalizedNames& names);

// What a country name stands for: the country, or one region of it (the
// four parts of the United Kingdom).
struct CountryByName {
  std::string country;
  std::optional<std::string> admin1;
  bool operator==(const CountryByName&) const = default;
};

// The key of the maps below that are keyed by several columns: the parts
// joined with tabs (no column holds a tab).
std::string admin_key(std::string_view a, std::string_view b);
std::string admin_key(std::string_view a, std::string_view b, std::string_view c);

// Country, admin-1 and admin-2 names read from rows of kind "C", "1" and
// "2". Name keys are stored as written (they are `place_name_key` forms in
// every table we make); codes are looked up as noted per field.
struct AdminNameTable {
  // Every country with display names, sorted by English name, one entry per
  // English name.
  std::vector<LocalizedNames> countries;
  // name key -> country code and optional admin-1 code.
  std::unordered_map<std::string, CountryByName> country_by_name;
  // admin_key(country, name key) -> admin-1 code.
  std::unordered_map<std::string, std::string> admin1_by_name;
  // admin_key(country, admin-1 code in ASCII upper case) -> the code as written.
  std::unordered_map<std::string, std::string> admin1_by_code;
  // admin_key(country, admin-1 code, name key) -> admin-2 code.
  std::unordered_map<std::string, std::string> admin2_by_name;
  // country code as written -> its regions' display names, sorted by
  // English name, one entry per English name.
  std::unordered_map<std::string, std::vector<LocalizedNames>> admin1_names_by_country;
  // country code in ASCII upper case -> display names.
  std::unordered_map<std::string, LocalizedNames> country_names_by_code;
  // admin_key(country, admin-1 code), both ASCII upper case -> display names.
  std::unordered_map<std::string, LocalizedNames> admin1_names_by_code;

  // The admin-1 code a region text names within a country: by any name
  // filed for the region, else by the code itself. Borrowed from the table.
  // (Defined with the country scope, which answers the same questions.)
  std::optional<std::string_view> admin1_code(std::string_view country, std::string_view region) const;
  // The admin-2 code of a county text within one admin-1 region.
  std::optional<std::string_view> admin2_code(std::string_view country, std::string_view admin1,
                                              std::string_view county) const;

  // True when it has no country, admin-1 or admin-2 name at all.
  bool has_no_names() const {
    return country_by_name.empty() && admin1_by_name.empty() && admin2_by_name.empty();
  }
};

// Columns 5 to 9 of a "C" or "1" row, each trimmed; missing ones empty.
LocalizedNames localized_names_from_row(const std::vector<std::string_view>& columns);

// Reads a whole table (rows split at tabs, lines at line feeds, a carriage
// return before a line feed dropped). Rows of unknown kinds, with a kind
// column longer than one byte or with too few columns are skipped.
AdminNameTable parse_admin_names(std::string_view text);
// The same cut down for look-ups of `texts` alone (country, region and
// county texts and names, as settling looks them up: admin1_code,
// admin2_code and the country scope of each): every country row, and the
// region and county rows filed under one of their name keys or, for a
// region, its code. Those look-ups answer as over the whole table.
AdminNameTable parse_admin_names_for(std::string_view text, const std::vector<std::string>& texts);

// The table built into the program, read on the first call (concurrent
// first callers wait) and shared read-only for the rest of the process. A
// damaged embedded table gives an empty table, silently.
const AdminNameTable& builtin_admin_names();

// --- The place-data pack -------------------------------------------------------

inline constexpr std::uint32_t kPlacePackFormat = 3;

// One places.tsv row. `via_alias` is set when the row was reached through
// aliases.tsv.
struct PackPlace {
  std::string key;
  std::string name;
  std::string country;
  std::string admin1;
  std::string admin2;
  std::string feature;
  std::vector<std::string> alt_names;
  double lat = 0;
  double lon = 0;
  std::uint64_t population = 0;
  bool via_alias = false;
  bool operator==(const PackPlace&) const = default;
};

// A row as it stands in a file: the offset where it begins and its text
// without the line feed (invalid UTF-8 replaced by U+FFFD).
struct PackRowHit {
  std::uint64_t offset = 0;
  std::string text;
  bool operator==(const PackRowHit&) const = default;
};

// A row read at an offset: its text and the offset just past its line feed.
// A row longer than kMaxPackRowBytes is malformed: `too_long` is set, the
// text is empty and `next` still points past it.
struct PackRowRead {
  std::string text;
  std::uint64_t next = 0;
  bool too_long = false;
};

// Rows are downloaded input: one longer than this is malformed, and a probe
// for the start of a row gives up after this many bytes.
inline constexpr std::size_t kMaxPackRowBytes = 64 * 1024;

// One sorted table of a pack, opened for reading and never loaded whole.
// Lookups binary-search it by byte offset. A lookup holds the file's lock
// for its whole run (seek and read share the one file position), so
// lookups in one file queue and lookups in different files run in parallel.
class PackRowFile {
 public:
  static Result<std::unique_ptr<PackRowFile>> open(const std::filesystem::path& path);
  ~PackRowFile();
  PackRowFile(const PackRowFile&) = delete;
  PackRowFile& operator=(const PackRowFile&) = delete;

  // The file's length when it was opened.
  std::uint64_t length() const { return length_; }

  using Lock = std::unique_lock<std::mutex>;
  Lock lock() const { return Lock(mutex_); }

  // The row that begins at `offset`, nothing at or past the end, or an
  // input/output error. The caller holds the lock it passes.
  Result<std::optional<PackRowRead>> read_row_at(const Lock& held, std::uint64_t offset) const;

  // Every row whose column 1 (the text before the first tab) equals `key`
  // byte for byte, in file order. A read error ends the lookup with the
  // rows found so far; over-long rows are passed over.
  std::vector<PackRowHit> rows_with_key(std::string_view key) const;

  // The first rows, at most `limit`, whose text begins with `prefix`.
  std::vector<PackRowHit> rows_with_prefix(std::string_view prefix, std::size_t limit) const;

 private:
  struct Handle;
  PackRowFile() = default;
  std::vector<PackRowHit> find_rows(std::string_view probe, bool whole_row, std::size_t limit) const;

  mutable std::mutex mutex_;
  std::unique_ptr<Handle> handle_;
  std::uint64_t length_ = 0;
};

// One opened pack. Shared by reference counting: a job keeps reading the
// pack it holds after the slot below has been given another.
struct PlacePack {
  AdminNameTable admin;
  std::string source;
  std::uint64_t places = 0;   // counts the manifest declares
  std::uint64_t aliases = 0;
  std::uint32_t format = kPlacePackFormat;
  std::unique_ptr<PackRowFile> places_file;
  std::unique_ptr<PackRowFile> aliases_file;
  std::unique_ptr<PackRowFile> by_region_file;

  // Reads MANIFEST.toml (at most 64 KiB) and admin_names.tsv (at most
  // 64 MiB; missing, larger or unreadable gives an empty table) and opens
  // the three row files. Fails on an unreadable manifest, a format other
  // than 3, or a row file that cannot be opened.
  static Result<std::shared_ptr<const PlacePack>> open(const std::filesystem::path& folder);

  // A places.tsv row as a place; nothing when it has fewer than 9 columns,
  // a coordinate that does not parse, is not finite or lies outside
  // ±90/±180, or is longer than kMaxPackRowBytes.
  static std::optional<PackPlace> parse_place_row(std::string_view row);

  // Every place that carries `name` (by its key) as its own name, in
  // places.tsv order, then every place reached through an alternate name,
  // in aliases.tsv order, each place once.
  std::vector<PackPlace> search_name(std::string_view name) const;

  // Up to 30 display names of places of one admin-1 region whose key begins
  // with the key of `typed`, in file order (for type-ahead lists).
  std::vector<std::string> names_in_region(std::string_view country, std::string_view admin1,
                                           std::string_view typed) const;
};

// The files a pack folder holds; an install takes no others.
bool is_place_pack_file(std::string_view name);

// Reads a pack folder through before it replaces the installed one: it
// must open, every row of its three tables must be a row of its kind
// (places.tsv rows parse as places, aliases point at the start of a
// places.tsv row, region rows have their four columns), each table sorted
// as the lookups need, and the manifest's counts must be the tables'. A
// pack that opens but fails here would answer nothing, silently. Gives the
// place count, or what is wrong ("places.tsv row 7: …").
Result<std::uint64_t> check_place_pack(const std::filesystem::path& folder);

// What MANIFEST.toml says. Not read as TOML: each line with "=" is split at
// its first "=", key and value trimmed, double quotes stripped from the
// value's ends; a later line wins; unknown keys are ignored.
struct PackManifest {
  std::uint32_t format = 0;
  std::uint64_t places = 0;
  std::uint64_t aliases = 0;
  std::string source;
};
PackManifest parse_pack_manifest(std::string_view text);

// <program data folder>/geodata/places-v3.
std::filesystem::path place_pack_dir();

// The process-wide pack slot. The slot's lock is held only to copy or
// replace a reference, never during file work.
//
// reload_place_pack opens the pack in place_pack_dir() and puts the outcome
// (the pack, or nothing) into the slot. A folder that is missing or not a
// folder gives nothing silently. A broken pack gives nothing and is
// remembered by the sizes and times of its five files: the warning
// "place pack at {} not usable: {}" is logged once for each state of those
// files, and installed_place_pack does not try it again until they change.
std::shared_ptr<const PlacePack> reload_place_pack();
// The pack in the slot, else reload_place_pack() unless the folder is the
// broken one already tried.
std::shared_ptr<const PlacePack> installed_place_pack();
// Empties the slot and forgets a broken pack (before the pack folder is
// replaced; jobs keep the pack they hold).
void unload_place_pack();

// The admin-name table lookups must use: the pack's when there is a pack
// with at least one country, admin-1 or admin-2 name; the built-in one
// otherwise. Decided anew at each call.
const AdminNameTable& effective_admin_names(const std::shared_ptr<const PlacePack>& pack);

// --- The built-in town index ----------------------------------------------------

struct BuiltinTown {
  std::string name;
  std::string country;
  std::string admin1;
  double lat = 0;
  double lon = 0;
  std::uint64_t population = 0;
  bool operator==(const BuiltinTown&) const = default;
};

// name key -> the towns filed under it, in table order. A town whose two
// spellings give different keys is filed under both.
//
// Built once per job from a quarter of a million rows, so it is laid out
// for few allocations and little memory (touching fresh memory is what
// such a build mostly pays for): it keeps the table text, one entry per
// usable row (where its line begins), the rows filed under each key as one
// array grouped by key, and an open-addressing table from key to range.
// Towns are made from their row when found. It must answer exactly as a
// hash map from key to a list of towns, each list in table order.
class BuiltinTownIndex {
 public:
  // The towns filed under `key`, in table order; empty when none.
  std::vector<BuiltinTown> find(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Number of keys.
  std::size_t size() const { return keys_.size(); }
  // Every usable row as a town, once each, in table order.
  std::vector<BuiltinTown> all_towns() const;

 private:
  friend BuiltinTownIndex index_town_rows(std::string text);
  friend BuiltinTownIndex index_town_rows(std::string text, const std::set<std::string>& only);
  // Both of those: every usable row, or those filed under a key of `only`.
  static BuiltinTownIndex build(std::string text, const std::set<std::string>* only);
  static constexpr std::uint32_t kNoKey = 0xFFFFFFFF;
  struct Key {
    std::size_t hash = 0;
    std::uint32_t text = 0;    // where its text begins in key_text_
    std::uint32_t length = 0;
    std::uint32_t first = 0;   // its range in filed_
    std::uint32_t count = 0;
  };
  // The slot that holds `key`, or the empty slot where probing for it ends.
  std::size_t probe(std::string_view key, std::size_t hash) const;
  // The key's number, adding the key when it is new.
  std::uint32_t intern(std::string_view key);
  void grow_slots();
  BuiltinTown town_at(std::uint32_t row) const;

  std::string text_;                  // the table
  std::vector<std::uint32_t> rows_;   // where each usable row's line begins in text_
  std::vector<std::uint32_t> filed_;  // rows, grouped by key
  std::string key_text_;              // every key's text, one after the other
  std::vector<Key> keys_;             // in order of first appearance
  std::vector<std::uint32_t> slots_;  // key number + 1, or 0 for an empty slot
};

// Indexes rows of seven tab-separated columns: name, ASCII name, latitude,
// longitude, country, admin-1 code, population. Rows without a name or with
// an unusable coordinate (as for pack rows) are skipped; a population that
// is not a number reads 0. The index keeps the text.
BuiltinTownIndex index_town_rows(std::string text);
// The same index cut down to the keys in `only`: find and contains answer
// for those exactly as the whole index does, and find nothing for any
// other key; all_towns and size cover the rows and keys kept. A batch that
// knows every key it will look up skips interning a quarter of a million
// keys it never asks for (most of the whole index's cost and memory).
BuiltinTownIndex index_town_rows(std::string text, const std::set<std::string>& only);

// A fresh index of the town table built into the program, or an error when
// the embedded table cannot be decompressed or is not UTF-8. The caller owns
// it; nothing is cached.
Result<BuiltinTownIndex> load_builtin_towns();
// The same cut down to the keys in `only` (index_town_rows above).
Result<BuiltinTownIndex> load_builtin_towns(const std::set<std::string>& only);

// The embedded asset paths of the two built-in tables.
inline constexpr std::string_view kBuiltinAdminNamesAsset = "places/admin_names.tsv.gz";
inline constexpr std::string_view kBuiltinTownsAsset = "places/c500_trim.tsv.gz";

// A decimal coordinate that is finite and within `limit` (90 or 180) in
// magnitude; an optional leading sign.
std::optional<double> parse_coordinate(std::string_view text, double limit);

}  // namespace corvane
