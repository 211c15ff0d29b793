#pragma once
// Where on the map a country lies: the bounding box of its towns in the
// built-in town table, by two-letter country code.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane {

// The smallest latitude/longitude box holding every town of a country, in
// degrees. Longitudes are not wrapped at the antimeridian.
struct CountryTownExtent {
  double lat_min = 0;
  double lat_max = 0;
  double lon_min = 0;
  double lon_max = 0;
  bool operator==(const CountryTownExtent&) const = default;
};

// Country code (the table's field, byte for byte) -> its box.
using TownExtentIndex = std::unordered_map<std::string, CountryTownExtent>;

// The box of a country code: trimmed, ASCII letters upper-cased, then
// looked up exactly ("pl" and " PL " find PL; "POL" or "Poland" nothing).
// The first lookup in the process builds the index; others wait for it.
std::optional<CountryTownExtent> lookup_builtin_town_extent(std::string_view code);

// The boxes of the embedded town table; empty when the table does not
// decode. Built once by the first lookup.
TownExtentIndex load_builtin_town_index();

// The boxes of town rows in the table's layout (latitude, longitude and
// country code in fields 2, 3 and 4). A line with fewer than five fields,
// an unusable number or an empty code is skipped.
TownExtentIndex index_town_extents(std::string_view table_text);

}  // namespace corvane
