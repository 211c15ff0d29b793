/*
 * Decides word by word whether text can belong to a date: a digit anywhere, nothing but
 * punctuation, a month name, a fixed marker or an entry in the caller's vocabulary is enough.
 * Markers are compared as upper-case letters and digits, vocabulary words in lower case without
 * their final dots. Nothing is kept between calls, and a view handed back points into the caller's
 * text, which must outlive it.
 */
#include "dates/date_tokens.hpp"

#include <algorithm>
#include <array>

#include "dates/month_names.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// Era markers and Polish date words; the single letters cover spaced
// abbreviations such as "p. n. e." and "r.".
constexpr std::array<std::string_view, 16> kTokenWords{
    "E", "N", "P", "R", "AD", "CE", "BC", "OK", "PO", "INT", "BCE", "PNE", "CALC", "ROKU", "PRZED", "OKOŁO"};

bool is_ascii(std::string_view w) {
  return std::all_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::uint8_t> parse_day_number(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (!text::all_ascii_digits(w)) return std::nullopt;
  unsigned v = 0;
  for (char c : w) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Leaving early also keeps v from wrapping on long digit runs: 4294967297 would come round to
    // 1 in 32 bits. Leading zeros do no harm, so "007" gives 7.
    if (v > 255) return std::nullopt;  // read as an 8-bit number
  }
  if (v < 1 || v > 31) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

std::string_view strip_trailing_dots(std::string_view w) {
  while (!w.empty() && w.back() == '.') w.remove_suffix(1);
  return w;
}

std::string alnum_upper(std::string_view word) {
  std::string kept;
  kept.reserve(word.size());
  std::size_t pos = 0;
  if (is_ascii(word)) {
    for (char c : word) {
      if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) kept.push_back(c);
      else if (c >= 'a' && c <= 'z') kept.push_back(static_cast<char>(c - 'a' + 'A'));
    }
    return kept;
  }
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
  if (text::has_ascii_digit(word)) return true;
  const std::string up = alnum_upper(word);
  // A word of punctuation alone, such as a dash between two dates, keeps no characters and counts
  // as part of the date.
  if (up.empty()) return true;
  if (parse_month_name(word)) return true;
  if (std::find(kTokenWords.begin(), kTokenWords.end(), up) != kTokenWords.end()) return true;
  std::string_view w = word;
  while (!w.empty() && w.back() == '.') w.remove_suffix(1);
  const std::string lower = text::to_lower(w);
  // The search relies on the list's sort order; in an unsorted list words would be missed without
  // any error.
  return std::binary_search(words.begin(), words.end(), lower);
}

}  // namespace corvane
