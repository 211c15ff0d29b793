#pragma once
// A place text in structured form (its own name and the larger units that
// contain it) and the coordinate record a look-up gives back.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/coord_source.hpp"
#include "model/place_hierarchy.hpp"

namespace corvane {

// Where a place lies and where that came from.
struct PlaceCoord {
  double lat = 0;
  double lon = 0;
  CoordSource source = CoordSource::Manual;
  std::optional<std::string> display_name;
  std::optional<std::string> region;
  std::optional<std::string> country;
  bool operator==(const PlaceCoord&) const = default;
};

// A place to look up outside the vault's own notes.
struct PlaceQuery {
  std::string name;
  PlaceHierarchy hierarchy;
  bool operator==(const PlaceQuery&) const = default;
};

// The comma pieces of a place text (U+002C only), each trimmed of white
// space, empty pieces dropped; slices of `text`.
std::vector<std::string_view> split_place_text(std::string_view text);

// The first piece is the name; the last up to four pieces, from the end,
// are country, region, county and parish. Pieces between the name and the
// fourth-to-last are ignored.
PlaceQuery split_place_text_levels(std::string_view text);

}  // namespace corvane
