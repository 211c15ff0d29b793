/*
 * Turns typed date texts into one stored form and finds the year in a date text.
 * normalize_date_text and date_text_year each try a shortcut for the commonest stored forms and
 * otherwise run the full reader. In full, a text is parsed by parse_imprecise_date, and
 * stored_form_of then writes the form for its kind or falls back on the rewriters. The year reader
 * tries calendar escapes, double dates and dash ranges before reading words, where year_cut keeps
 * it to the start of a range. The only shared state is g_year_hook, and since year_cut calls
 * date_year, an installed hook also affects where ranges are cut.
 */
#include "dates/stored_form.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "dates/gedcom_calendars.hpp"
#include "dates/historical.hpp"
#include "dates/month_names.hpp"
#include "dates/date_tokens.hpp"
#include "dates/imprecise_date.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// Null means that nothing is installed, and date_year_hook then answers date_text_year. Once
// filled, the slot keeps its function.
std::atomic<DateYearFn> g_year_hook{nullptr};

// Serves for days too: callers pass 12 for a month and 31 for a day as the upper bound. At most
// two digits are accepted, so the conversion cannot overflow, and value is left untouched on
// failure.
bool is_month_digits(std::string_view s, int hi, int& value) {
  if (s.empty() || s.size() > 2 || !text::all_ascii_digits(s)) return false;
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  if (v < 1 || v > hi) return false;
  value = v;
  return true;
}

// Empty pieces are kept, so "1850-" gives "1850" and "", and an empty text gives one empty piece.
// The result thus has at least one element, which lets callers read pieces[0] unchecked. The
// pieces are views into s and must not outlive its text.
std::vector<std::string_view> split_at(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// Callers have already checked that the text is one to four digits, so the result of the
// conversion is not tested.
int value_of(std::string_view digits) {
  int v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return v;
}

// Accepts year first only: "1850-3-2" becomes "1850-03-02", and a bare "1850" comes back as it is.
// A leading minus makes the first piece empty and is refused here. Pieces are not trimmed, so
// "1850 - 3" is left to rewrite_separated.
std::optional<std::string> rewrite_hyphenated(std::string_view s) {
  const auto pieces = split_at(s, '-');
  if (pieces.size() > 3 || pieces[0].size() != 4 || !text::all_ascii_digits(pieces[0])) return std::nullopt;
  std::string out(pieces[0]);
  int v = 0;
  if (pieces.size() >= 2) {
    if (!is_month_digits(pieces[1], 12, v)) return std::nullopt;
    out += fmt::format("-{:02}", v);
  }
  if (pieces.size() == 3) {
    if (!is_month_digits(pieces[2], 31, v)) return std::nullopt;
    out += fmt::format("-{:02}", v);
  }
  return out;
}

// One separator is chosen for the whole text, a dot before a slash before a hyphen. A text that
// mixes them leaves the second kind inside a piece, where the digit test refuses it.
std::optional<std::string> rewrite_separated(std::string_view s) {
  char sep = 0;
  if (s.find('.') != std::string_view::npos) sep = '.';
  else if (s.find('/') != std::string_view::npos) sep = '/';
  else if (s.find('-') != std::string_view::npos) sep = '-';
  else return std::nullopt;
  auto pieces = split_at(s, sep);
  for (auto& p : pieces) {
    p = text::trim(p);
    if (p.empty() || p.size() > 4 || !text::all_ascii_digits(p)) return std::nullopt;
  }
  auto short_piece = [](std::string_view p) { return p.size() <= 2; };
  // The four-digit piece is the year on whichever side it stands: "3/1850" and "1850/3" both give
  // "1850-03". Two short pieces, as in "3/50", name no full year and are refused.
  if (pieces.size() == 2) {
    std::string_view year;
    std::string_view month;
    if (pieces[0].size() == 4 && short_piece(pieces[1])) {
      year = pieces[0];
      month = pieces[1];
    } else if (short_piece(pieces[0]) && pieces[1].size() == 4) {
      month = pieces[0];
      year = pieces[1];
    } else {
      return std::nullopt;
    }
    const int m = value_of(month);
    if (m < 1 || m > 12) return std::nullopt;
    return fmt::format("{}-{:02}", year, m);
  }
  if (pieces.size() == 3) {
    if (pieces[0].size() == 4 && short_piece(pieces[1]) && short_piece(pieces[2])) {
      return format_ymd(value_of(pieces[0]), static_cast<std::uint32_t>(value_of(pieces[1])),
                        static_cast<std::uint32_t>(value_of(pieces[2])));
    }
    // With the year last, the day comes first: "12/3/1850" becomes "1850-03-12". A middle number
    // above 12 makes format_ymd answer none, so "3/25/1850" is not swapped round to fit.
    if (short_piece(pieces[0]) && short_piece(pieces[1]) && pieces[2].size() == 4) {
      return format_ymd(value_of(pieces[2]), static_cast<std::uint32_t>(value_of(pieces[1])),
                        static_cast<std::uint32_t>(value_of(pieces[0])));
    }
  }
  return std::nullopt;
}

std::optional<std::uint8_t> month_word(std::string_view w) {
  if (auto m = parse_month_name(w)) return m;
  return parse_roman_month(w);
}

// Trailing dots are not removed here (parse_day_number).

std::optional<std::string> rewrite_words(std::string_view s) {
  // The year must be the last word and have exactly four digits: "marca 1850" gives "1850-03" and
  // "12 III 1850" gives "1850-03-12". One unreadable word refuses the whole text.
  const auto words = text::split_white_space(s);
  auto is_year = [](std::string_view w) { return w.size() == 4 && text::all_ascii_digits(w); };
  if (words.size() == 1 && is_year(words[0])) return std::string(words[0]);
  if (words.size() == 2 && is_year(words[1])) {
    if (auto m = month_word(words[0])) return fmt::format("{}-{:02}", words[1], *m);
  }
  if (words.size() == 3 && is_year(words[2])) {
    auto d = parse_day_number(words[0]);
    auto m = month_word(words[1]);
    if (d && m) return fmt::format("{}-{:02}-{:02}", words[2], *m, *d);
  }
  return std::nullopt;
}

std::string stored_form_of(const ImpreciseDate& d, std::string_view trimmed) {
  using Kind = ImpreciseDate::Kind;
  switch (d.kind) {
    case Kind::Exact:
      // The parsed text is stored only when parse_partial_date can read it back; otherwise the
      // rewriters work from what was typed.
      if (parse_partial_date(d.first)) return d.first;
      return rewrite_date_with_month_names(trimmed);
    case Kind::About: return "ABT " + d.first;
    case Kind::Estimated: return "EST " + d.first;
    case Kind::Calculated: return "CAL " + d.first;
    case Kind::Before: return "BEF " + d.first;
    case Kind::After: return "AFT " + d.first;
    case Kind::Between: return fmt::format("BET {} AND {}", d.first, d.second);
    case Kind::FromTo: return fmt::format("FROM {} TO {}", d.first, d.second);
    case Kind::From: return "FROM " + d.first;
    case Kind::To: return "TO " + d.first;
    case Kind::Text: break;
  }
  // This test comes before the rewriters so that a date of a special calendar is stored exactly as
  // typed.
  if (is_special_calendar_date(trimmed)) return std::string(trimmed);
  return rewrite_date_with_month_names(trimmed);
}

// Answers 0 for a text that is no plain date once normalized, 1 for a year alone, and one more
// each for a month and a day: "1850-03-12" gives 3.
int precision_of(const std::string& s) {
  const auto p = parse_partial_date(normalize_date_text(s));
  if (!p) return 0;
  return 1 + (p->month ? 1 : 0) + (p->day ? 1 : 0);
}

std::string words_lower_no_dots(std::string_view w) {
  while (!w.empty() && w.back() == '.') w.remove_suffix(1);
  return text::to_lower(w);
}

// Folds ASCII letters only; all other bytes must match exactly.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string join_words(std::span<const std::string_view> words) {
  std::string out;
  for (auto w : words) {
    if (!out.empty()) out.push_back(' ');
    out.append(w);
  }
  return out;
}

// How many leading words the year is taken from (all of them when no cut).
std::size_t year_cut(const std::vector<std::string_view>& words) {
  // Looks for the word that separates the two sides of a range, so that the year comes from the
  // first side. "between 1850 and 1860" is cut after two words, leaving "between 1850".
  if (words.size() >= 4) {
    const LeadingQualifier lq = leading_qualifier_word(DateTokens(words.begin(), words.end()));
    if (lq.qualifier && (*lq.qualifier == Qualifier::Between || *lq.qualifier == Qualifier::From)) {
      const auto& vocab = date_vocabulary();
      const auto& separators = *lq.qualifier == Qualifier::Between ? vocab.and_phrases : vocab.to_phrases;
      const std::size_t q = lq.tokens;
      const DateTokens operand(words.begin() + static_cast<std::ptrdiff_t>(q), words.end());
      std::vector<std::string> prepared;
      for (auto w : operand) prepared.push_back(words_lower_no_dots(w));
      // Starting at 1 leaves at least one word on the left, and the test of i + *k leaves at least
      // one on the right.
      for (std::size_t i = 1; i < operand.size(); ++i) {
        const auto k = match_separator_phrase(separators, std::span<const std::string>(prepared).subspan(i));
        if (!k || i + *k >= operand.size()) continue;
        // The same word can be a separator or a Roman month; read as a month, it does not end the
        // first side.
        if (is_roman_month_in_date(operand, i)) continue;
        const std::span<const std::string_view> all(operand);
        // A separator counts only when both sides give a year of their own. With the default
        // reader this comes back to year_cut, but on fewer words each time, so it ends.
        if (!date_year(join_words(all.subspan(0, i)))) continue;
        if (!date_year(join_words(all.subspan(i + *k)))) continue;
        return q + i;
      }
    }
  }
  // Without such a range, the first "to" or "and" decides alone. It cuts only when a digit stands
  // before it; in "to 1850" it opens the text and all words are kept.
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view w = words[i];
    while (!w.empty() && w.back() == '.') w.remove_suffix(1);
    if (!ascii_iequals(w, "to") && !ascii_iequals(w, "and")) continue;
    if (i == 0) return words.size();
    for (std::size_t j = 0; j < i; ++j) {
      if (std::any_of(words[j].begin(), words[j].end(), text::is_ascii_digit)) return i;
    }
    return words.size();
  }
  return words.size();
}

}  // namespace

namespace {

// The common stored forms that are their own stored form: "1850",
// "1850-03-12" with a month of 01 to 12 and a day of 01 to 31, and either
// after one of ABT, BEF, AFT, EST or CAL and one space. The notes' dates
// are nearly all of these, and each render normalises them again.
bool is_common_stored_form(std::string_view s) {
  // The lengths are a four-character qualifier with its space, plus a date of 4 or 10 characters.
  // Input is not trimmed here, so surrounding spaces send a text to the full reader.
  if (s.size() == 8 || s.size() == 14) {
    const std::string_view word = s.substr(0, 4);
    if (word != "ABT " && word != "BEF " && word != "AFT " && word != "EST " && word != "CAL ") return false;
    s.remove_prefix(4);
  }
  if (s.size() != 4 && s.size() != 10) return false;
  const auto digit = [&](std::size_t i) { return text::is_ascii_digit(s[i]); };
  if (!digit(0) || !digit(1) || !digit(2) || !digit(3)) return false;
  if (s.size() == 4) return true;
  if (s[4] != '-' || s[7] != '-' || !digit(5) || !digit(6) || !digit(8) || !digit(9)) return false;
  const int month = (s[5] - '0') * 10 + (s[6] - '0');
  const int day = (s[8] - '0') * 10 + (s[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

// The shortcut may accept only texts that the full reader would return unchanged; widening it
// without that would make the two functions disagree.
std::string normalize_date_text(std::string_view input) {
  if (is_common_stored_form(input)) return std::string(input);
  return normalize_date_text_in_full(input);
}

namespace {

// "3/4/1880": two numbers of one or two digits, both 1 to 12 and unequal,
// and a year of three or four digits, separated by slashes.
bool is_day_month_ambiguous(std::string_view s) {
  std::uint32_t parts[3] = {};
  std::size_t digits[3] = {};
  std::size_t part = 0;
  for (char c : s) {
    if (c == '/') {
      // A third slash returns before part could index past the arrays. The limit of four digits
      // below likewise keeps the numbers from overflowing.
      if (++part > 2) return false;
    } else if (text::is_ascii_digit(c)) {
      parts[part] = parts[part] * 10 + static_cast<std::uint32_t>(c - '0');
      if (++digits[part] > 4) return false;
    } else {
      return false;
    }
  }
  if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] < 3) return false;
  // "13/4/1880" can only be day first and "5/5/1880" reads the same both ways, so neither is
  // ambiguous.
  return parts[0] >= 1 && parts[0] <= 12 && parts[1] >= 1 && parts[1] <= 12 && parts[0] != parts[1];
}

}  // namespace

std::string note_date_text(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  // Must come before normalizing, as rewrite_separated would settle "3/4/1880" as "1880-04-03".
  if (is_day_month_ambiguous(trimmed)) return std::string(trimmed);
  return normalize_date_text(input);
}

std::string normalize_date_text_in_full(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  if (trimmed.empty()) return {};
  return stored_form_of(parse_imprecise_date(trimmed), trimmed);
}

// The first rewriter that understands the text wins. When none does, the text comes back
// unchanged, so callers always get a result.
std::string rewrite_date_with_month_names(std::string_view s) {
  if (auto r = rewrite_hyphenated(s)) return *r;
  if (auto r = rewrite_separated(s)) return *r;
  if (auto r = rewrite_words(s)) return *r;
  return std::string(s);
}

std::optional<std::string> format_ymd(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // Widened before the sign is turned, because the smallest 32-bit year has no positive
  // counterpart in 32 bits. Year -44 is written "-0044".
  const std::int64_t y = year;
  if (y < 0) return fmt::format("-{:04}-{:02}-{:02}", -y, month, day);
  return fmt::format("{:04}-{:02}-{:02}", y, month, day);
}

std::optional<std::string> pick_more_precise_date(const std::optional<std::string>& first,
                                                  const std::optional<std::string>& second) {
  if (!first) return second;
  if (!second) return first;
  // Precision is measured on the normalized texts, but the chosen text is returned as it was
  // given. An unreadable one counts 0 and loses to any readable one.
  return precision_of(*second) > precision_of(*first) ? second : first;
}

namespace {

// The year of the common stored forms, read without the word machinery:
// "1850", "1850-03-12", and either after one of ABT, BEF, AFT, EST or CAL and
// one space. The full reader gives each of them its first four digits (no
// slash for a double date, no sign, no era word, one word of digits). None
// for every other text, which the full reader then takes.
std::optional<std::int32_t> stored_form_year(std::string_view s) {
  if (s.size() == 8 || s.size() == 14) {
    const std::string_view word = s.substr(0, 4);
    if (word != "ABT " && word != "BEF " && word != "AFT " && word != "EST " && word != "CAL ") return std::nullopt;
    s.remove_prefix(4);
  }
  if (s.size() != 4 && s.size() != 10) return std::nullopt;
  if (!text::is_ascii_digit(s[0]) || !text::is_ascii_digit(s[1]) || !text::is_ascii_digit(s[2]) || !text::is_ascii_digit(s[3]))
    return std::nullopt;
  // Month and day are tested for digits but not for range, unlike in is_common_stored_form, since
  // only the first four digits matter: "1850-00-00" gives 1850.
  if (s.size() == 10 && !(s[4] == '-' && text::is_ascii_digit(s[5]) && text::is_ascii_digit(s[6]) && s[7] == '-' &&
                          text::is_ascii_digit(s[8]) && text::is_ascii_digit(s[9])))
    return std::nullopt;
  return (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
}

}  // namespace

std::optional<std::int32_t> date_text_year(std::string_view input) {
  if (auto year = stored_form_year(input)) return year;
  return date_text_year_read_in_full(input);
}

std::optional<std::int32_t> date_text_year_read_in_full(std::string_view input) {
  // Overlong texts are turned away before any of the reading below starts.
  if (is_date_text_too_long(text::trim(input))) return std::nullopt;
  // Every way to a year goes through an ASCII digit; most free texts have none.
  if (std::none_of(input.begin(), input.end(), text::is_ascii_digit)) return std::nullopt;
  // A year of another calendar is no year of the common era.
  if (auto escaped = calendar_escape_year(input)) return escaped->year;
  if (auto dd = double_dated_year(input)) return dd->year;
  const std::string_view trimmed = text::trim(input);
  if (trimmed.find('-') != std::string_view::npos || trimmed.find("\u2013") != std::string_view::npos ||
      trimmed.find("\u2014") != std::string_view::npos) {
    const DateTokens tokens = tokenize_date_text(trimmed);
    // Only a text with no leading qualifier that also fails to parse as one date is tried as a
    // range, so a hyphen inside a plain date does not split it. The range then answers with the
    // year of its start.
    if (!leading_qualifier_word(tokens).qualifier && !parse_date_tokens(tokens)) {
      if (auto range = parse_dash_range(trimmed); range && !is_special_calendar_date(trimmed)) {
        return date_text_year(range->start_text);
      }
    }
  }
  // A plain date with a leading minus ("-500", "-0500-03") is a year before
  // the common era; the words alone would read it as positive.
  int sign = !trimmed.empty() && trimmed.front() == '-' && parse_partial_date(trimmed) ? -1 : 1;
  {
    PlainWordIterator it(input);
    std::vector<std::string> plain;
    while (auto w = next_plain_word(it)) plain.push_back(std::move(*w));
    // An era mark anywhere makes the year negative. The Polish mark is matched both as one word,
    // "pne", and as three words in a row.
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] == "bc" || plain[i] == "bce" || plain[i] == "pne") sign = -1;
      if (i + 2 < plain.size() && plain[i] == "p" && plain[i + 1] == "n" && plain[i + 2] == "e") sign = -1;
    }
  }
  const std::vector<std::string_view> words = text::split_white_space(input);
  const std::size_t cut = year_cut(words);
  // Set by a mark of either era: a negative sign already settles it, otherwise the words are
  // searched for AD or CE.
  bool era = sign < 0;
  for (auto w : words) {
    if (era) break;
    const std::string up = alnum_upper(w);
    era = up == "AD" || up == "CE";
  }
  const std::vector<std::string_view> head(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(cut));
  // The words before the cut are tried first. If they hold no year, the whole text gets a second
  // try, which is skipped when nothing was cut off.
  if (auto y = year_from_words(head, sign, era, words)) return y;
  if (cut < words.size()) return year_from_words(words, sign, era, words);
  return std::nullopt;
}

bool set_date_year_hook(DateYearFn fn) {
  // Null is refused because it stands for the empty slot.
  if (fn == nullptr) return false;
  DateYearFn expected = nullptr;
  // The exchange succeeds only while the slot is empty, so one of several competing calls wins.
  // Its release pairs with the acquire in date_year_hook, so a thread that sees the function also
  // sees what was written before it was installed.
  return g_year_hook.compare_exchange_strong(expected, fn, std::memory_order_acq_rel);
}

DateYearFn date_year_hook() {
  if (DateYearFn fn = g_year_hook.load(std::memory_order_acquire)) return fn;
  return &date_text_year;
}

// The slot is read on each call, so a hook installed later takes effect from the next call on.
std::optional<std::int32_t> date_year(std::string_view text) { return date_year_hook()(text); }

}  // namespace corvane
