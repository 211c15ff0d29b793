#pragma once
// Ranking typed queries against candidate texts, accent- and case-blind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Match ranks; lower is better.
inline constexpr std::uint8_t kRankEqual = 0;         // folded texts are equal
inline constexpr std::uint8_t kRankPrefix = 1;        // candidate begins with the query
inline constexpr std::uint8_t kRankWordStarts = 2;    // every word at a word start
inline constexpr std::uint8_t kRankContained = 3;     // every word somewhere (or no words)
inline constexpr std::uint8_t kRankNoMatch = 4;       // some word missing

// A typed query, folded and split once, to be matched against many candidates.
struct SearchKey {
  std::string folded;               // strip_diacritics of the query
  std::vector<std::string> words;   // pieces of `folded` between spaces, none empty

  explicit SearchKey(std::string_view query);

  // 0 to 4, see the constants above.
  std::uint8_t match_rank(std::string_view candidate) const;
  // The same for a candidate already folded (strip_diacritics of it).
  std::uint8_t match_rank_of_folded(std::string_view folded_candidate) const;
};

}  // namespace corvane
