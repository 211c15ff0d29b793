#pragma once
// Where a place's coordinates came from.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

enum class CoordSource : std::uint8_t { Manual = 0, GeoNames = 1, Online = 2, Guessed = 3 };

// "manual", "geonames", "online", "guessed".
std::string_view coord_source_word(CoordSource source);
// The exact word (case-sensitive, untrimmed); none for anything else.
std::optional<CoordSource> coord_source_from_word(std::string_view word);

}  // namespace corvane
