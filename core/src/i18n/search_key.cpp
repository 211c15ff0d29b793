/*
 * Folds a typed query once and splits it into words, then ranks candidates by comparing folded
 * bytes. Every word must occur somewhere in the candidate, in any order, before the better ranks
 * are considered.
 */
#include "i18n/search_key.hpp"

#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane {

namespace {

bool occurs_at_word_start(std::string_view haystack, std::string_view word) {
  std::size_t from = 0;
  while (true) {
    std::size_t found = haystack.find(word, from);
    if (found == std::string_view::npos) return false;
    if (found == 0) return true;
    std::size_t before = found;
    if (!text::is_alphanumeric(text::prev_char(haystack, before))) return true;
    // An occurrence inside a word does not end the search: for "art" in "smart art" the hit at 2
    // follows a letter, the one at 6 a space. The word must not be empty, or this would not
    // advance.
    from = found + word.size();
  }
}

}  // namespace

SearchKey::SearchKey(std::string_view query) : folded(strip_diacritics(query)) {
  std::size_t start = 0;
  while (start <= folded.size()) {
    std::size_t space = folded.find(' ', start);
    if (space == std::string::npos) space = folded.size();
    if (space > start) words.emplace_back(folded, start, space - start);
    start = space + 1;
  }
}

std::uint8_t SearchKey::match_rank(std::string_view candidate) const {
  if (words.empty()) return kRankContained;
  return match_rank_of_folded(strip_diacritics(candidate));
}

std::uint8_t SearchKey::match_rank_of_folded(std::string_view hay) const {
  // Must come first: an empty `folded` is a prefix of every text and would rank 1.
  if (words.empty()) return kRankContained;
  for (const std::string& word : words) {
    if (hay.find(word) == std::string::npos) return kRankNoMatch;
  }
  if (hay == folded) return kRankEqual;
  if (hay.starts_with(folded)) return kRankPrefix;
  for (const std::string& word : words) {
    if (!occurs_at_word_start(hay, word)) return kRankContained;
  }
  return kRankWordStarts;
}

}  // namespace corvane
