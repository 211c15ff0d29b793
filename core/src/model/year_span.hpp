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

}  // namespace corvane
