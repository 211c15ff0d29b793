/*
 * Supplies the places tests with a vault to work on and with text forms that compare well. The
 * fixture folder is copied to a fresh test folder, and the family tree is read from that copy.
 * Gazetteers and folders are turned into sorted text or maps, so that two states can be compared
 * and a difference read in the failure message.
 */
#pragma once
// The fixture vault of the places tests and a readable dump of a gazetteer.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "files.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "places/gazetteer_json.hpp"
#include "test_support.hpp"

namespace corvane::testing {

// This is the folder in the source tree, shared by the tests, so one that writes must take the
// copy below.
inline fs::path places_fixture() { return source_dir() / "core/tests/fixtures/places/vault"; }

// A copy of the fixture vault that a test may change (loading the family
// tree raises counters.toml).
inline fs::path places_fixture_copy() {
  fs::path dir = fresh_test_dir("places") / "vault";
  // GoogleTest's ASSERT macros need a void function, so a failed copy is recorded and the path is
  // returned all the same.
  EXPECT_TRUE(copy_folder_tree(places_fixture(), dir).has_value());
  return dir;
}

// Every file below `dir` (a vault's history left out) by its path there,
// with its bytes.
inline std::map<std::string, std::string> files_under(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      // Skipping the entry alone would still let the iterator descend into the folder.
      it.disable_recursion_pending();
      continue;
    }
    // Keys use forward slashes on every platform. Folders are not listed, so an empty one leaves
    // no trace.
    if (it->is_regular_file()) files[fs::relative(it->path(), dir).generic_string()] = slurp(it->path());
  }
  return files;
}

inline FamilyTree read_tree(const fs::path& vault) {
  auto tree = read_family_tree(vault);
  EXPECT_TRUE(tree.has_value());
  // After a failed read the test goes on with an empty tree, the failure being recorded already.
  return tree ? std::move(*tree) : FamilyTree{};
}

// The quotes keep an empty text, '', apart from a missing one, -.
inline std::string opt_text(const std::optional<std::string>& t) { return t ? "'" + *t + "'" : "-"; }

inline std::string dump_coord(const std::optional<PlaceCoord>& c) {
  if (!c) return "-";
  return fmt::format("{} {} {} display={} region={} country={}", gazetteer_number_text(c->lat),
                     gazetteer_number_text(c->lon), coord_source_word(c->source), opt_text(c->display_name),
                     opt_text(c->region), opt_text(c->country));
}

// Sorting makes the dump independent of the map's own iteration order. It is byte order, so L10
// comes before L2.
template <class Map>
std::vector<std::string> sorted_keys(const Map& m) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : m) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Every field of every entry and both lookup tables, in key order.
inline std::string dump_gazetteer(const Gazetteer& g) {
  std::string out;
  for (const auto& key : sorted_keys(g.entries)) {
    const auto& e = g.entries.find(key)->second;
    out += fmt::format("entry {}\n  raw_first_seen: '{}'\n  coord: {}\n", key, e.raw_first_seen, dump_coord(e.coord));
    // An open end stays empty: a name used from 1800 on prints as 1800.. with nothing after the
    // dots.
    for (const auto& h : e.historical_names)
      out += fmt::format("  historical: '{}' {}..{}\n", h.name, h.from ? fmt::format("{}", *h.from) : "",
                         h.to ? fmt::format("{}", *h.to) : "");
    out += fmt::format("  admin: [{}]\n", fmt::join(e.admin, ", "));
    out += fmt::format("  hierarchy: county={} region={} country={} parish={}\n", opt_text(e.hierarchy.county),
                       opt_text(e.hierarchy.region), opt_text(e.hierarchy.country), opt_text(e.hierarchy.parish));
    out += fmt::format("  within: {}  off_map: {}\n", opt_text(e.within), e.off_map);
  }
  // The names are sorted but the ids under each are not, so a changed id order shows in the dump.
  for (const auto& key : sorted_keys(g.name_index))
    out += fmt::format("name '{}' -> {}\n", key, fmt::join(g.name_index.find(key)->second, " "));
  for (const auto& key : sorted_keys(g.alias_index)) {
    const auto& a = g.alias_index.find(key)->second;
    out += fmt::format("alias '{}' -> {} '{}'\n", key, a.target, a.text);
  }
  return out;
}

inline GazetteerEntry entry_named(std::string name) {
  GazetteerEntry e;
  e.raw_first_seen = std::move(name);
  return e;
}

}  // namespace corvane::testing
