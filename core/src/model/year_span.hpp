#pragma once
// The years a vault's dated facts cover.
#include <cstdint>
#include <optional>
#include <utility>

#include "model/records.hpp"

namespace corvane {

// The smallest and the largest year over the birth, death, event and
// attribute dates of the persons that are not research persons and over the
// event dates of every family; none when no date gives a year.
std::optional<std::pair<std::int32_t, std::int32_t>> vault_year_span(const FamilyTree& tree);

// The same span over every date but the births and deaths: whoever reads
// those already merges their years in (widen_year_span) to get the whole.
std::optional<std::pair<std::int32_t, std::int32_t>> vault_year_span_besides_births_and_deaths(const FamilyTree& tree);

// `span` made to take in `year`.
void widen_year_span(std::optional<std::pair<std::int32_t, std::int32_t>>& span, std::int32_t year);

}  // namespace corvane
