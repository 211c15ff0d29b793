#pragma once
// The most recently changed persons of the people rows, chosen once per
// rebuild of the rows: the recent scope of the people panel shows them on
// every frame, and choosing them means one file-time lookup per person.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gui/app/derived_records.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct PersonListRow;
struct TreeIdOrder;

// The first `count` of `n` rows by recency; `row(i)` gives row i. The
// selection a stable sort by people_recency_order would begin with.
std::vector<std::uint32_t> most_recent_positions(std::size_t n, const PersonListRow* const* rows,
                                                 const FamilyTree& tree, std::size_t count);

RecentPeopleRows recent_people_rows(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                    std::size_t limit = kRecentPeopleCandidates);

// The same for the rows `names` was given with (one entry per person of
// `order`, as people_list_rows gives them): the times are looked up in id
// order.
RecentPeopleRows recent_people_rows(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                    const TreeIdOrder& order, std::span<const RowName> names,
                                    std::size_t limit = kRecentPeopleCandidates);

// The candidates of `previous`, chosen from these very rows, after the rows
// at `changed` changed their file time (and only those): what
// recent_people_rows gives now, without looking at the other rows. None when
// that needs them: `previous` is of other rows, or a changed row left the candidates of a list that did not hold every row, so
// that a row never looked at may take its place.
std::optional<RecentPeopleRows> patch_recent_people_rows(const RecentPeopleRows& previous,
                                                         std::span<const PersonListRow> rows, const FamilyTree& tree,
                                                         std::span<const std::uint32_t> changed,
                                                         std::size_t limit = kRecentPeopleCandidates);

// How many times the candidates were chosen by looking at every row (a probe
// for tests and benchmarks).
std::uint64_t recent_people_walks();

}  // namespace corvane::ui
