#pragma once
// Whether a word may belong to a date at all.
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Full Unicode lower- and upper-casing, with a quick path for ASCII text
// (where both equal the ASCII mapping); the date readers case every word.
std::string lower_word(std::string_view word);
std::string upper_word(std::string_view word);

// The letters and digits of a word, upper-cased ("p.n.e." → "PNE").
std::string alnum_upper(std::string_view word);
// `words` is a sorted list of lower-case words (the qualifier vocabulary).
bool is_date_token(std::string_view word, const std::vector<std::string>& words);

}  // namespace corvane
