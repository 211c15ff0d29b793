#pragma once
// The country a place text leaves unsaid: many files end a place with its
// state, province or county ("Reno, Washoe Co., NV", "Munich, Bavaria"),
// and the last piece is then no country. The admin-name tables know which
// country such a region lies in.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "places/pack.hpp"
#include "places/place_query.hpp"

namespace corvane {

// The regions of an admin-name table by the words that name them across
// all countries: admin-1 names and letter codes, admin-2 names. Borrows the
// table, which must outlive it.
class RegionNames {
 public:
  explicit RegionNames(const AdminNameTable& table);

  // The levels a place text's last piece leaves out, when that piece is no
  // country but names one region of the world: an admin-1 region (by a name
  // or a letter code) gives its country's name; else an admin-2 region
  // gives its admin-1 region's name and its country's. Names are the
  // tables' English display names. Nothing when the piece names a country,
  // no region, or regions of more than one country or admin-1 region.
  std::vector<std::string> missing_levels(std::string_view last_piece) const;

 private:
  struct Region {
    std::string country, admin1;
    bool operator==(const Region&) const = default;
  };
  const AdminNameTable& table_;
  std::unordered_map<std::string, std::vector<Region>> admin1_;  // name key or upper-case code
  std::unordered_map<std::string, std::vector<Region>> admin2_;  // name key
};

// The regions of the built-in table, made on the first call and shared.
const RegionNames& builtin_region_names();

// split_place_text_levels of the text with the levels its last piece
// leaves out appended, so that "Springfield, IL" reads as Springfield in
// the region IL of the United States. A text that ends with a country, or
// whose last piece is no region or an ambiguous one, reads as before.
PlaceQuery split_place_text_levels_with_country(std::string_view text, const RegionNames& regions);

}  // namespace corvane
