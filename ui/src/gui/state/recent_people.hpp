#pragma once
// The most recently changed persons of the people rows, chosen once per
// rebuild of the rows: the recent scope of the people panel shows them on
// every frame, and choosing them means one file-time lookup per person.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gui/app/derived_records.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct PersonListRow;

// The first `count` of `n` rows by recency; `row(i)` gives row i. The
// selection a stable sort by people_recency_order would begin with.
std::vector<std::uint32_t> most_recent_positions(std::size_t n, const PersonListRow* const* rows,
                                                 const FamilyTree& tree, std::size_t count);

RecentPeopleRows recent_people_rows(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                    std::size_t limit = kRecentPeopleCandidates);

}  // namespace corvane::ui
