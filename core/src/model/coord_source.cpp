/*
 * Converts coordinate sources to and from words through one table indexed by the enum value, so
 * table and enum must keep the same order.
 */
#include "model/coord_source.hpp"

#include <array>

namespace corvane {

namespace {
constexpr std::array<std::string_view, 4> kWords = {"manual", "geonames", "online", "guessed"};
}

std::string_view coord_source_word(CoordSource source) { return kWords[static_cast<std::size_t>(source)]; }

std::optional<CoordSource> coord_source_from_word(std::string_view word) {
  for (std::size_t i = 0; i < kWords.size(); ++i)
    if (kWords[i] == word) return static_cast<CoordSource>(i);
  return std::nullopt;
}

}  // namespace corvane
