#include "dates/date_tokens.hpp"

#include <algorithm>
#include <array>

#include "calendar/month_names.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// Era markers and Polish date words; the single letters cover spaced
// abbreviations such as "p. n. e." and "r.".
constexpr std::array<std::string_view, 16> kTokenWords{
    "E", "N", "P", "R", "AD", "CE", "BC", "OK", "PO", "INT", "BCE", "PNE", "CALC", "ROKU", "PRZED", "OKOŁO"};

bool has_ascii_digit(std::string_view w) {
  return std::any_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string alnum_upper(std::string_view word) {
  std::string kept;
  kept.reserve(word.size());
  std::size_t pos = 0;
  while (pos < word.size()) {
    const std::size_t start = pos;
    const char32_t c = text::next_char(word, pos);
    const bool ascii_alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (ascii_alnum || (c >= 0x80 && (text::is_alphabetic(c) || text::is_numeric(c)))) {
      kept.append(word.substr(start, pos - start));
    }
  }
  return text::to_upper(kept);
}

bool is_date_token(std::string_view word, const std::vector<std::string>& words) {
  if (has_ascii_digit(word)) return true;
  const std::string up = alnum_upper(word);
  if (up.empty()) return true;
  if (parse_month_name(word)) return true;
  if (std::find(kTokenWords.begin(), kTokenWords.end(), up) != kTokenWords.end()) return true;
  std::string_view w = word;
  while (!w.empty() && w.back() == '.') w.remove_suffix(1);
  const std::string lower = text::to_lower(w);
  return std::binary_search(words.begin(), words.end(), lower);
}

}  // namespace corvane
