#pragma once
// The years a focus person's lineage spans on the map: from the focus
// person's first dated year to the latest year its dated facts reach.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "model/family_walks.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// `lineage`: the walk from the focus person (its first entry, generation
// 0). The last year counts the facts of the focus generation only when
// `without_legacy`, else of the generations up to `generations` (3 and more:
// all); without `afterlife` a person's facts after their death year are
// left out. None when the focus person is not in the tree or has no dated
// year.
std::optional<std::pair<std::int32_t, std::int32_t>> lineage_year_span(const FamilyTree& tree,
                                                                        std::span<const RelativeEntry> lineage,
                                                                        bool afterlife, bool without_legacy,
                                                                        std::uint8_t generations);

}  // namespace corvane::ui
