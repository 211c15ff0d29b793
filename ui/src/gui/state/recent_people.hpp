#pragma once
// The most recently changed persons of the people rows, chosen once per
// rebuild of the rows: the recent scope of the people panel shows them on
// every frame, and choosing them means one file-time lookup per person.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct PersonListRow;

// How many candidates are kept: the panel shows 20, and persons with an
// open edit form are left out of them, so a few dozen spare cover the usual
// case; more open forms than that fall back to a full pass.
inline constexpr std::size_t kRecentPeopleCandidates = 64;

struct RecentPeopleRows {
  // Positions in the rows, most recent first (people_recency_order, the
  // row order breaking ties).
  std::vector<std::uint32_t> positions;
  // Every row is among the positions.
  bool complete = false;
  // The rows and graph they were chosen from; other rows make them void.
  const PersonListRow* rows_data = nullptr;
  std::size_t rows_size = 0;
  const FamilyTree* tree = nullptr;

  bool holds_for(std::span<const PersonListRow> rows, const FamilyTree& of) const {
    return rows.data() == rows_data && rows.size() == rows_size && &of == tree;
  }
};

// The first `count` of `n` rows by recency; `row(i)` gives row i. The
// selection a stable sort by people_recency_order would begin with.
std::vector<std::uint32_t> most_recent_positions(std::size_t n, const PersonListRow* const* rows,
                                                 const FamilyTree& tree, std::size_t count);

RecentPeopleRows recent_people_rows(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                    std::size_t limit = kRecentPeopleCandidates);

}  // namespace corvane::ui
