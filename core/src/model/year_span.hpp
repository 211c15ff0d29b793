#pragma once
// The years a vault's dated facts cover.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "model/records.hpp"

namespace corvane {

using YearSpan = std::optional<std::pair<std::int32_t, std::int32_t>>;

// The smallest and the largest year over the birth, death, event and
// attribute dates of the persons that are not research persons and over the
// event dates of every family; none when no date gives a year.
YearSpan vault_year_span(const FamilyTree& tree);
// The same over the map entries given, each of the tree's once. Walked in
// the order the entries were made (as an id order of a read has them), they
// are read from memory far faster than in the map's own order.
YearSpan vault_year_span(std::span<const std::pair<const std::string, Person>* const> persons,
                         std::span<const std::pair<const std::string, Family>* const> families);

}  // namespace corvane
