#pragma once
// Matching what the user typed against candidate labels and person rows.
// Both are called from view code on every redraw: one key per call, no copies
// of candidates or rows, only the result list is allocated.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "i18n/search_key.hpp"

namespace corvane::ui {

// A picker never offers more ranked labels than this.
inline constexpr std::size_t kMaxRankedMatches = 50;

// One ranked label. `label` points into the caller's candidates; `exact` is
// set when the label and the query are byte-equal once both are trimmed.
struct RankedMatch {
  const std::string* label = nullptr;
  bool exact = false;
  bool operator==(const RankedMatch&) const = default;
};

// The labels that match `query`, best first: exact ones, then by match rank
// (equal, prefix, word starts, contained), ties in input order; at most 50.
// A blank query gives the first 50 labels as they are, none exact.
std::vector<RankedMatch> rank_search_matches(std::string_view query, std::span<const std::string> candidates);

// Candidates with their folded texts, made once for a list that one frame
// ranks many times (a suggestion list under each of many rows).
struct FoldedCandidates {
  std::span<const std::string> texts;
  std::vector<std::string> folded;  // strip_diacritics of each, in order
  explicit FoldedCandidates(std::span<const std::string> candidates);
};
// rank_search_matches over them.
std::vector<RankedMatch> rank_search_matches(std::string_view query, const FoldedCandidates& candidates);

// Whether every word of `key` occurs in the row's search text (bytes, the
// text as stored). A key without words matches every row.
bool row_matches_search(const SearchKey& key, const PersonListRow& row);

// The rows whose search text holds every word of `query`, in row order.
std::vector<const PersonListRow*> filter_rows_by_search(std::span<const PersonListRow> rows, std::string_view query);

// The first `n` rows of filter_rows_by_search; stops looking once it has them.
std::vector<const PersonListRow*> first_rows_by_search(std::span<const PersonListRow> rows, std::string_view query,
                                                       std::size_t n);

// The people panel's search matches, kept between redraws: the panel shows
// the first matching rows and counts them all, a pass over every row, while
// the search and the rows change far less often than the window redraws.
// A workspace makes a new one with every new set of rows.
class PeopleSearchMatches {
 public:
  // The positions of the rows filter_rows_by_search gives for `query`, in
  // row order; found again only when the rows or the query differ from
  // the last call's.
  const std::vector<std::uint32_t>& positions(std::span<const PersonListRow> rows, std::string_view query);

  // What first_rows_by_search gives, found in the rows' search texts kept
  // side by side in one buffer: a picker typed into searches every row on
  // each key, and one pass over a contiguous buffer costs a fraction of
  // visiting each row's own text.
  std::vector<const PersonListRow*> first_rows(std::span<const PersonListRow> rows, std::string_view query,
                                               std::size_t n);

 private:
  // The search texts of `rows` one after another; row i's text is
  // texts_[starts_[i], starts_[i + 1]). Made on the first search with words
  // and again only when the rows differ from the ones it was made of.
  void keep_texts_of(std::span<const PersonListRow> rows);
  // Calls `take(i)` for each row i holding every word of `key`, in row
  // order, while it returns true.
  template <class Take>
  void scan_texts(const SearchKey& key, Take&& take) const;

  std::string texts_;
  std::vector<std::size_t> starts_;
  // How often each byte and each pair of neighbouring bytes occurs in
  // texts_: a word with a pair found nowhere matches no row, and the scan
  // looks for a word's rarest byte first.
  std::vector<std::uint32_t> byte_counts_;
  std::vector<std::uint32_t> pair_counts_;
  const PersonListRow* texts_data_ = nullptr;
  std::size_t texts_size_ = 0;
  bool texts_kept_ = false;

  bool found_ = false;
  std::string query_;
  const PersonListRow* rows_data_ = nullptr;
  std::size_t rows_size_ = 0;
  std::vector<std::uint32_t> positions_;
};

}  // namespace corvane::ui
