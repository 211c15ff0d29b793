#include "gui/kit/search.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The ranking, with each candidate's rank given by `rank_of` (its index).
template <class RankOf>
std::vector<RankedMatch> rank_matches_by(std::string_view query, std::span<const std::string> candidates,
                                         RankOf&& rank_of) {
  const std::string_view trimmed = text::trim(query);
  std::vector<RankedMatch> out;
  if (trimmed.empty()) {
    const std::size_t n = std::min(kMaxRankedMatches, candidates.size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back({&candidates[i], false});
    return out;
  }

  const SearchKey key(trimmed);
  // Exact labels take the buckets 0..3 by rank, the others 4..7; emitting the
  // buckets in order is the stable sort by (not exact, rank) without sorting.
  constexpr std::size_t kBuckets = 2 * kRankNoMatch;
  std::array<std::size_t, kBuckets> counts{};
  struct Scored {
    const std::string* label;
    std::uint8_t bucket;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string& candidate = candidates[i];
    const std::uint8_t rank = rank_of(key, i);
    if (rank >= kRankNoMatch) continue;
    const bool exact = text::trim(candidate) == trimmed;
    const auto bucket = static_cast<std::uint8_t>(exact ? rank : kRankNoMatch + rank);
    scored.push_back({&candidate, bucket});
    ++counts[bucket];
  }
  if (scored.empty()) return out;

  // Keep only the buckets that reach into the first 50.
  std::size_t kept = 0;
  std::size_t last_bucket = 0;
  for (; last_bucket < kBuckets; ++last_bucket) {
    kept += counts[last_bucket];
    if (kept >= kMaxRankedMatches) break;
  }
  out.reserve(std::min(kMaxRankedMatches, scored.size()));
  for (std::size_t b = 0; b < kBuckets && b <= last_bucket && out.size() < kMaxRankedMatches; ++b) {
    if (counts[b] == 0) continue;
    for (const Scored& s : scored) {
      if (s.bucket != b) continue;
      out.push_back({s.label, b < kRankNoMatch});
      if (out.size() == kMaxRankedMatches) break;
    }
  }
  return out;
}

}  // namespace

std::vector<RankedMatch> rank_search_matches(std::string_view query, std::span<const std::string> candidates) {
  return rank_matches_by(query, candidates,
                         [&](const SearchKey& key, std::size_t i) { return key.match_rank(candidates[i]); });
}

FoldedCandidates::FoldedCandidates(std::span<const std::string> candidates) : texts(candidates) {
  folded.reserve(candidates.size());
  for (const std::string& c : candidates) folded.push_back(strip_diacritics(c));
}

std::vector<RankedMatch> rank_search_matches(std::string_view query, const FoldedCandidates& candidates) {
  return rank_matches_by(query, candidates.texts, [&](const SearchKey& key, std::size_t i) {
    return key.match_rank_of_folded(candidates.folded[i]);
  });
}

bool row_matches_search(const SearchKey& key, const PersonListRow& row) {
  const std::string_view text = row.search_text;
  for (const std::string& word : key.words) {
    if (text.find(word) == std::string_view::npos) return false;
  }
  return true;
}

std::vector<const PersonListRow*> first_rows_by_search(std::span<const PersonListRow> rows, std::string_view query,
                                                       std::size_t n) {
  std::vector<const PersonListRow*> out;
  if (n == 0) return out;
  const SearchKey key(query);
  if (key.words.empty()) {
    out.reserve(std::min(n, rows.size()));
    for (std::size_t i = 0; i < rows.size() && out.size() < n; ++i) out.push_back(&rows[i]);
    return out;
  }
  for (const PersonListRow& row : rows) {
    if (!row_matches_search(key, row)) continue;
    out.push_back(&row);
    if (out.size() == n) break;
  }
  return out;
}

std::vector<const PersonListRow*> filter_rows_by_search(std::span<const PersonListRow> rows, std::string_view query) {
  return first_rows_by_search(rows, query, std::numeric_limits<std::size_t>::max());
}

void PeopleSearchMatches::keep_texts_of(std::span<const PersonListRow> rows) {
  if (texts_kept_ && rows.data() == texts_data_ && rows.size() == texts_size_) return;
  std::size_t total = 0;
  for (const PersonListRow& row : rows) total += row.search_text.size();
  texts_.clear();
  texts_.reserve(total);
  starts_.clear();
  starts_.reserve(rows.size() + 1);
  for (const PersonListRow& row : rows) {
    starts_.push_back(texts_.size());
    texts_ += row.search_text;
  }
  starts_.push_back(texts_.size());
  byte_counts_.assign(256, 0);
  pair_counts_.assign(256 * 256, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(texts_.data());
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    ++byte_counts_[bytes[i]];
    if (i + 1 < texts_.size()) ++pair_counts_[bytes[i] << 8 | bytes[i + 1]];
  }
  texts_data_ = rows.data();
  texts_size_ = rows.size();
  texts_kept_ = true;
}

template <class Take>
void PeopleSearchMatches::scan_texts(const SearchKey& key, Take&& take) const {
  // A word holding a byte or a pair of bytes the texts never hold is in no
  // row (the counts run over the seams too, so they never miss one).
  const auto byte_at = [](const std::string& w, std::size_t i) { return static_cast<unsigned char>(w[i]); };
  const std::string* anchor = nullptr;  // the word with the rarest byte, at `rare`
  std::size_t rare = 0;
  std::uint32_t rare_count = std::numeric_limits<std::uint32_t>::max();
  for (const std::string& w : key.words) {
    for (std::size_t i = 0; i < w.size(); ++i) {
      const std::uint32_t count = byte_counts_[byte_at(w, i)];
      if (count == 0) return;
      if (i + 1 < w.size() && pair_counts_[byte_at(w, i) << 8 | byte_at(w, i + 1)] == 0) return;
      if (count < rare_count) {
        rare_count = count;
        anchor = &w;
        rare = i;
      }
    }
  }
  const char* const base = texts_.data();
  const std::size_t end = texts_.size();
  const std::string_view word = *anchor;
  // Where the anchor word next begins at or after `from`, or `end`. A rare
  // byte is found by memchr and the word checked around it; a common one
  // would stop memchr too often, so memmem looks for the whole word.
  const bool by_rare_byte = static_cast<std::size_t>(rare_count) * 64 < end;
  const char rare_byte = word[rare];
  const auto next_hit = [&](std::size_t from) -> std::size_t {
    if (!by_rare_byte) {
      const void* hit = ::memmem(base + from, end - from, word.data(), word.size());
      return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : end;
    }
    for (std::size_t at = from + rare; at < end;) {
      const void* hit = std::memchr(base + at, rare_byte, end - at);
      if (!hit) return end;
      const std::size_t found = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
      const std::size_t start = found - rare;
      if (start + word.size() <= end && std::memcmp(base + start, word.data(), word.size()) == 0) return start;
      at = found + 1;
    }
    return end;
  };
  const std::size_t rows = starts_.size() - 1;
  std::size_t from = 0;  // rows before `row` are done; the search goes on at `from`
  std::size_t row = 0;
  while (row < rows && from < end) {
    const std::size_t at = next_hit(from);
    if (at >= end) return;
    // The row whose text holds byte `at`: the last start at or before it.
    row = static_cast<std::size_t>(std::upper_bound(starts_.begin() + static_cast<std::ptrdiff_t>(row) + 1,
                                                    starts_.end(), at) -
                                   starts_.begin()) -
          1;
    const std::size_t row_end = starts_[row + 1];
    // A hit running into the next row's text is no match, and neither is
    // any later hit in this row, which would run further still.
    if (at + word.size() <= row_end) {
      const std::string_view text(base + starts_[row], row_end - starts_[row]);
      const bool all = std::all_of(key.words.begin(), key.words.end(),
                                   [&](const std::string& w) { return text.find(w) != std::string_view::npos; });
      if (all && !take(row)) return;
    }
    from = row_end;
    ++row;
  }
}

std::vector<const PersonListRow*> PeopleSearchMatches::first_rows(std::span<const PersonListRow> rows,
                                                                  std::string_view query, std::size_t n) {
  const SearchKey key(query);
  if (n == 0 || key.words.empty()) return first_rows_by_search(rows, query, n);
  keep_texts_of(rows);
  std::vector<const PersonListRow*> out;
  scan_texts(key, [&](std::size_t i) {
    out.push_back(&rows[i]);
    return out.size() < n;
  });
  return out;
}

const std::vector<std::uint32_t>& PeopleSearchMatches::positions(std::span<const PersonListRow> rows,
                                                                  std::string_view query) {
  if (found_ && query == query_ && rows.data() == rows_data_ && rows.size() == rows_size_) return positions_;
  positions_.clear();
  const SearchKey key(query);
  if (key.words.empty()) {
    for (std::size_t i = 0; i < rows.size(); ++i) positions_.push_back(static_cast<std::uint32_t>(i));
  } else {
    keep_texts_of(rows);
    scan_texts(key, [&](std::size_t i) {
      positions_.push_back(static_cast<std::uint32_t>(i));
      return true;
    });
  }
  query_ = std::string(query);
  rows_data_ = rows.data();
  rows_size_ = rows.size();
  found_ = true;
  return positions_;
}

}  // namespace corvane::ui
