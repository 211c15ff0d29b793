/*
 * Turns typed date text into an ImpreciseDate, trying strict readers before loose ones and ending
 * as plain text when none accepts. The text is trimmed, cut into tokens that are views into the
 * caller's string, and stripped of a leading qualifier, which decides whether the rest is read as
 * one date or as a pair. Readers that understand a date rewrite it as Y, Y-MM or Y-MM-DD, while
 * the looser ones keep the typed words. The word lists come from one process-wide vocabulary that
 * can be swapped while readers run.
 */
#include "dates/imprecise_date.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>
#include <span>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "dates/feasts.hpp"
#include "dates/historical.hpp"
#include "dates/month_names.hpp"
#include "dates/date_tokens.hpp"
#include "dates/stored_form.hpp"
#include "text.hpp"

namespace corvane {
namespace {

using Kind = ImpreciseDate::Kind;

// Null means that the words of date_qualifier_words() apply. Readers load it without a lock, so a
// list must be complete before its pointer is stored here.
std::atomic<const DateQualifierWords*> g_vocabulary_override{nullptr};
// Serializes replace_date_vocabulary calls only; readers never take it.
std::mutex g_vocabulary_mutex;

// The form in which typed words are compared with the vocabulary, so its entries have to be
// lower-case and without trailing dots to match.
std::string prepared_word(std::string_view w) { return text::to_lower(strip_trailing_dots(w)); }

std::string join_tokens(std::span<const std::string_view> tokens) {
  std::string out;
  for (auto t : tokens) {
    if (!out.empty()) out.push_back(' ');
    out.append(t);
  }
  return out;
}

bool has_year(std::string_view s) { return date_year(s).has_value(); }


// The sign is written apart from the padding because a width of 4 would count it: -44 gives
// "-0044" here, but "-044" if formatted directly.
std::string padded_year(std::int64_t year) {
  if (year < 0) return fmt::format("-{:04}", -year);
  return fmt::format("{:04}", year);
}

// Tries the vocabulary's month names, then the built-in names, then Roman numerals. The last two
// get the word as typed, since Roman months match in capitals only.
std::optional<std::uint8_t> month_from_word(std::string_view word) {
  const std::string w = prepared_word(word);
  for (const auto& [month, name] : date_vocabulary().month_names) {
    if (name == w) return month;
  }
  if (auto m = parse_month_name(word)) return m;
  return parse_roman_month(word);
}

// The binary search needs filler_words sorted in ascending string order; an unsorted list would
// miss words without any error.
bool is_connector(std::string_view token) {
  const auto& filler = date_vocabulary().filler_words;
  return std::binary_search(filler.begin(), filler.end(), prepared_word(token));
}

// No date has more tokens than these: the numeric forms at most five
// ("12 . 3 . 1850"), day, month and year three words besides any number of
// connector words ("5 de mayo de 1850").
constexpr std::size_t kMaxNumericDateTokens = 5;
constexpr std::size_t kMaxDateWords = 3;

// Counts the tokens of a text one by one; add() tells once they are more
// than any date has.
struct DateTokenCount {
  std::size_t tokens = 0;
  std::size_t words = 0;  // tokens that are no connector word

  // Both limits must be passed, since connector words add tokens but no words: six tokens with
  // three words may still be a date, six tokens with four words may not.
  bool add(std::string_view token) {
    ++tokens;
    if (!is_connector(token)) ++words;
    return tokens > kMaxNumericDateTokens && words > kMaxDateWords;
  }
};

// Drops connector words and then picks the form by the number of words left. `context` is the
// other date of a pair, already in stored form, and lends its year to a part typed without one: "5
// maja" with the context "1850-06-03" gives "1850-05-05".
std::optional<std::string> parse_day_month_year(std::span<const std::string_view> tokens,
                                                std::optional<std::string_view> context) {
  std::vector<std::string_view> words;
  for (auto t : tokens) {
    if (!is_connector(t)) words.push_back(t);
  }
  std::optional<PartialDate> ctx;
  if (context) ctx = parse_partial_date(*context);
  // Exactly four digits, so the year can be copied into the result without padding.
  auto is_year = [](std::string_view w) { return w.size() == 4 && text::all_ascii_digits(w); };
  auto day_of = [](std::string_view w) { return parse_day_number(strip_trailing_dots(w)); };
  if (words.size() == 3) {
    auto d = day_of(words[0]);
    auto m = month_from_word(words[1]);
    if (d && m && is_year(words[2])) return fmt::format("{}-{:02}-{:02}", words[2], *m, *d);
    return std::nullopt;
  }
  // Comes before the day and month form, so two words that end in a year never borrow one from the
  // context.
  if (words.size() == 2 && is_year(words[1])) {
    if (auto m = month_from_word(words[0])) return fmt::format("{}-{:02}", words[1], *m);
    return std::nullopt;
  }
  // A day and month borrow the year only from a context that has a day itself; "1850-06" is not
  // enough.
  if (words.size() == 2) {
    auto d = day_of(words[0]);
    auto m = month_from_word(words[1]);
    if (d && m && ctx && ctx->day && ctx->year > 0) {
      return fmt::format("{}-{:02}-{:02}", padded_year(ctx->year), *m, *d);
    }
    return std::nullopt;
  }
  // A lone month needs a context with at least a month: "maj" beside "1850-06" gives "1850-05".
  if (words.size() == 1) {
    auto m = month_from_word(words[0]);
    if (m && ctx && ctx->month && ctx->year > 0) return fmt::format("{}-{:02}", padded_year(ctx->year), *m);
  }
  return std::nullopt;
}

// Accepts tokens that are all date words and together hold a year. The words stay as typed, joined
// by single spaces, so the result need not be readable by parse_partial_date.
std::optional<std::string> parse_word_date(std::span<const std::string_view> tokens) {
  if (tokens.empty()) return std::nullopt;
  // Both tests are pure; the year test is the cheaper one for most texts.
  std::string joined = join_tokens(tokens);
  if (!has_year(joined)) return std::nullopt;
  const auto& words = date_vocabulary().all_words;
  for (auto t : tokens) {
    if (!is_date_token(t, words)) return std::nullopt;
  }
  return joined;
}

std::optional<std::string> parse_tokens_span(std::span<const std::string_view> tokens) {
  return parse_date_tokens(DateTokens(tokens.begin(), tokens.end()));
}

// Goes from strict to loose: a rewritten date, then known date words, then any text holding a
// year. The last step is reached only after a qualifier, so unqualified text with a year somewhere
// in it does not become a date this way.
std::optional<std::string> parse_date_operand(std::span<const std::string_view> tokens) {
  if (auto d = parse_tokens_span(tokens)) return d;
  if (auto d = parse_word_date(tokens)) return d;
  if (!tokens.empty()) {
    std::string joined = join_tokens(tokens);
    if (has_year(joined)) return joined;
  }
  return std::nullopt;
}

// Keeps one entry per token, so an index into the result is also an index into `tokens`.
std::vector<std::string> prepared_tokens(std::span<const std::string_view> tokens) {
  std::vector<std::string> out;
  out.reserve(tokens.size());
  for (auto t : tokens) out.push_back(prepared_word(t));
  return out;
}

// Tries each separator from the left and returns the first split with a date on both sides. The
// search starts at index 1, so the start part is never empty.
std::optional<std::pair<std::string, std::string>> split_date_pair(std::span<const std::string_view> tokens,
                                                                    const std::vector<WordPhrase>& separators) {
  const auto prepared = prepared_tokens(tokens);
  const DateTokens all(tokens.begin(), tokens.end());
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const auto k = match_separator_phrase(separators, std::span<const std::string>(prepared).subspan(i));
    if (!k) continue;
    // A separator at the very end leaves no end date.
    if (i + *k >= tokens.size()) continue;
    // A numeral can look like a separator once lower-cased: with "i" in the list, "12 I 1850"
    // would be split at its month.
    if (is_roman_month_in_date(all, i)) continue;
    const auto end_part = tokens.subspan(i + *k);
    // The end is read before the start because the start may need its year. In "5 maja" and "3
    // czerwca 1850" the end becomes "1850-06-03", from which the start becomes "1850-05-05".
    std::optional<std::string> end = parse_tokens_span(end_part);
    if (!end) end = parse_word_date(end_part);
    if (!end) {
      std::string joined = join_tokens(end_part);
      if (has_year(joined)) end = std::move(joined);
    }
    if (!end) continue;
    const auto start_part = tokens.subspan(0, i);
    std::optional<std::string> start = parse_tokens_span(start_part);
    if (!start) start = parse_word_date(start_part);
    // Only a start that could not be read by itself borrows from the end, so a year typed in the
    // start wins.
    if (!start) start = parse_day_month_year(start_part, std::string_view(*end));
    if (!start) {
      std::string joined = join_tokens(start_part);
      if (has_year(joined)) start = std::move(joined);
    }
    if (!start) continue;
    return std::make_pair(std::move(*start), std::move(*end));
  }
  return std::nullopt;
}

// The pair has to be tried first: parse_date_operand also takes text that merely holds a year, and
// could store both dates as one.
ImpreciseDate parse_from_operand(std::span<const std::string_view> operand) {
  if (auto pair = split_date_pair(operand, date_vocabulary().to_phrases)) {
    return ImpreciseDate::two(Kind::FromTo, std::move(pair->first), std::move(pair->second));
  }
  if (auto d = parse_date_operand(operand)) return ImpreciseDate::one(Kind::From, std::move(*d));
  return ImpreciseDate::text();
}

bool starts_with_letter(std::string_view w) {
  if (w.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(w.front());
  // ASCII is decided from the first byte; only other characters are decoded.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  std::size_t pos = 0;
  return text::is_alphabetic(text::next_char(w, pos));
}

// Looks for the first word that can open a feast name and folds the whole text only then, which
// keeps the test cheap for ordinary dates. That first hit decides the result; later words are not
// tried.
bool is_feast_date(std::string_view input) {
  thread_local std::string scratch;
  for (auto word : text::split_white_space(input)) {
    while (!word.empty() && (word.front() == ',' || word.front() == '.')) word.remove_prefix(1);
    if (!starts_with_letter(word)) continue;
    scratch.clear();
    fold_calendar_word_into(word, scratch);
    if (!is_feast_first_word(scratch)) continue;
    // Must stay a named local, as `words` holds views into it.
    const std::string folded = fold_calendar_word(input);
    const auto words = text::split_white_space(folded);
    return find_feast(std::span<const std::string_view>(words)).has_value();
  }
  return false;
}

// Only the month names and connector words come from the locales; no other
// word of a date holds an en or em dash.
bool date_words_hold_long_dash() {
  const auto& vocab = date_vocabulary();
  auto holds = [](std::string_view w) {
    return w.find("\u2013") != std::string_view::npos || w.find("\u2014") != std::string_view::npos;
  };
  return std::any_of(vocab.month_names.begin(), vocab.month_names.end(),
                     [&](const auto& entry) { return holds(entry.second); }) ||
         std::any_of(vocab.filler_words.begin(), vocab.filler_words.end(), holds);
}

// Which dashes of a trimmed text may have a date on either side: the start
// part of a dash at `start_before` or later is no date, nor is the end part
// of a dash that ends before `end_from`. Of a text with thousands of dashes
// only the few parts near its ends are then read, not every part (which
// takes time quadratic in the text's length).
struct DashParts {
  // The defaults exclude no dash.
  std::size_t start_before = std::string_view::npos;
  std::size_t end_from = 0;
};

DashParts dash_parts_that_may_be_dates(std::string_view text) {
  DashParts out;
  // A part holds whole every token of the text on its side of the dash; once
  // those alone are more than a date has, the part is no date.
  const DateTokens tokens = tokenize_date_text(text);
  // Works only because the tokens are views into `text` itself; copied tokens would make the
  // pointer difference meaningless.
  auto offset = [&](std::string_view t) { return static_cast<std::size_t>(t.data() - text.data()); };
  DateTokenCount count;
  for (auto t : tokens) {
    if (count.add(t)) {
      // A dash at or after the end of this token has the whole token in its start part. With six
      // plain words "1 2 3 4 5 6" the limit is offset 11.
      out.start_before = offset(t) + t.size();
      break;
    }
  }
  count = {};
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    if (count.add(*it)) {
      // A dash that ends at or before the token's first byte leaves the whole token in its end
      // part, hence the + 1.
      out.end_from = offset(*it) + 1;
      break;
    }
  }
  // Nor is a part that holds an en or em dash: "1800–1810–1820–…" written
  // as one token has few tokens but many dashes.
  constexpr auto npos = std::string_view::npos;
  // npos is the largest value, so min() ignores a dash that is absent. For the last position max()
  // would pick npos, so that case is handled by hand.
  const std::size_t first = std::min(text.find("\u2013"), text.find("\u2014"));
  const std::size_t last_en = text.rfind("\u2013");
  const std::size_t last_em = text.rfind("\u2014");
  const std::size_t last = last_en == npos ? last_em : last_em == npos ? last_en : std::max(last_en, last_em);
  // With one long dash or none, no part can hold another. With more, the limits rule out every
  // dash: "1800–1810–1820" has them at bytes 4 and 11, so start_before is 5 and end_from 12. The
  // first ends at 7, too early, and the second starts too late. Vocabulary words that contain such
  // a dash switch this shortcut off.
  if (first == last || date_words_hold_long_dash()) return out;
  out.start_before = std::min(out.start_before, first + 1);
  out.end_from = std::max(out.end_from, last + 1);
  return out;
}

}  // namespace

// The reference stays valid for the life of the process, but two calls can return different lists
// if a replacement happens in between.
const DateQualifierWords& date_vocabulary() {
  if (const auto* words = g_vocabulary_override.load(std::memory_order_acquire)) return *words;
  return date_qualifier_words();
}

void replace_date_vocabulary(DateQualifierWords words) {
  std::lock_guard lock(g_vocabulary_mutex);
  // Kept for the life of the process: readers may still hold the previous lists.
  static std::vector<std::unique_ptr<DateQualifierWords>> kept;
  // Each list has its own allocation, so growing the vector does not move lists that readers are
  // using.
  kept.push_back(std::make_unique<DateQualifierWords>(std::move(words)));
  // The release store pairs with the acquire load in date_vocabulary, so a reader that sees the
  // pointer also sees the finished lists.
  g_vocabulary_override.store(kept.back().get(), std::memory_order_release);
}

// "~1850" becomes "~" and "1850", so the sign can match as a qualifier phrase. The tokens point
// into `input`, which must outlive them.
DateTokens tokenize_date_text(std::string_view input) {
  DateTokens out;
  for (auto w : text::split_white_space(input)) {
    if (w.size() > 1 && w.front() == '~') {
      out.push_back(w.substr(0, 1));
      out.push_back(w.substr(1));
    } else {
      out.push_back(w);
    }
  }
  return out;
}

// Returns the longest phrase that matches the first tokens. The phrases must be non-empty and
// sorted, since the search jumps to the first typed word and stops when that word changes.
LeadingQualifier leading_qualifier_word(const DateTokens& tokens) {
  const auto& vocab = date_vocabulary();
  const std::size_t n = std::min(vocab.max_phrase_words, tokens.size());
  if (n == 0) return {};
  std::vector<std::string> prepared;
  for (std::size_t i = 0; i < n; ++i) prepared.push_back(prepared_word(tokens[i]));
  const auto& phrases = vocab.phrases;
  // Entries are sorted by phrase: find the first entry with this first word.
  auto it = std::lower_bound(phrases.begin(), phrases.end(), prepared.front(),
                             [](const auto& entry, const std::string& word) { return entry.first.front() < word; });
  LeadingQualifier best;
  for (; it != phrases.end() && it->first.front() == prepared.front(); ++it) {
    const auto& phrase = it->first;
    if (phrase.size() > n) continue;
    if (!std::equal(phrase.begin(), phrase.end(), prepared.begin())) continue;
    // With >= a later entry replaces an earlier one of equal length, and the first match always
    // beats the initial 0.
    if (phrase.size() >= best.tokens) best = LeadingQualifier{it->second, phrase.size()};
  }
  return best;
}

// Returns a date in stored form, or nothing. Month names are rewritten first; what does not then
// read as Y, Y-MM or Y-MM-DD is tried as day, month and year words, without a context to lend a
// year.
std::optional<std::string> parse_date_tokens(const DateTokens& tokens) {
  if (tokens.empty()) return std::nullopt;
  std::string rewritten = rewrite_date_with_month_names(join_tokens(tokens));
  if (parse_partial_date(rewritten)) {
    std::string_view digits = rewritten;
    while (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // The year is tested alone, without sign, month and day, because parse_partial_date accepts
    // year numbers of other lengths too.
    digits = digits.substr(0, digits.find('-'));
    if (has_year(digits)) return rewritten;
  }
  return parse_day_month_year(tokens, std::nullopt);
}

std::optional<std::size_t> match_separator_phrase(const std::vector<std::vector<std::string>>& phrases,
                                                  std::span<const std::string> tokens) {
  std::optional<std::size_t> best;
  for (const auto& phrase : phrases) {
    // An empty phrase would match everywhere with length 0.
    if (phrase.empty() || phrase.size() > tokens.size()) continue;
    if (!std::equal(phrase.begin(), phrase.end(), tokens.begin())) continue;
    if (!best || phrase.size() > *best) best = phrase.size();
  }
  return best;
}

// True for a Roman month between a day number and a token with a digit, as in "12 III 1850".
// split_date_pair uses it to avoid cutting a date at its month.
bool is_roman_month_in_date(const DateTokens& tokens, std::size_t i) {
  if (i == 0 || i >= tokens.size()) return false;
  if (!parse_roman_month(tokens[i])) return false;
  if (!parse_day_number(strip_trailing_dots(tokens[i - 1]))) return false;
  return i + 1 < tokens.size() && text::has_ascii_digit(tokens[i + 1]);
}

// Returns the first dash from the left that has two complete dates around it, the start no later
// than the end.
std::optional<DashRange> parse_dash_range(std::string_view input) {
  // The parts are trimmed anyway; trimming once keeps each dash's work to its parts.
  input = text::trim(input);
  const DashParts parts = dash_parts_that_may_be_dates(input);
  const std::size_t first_hyphen = input.find('-');
  const std::size_t last_hyphen = input.rfind('-');
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t at = pos;
    // Offsets only grow, so no later dash can qualify either. The end_from test below must
    // continue instead, as later dashes may still pass it.
    if (at >= parts.start_before) break;
    const char32_t c = text::next_char(input, pos);
    if (c != U'-' && c != U'\u2013' && c != U'\u2014') continue;
    if (pos < parts.end_from) continue;
    const std::string_view start = text::trim(input.substr(0, at));
    const std::string_view end = text::trim(input.substr(pos));
    // One or two digits beside a dash are a day or month, not a date: "1850-05" is no range.
    auto small_number = [](std::string_view s) { return s.size() <= 2 && text::all_ascii_digits(s); };
    if (start.empty() || end.empty() || small_number(start) || small_number(end)) continue;
    // A hyphen also joins the parts of a single date, so without white space beside it, it counts
    // only if it is the sole hyphen. "1800-1810" may be split, "1850-05-03" may not, and
    // "1850-05-03 - 1851-02-01" is split at the spaced one.
    if (c == U'-') {
      bool space_before = false;
      if (at > 0) {
        // prev_char and next_char move the position they are given, so they work on copies.
        std::size_t p = at;
        space_before = text::is_white_space(text::prev_char(input, p));
      }
      bool space_after = false;
      if (pos < input.size()) {
        std::size_t p = pos;
        space_after = text::is_white_space(text::next_char(input, p));
      }
      // White space is no "-", so the parts hold another "-" exactly when the text does.
      if (!space_before && !space_after && (first_hyphen < at || last_hyphen >= pos)) continue;
    }
    const auto start_date = parse_date_tokens(tokenize_date_text(start));
    const auto end_date = parse_date_tokens(tokenize_date_text(end));
    if (!start_date || !end_date) continue;
    const auto a = parse_partial_date(*start_date);
    const auto b = parse_partial_date(*end_date);
    if (!a || !b) continue;
    // Compares only as far as both dates go: "1850-05" to "1850" passes and so do equal dates,
    // while "1850-05-10" to "1850-05-03" is refused.
    bool ordered = false;
    if (a->year < b->year) ordered = true;
    else if (a->year == b->year) {
      if (!a->month || !b->month) ordered = true;
      else if (*a->month < *b->month) ordered = true;
      else if (*a->month == *b->month) ordered = !a->day || !b->day || *a->day <= *b->day;
    }
    if (!ordered) continue;
    return DashRange{*start_date, std::string(start), *end_date};
  }
  return std::nullopt;
}

// Strict reader of the stored form: "-0044-03" gives year -44 and month 3, while "1850-5" is
// refused for its one-digit month.
std::optional<PartialDate> parse_partial_date(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = s.find('-', start);
    // Empty pieces are kept, so a trailing "-" as in "1850-" fails the two-digit test.
    pieces.push_back(s.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (pieces.size() > 3 || !text::all_ascii_digits(pieces[0])) return std::nullopt;
  std::int64_t year = 0;
  for (char c : pieces[0]) {
    year = year * 10 + (c - '0');
    // Checked after each digit, so the 64-bit sum cannot overflow however many digits follow.
    if (year > INT32_MAX) return std::nullopt;
  }
  PartialDate out;
  out.year = static_cast<std::int32_t>(negative ? -year : year);
  auto two_digits = [](std::string_view p, int lo, int hi) -> std::optional<std::uint8_t> {
    if (p.size() != 2 || !text::all_ascii_digits(p)) return std::nullopt;
    const int v = (p[0] - '0') * 10 + (p[1] - '0');
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<std::uint8_t>(v);
  };
  if (pieces.size() >= 2) {
    out.month = two_digits(pieces[1], 1, 12);
    if (!out.month) return std::nullopt;
  }
  if (pieces.size() == 3) {
    out.day = two_digits(pieces[2], 1, 31);
    if (!out.day) return std::nullopt;
  }
  return out;
}

// A day without a month is left out. Year 44 with month 3 gives "44-03".
std::string partial_date_text(const PartialDate& d) {
  std::string out = std::to_string(d.year);
  if (d.month) {
    out += fmt::format("-{:02}", *d.month);
    if (d.day) out += fmt::format("-{:02}", *d.day);
  }
  return out;
}

bool is_special_calendar_date(std::string_view input) {
  if (double_dated_year(input)) return true;
  if (is_feast_date(input)) return true;
  const auto calendar = current_custom_calendar();
  if (!calendar) return false;
  return is_custom_calendar_date(*calendar, input);
}

// Never fails: whatever no reader accepts is returned as Text, which carries no date strings.
ImpreciseDate parse_imprecise_date(std::string_view input) {
  (void)date_vocabulary();
  const std::string_view s = text::trim(input);
  if (s.empty() || is_date_text_too_long(s)) return ImpreciseDate::text();
  // Comes before the tokens are read, so that the readers below cannot rewrite such a date.
  if (is_special_calendar_date(s)) return ImpreciseDate::text();
  const DateTokens tokens = tokenize_date_text(s);
  const LeadingQualifier lq = leading_qualifier_word(tokens);
  if (!lq.qualifier) {
    // The plain date goes first, so a date with hyphens is not tried as a range. The word date
    // goes last because it keeps the text unrewritten.
    if (auto d = parse_date_tokens(tokens)) return ImpreciseDate::one(Kind::Exact, std::move(*d));
    if (auto r = parse_dash_range(s)) return ImpreciseDate::two(Kind::FromTo, r->start_date, r->end_date);
    if (auto d = parse_word_date(tokens)) return ImpreciseDate::one(Kind::Exact, std::move(*d));
    return ImpreciseDate::text();
  }
  // A qualifier never covers more tokens than there are, so the subtraction cannot wrap. A
  // qualifier standing alone leaves an empty operand and ends as Text.
  const std::span<const std::string_view> operand(tokens.data() + lq.tokens, tokens.size() - lq.tokens);
  auto one = [&](Kind k) {
    if (auto d = parse_date_operand(operand)) return ImpreciseDate::one(k, std::move(*d));
    return ImpreciseDate::text();
  };
  switch (*lq.qualifier) {
    case Qualifier::About: return one(Kind::About);
    case Qualifier::Estimated: return one(Kind::Estimated);
    case Qualifier::Calculated: return one(Kind::Calculated);
    case Qualifier::Before: return one(Kind::Before);
    case Qualifier::After: return one(Kind::After);
    case Qualifier::To: return one(Kind::To);
    // Needs both dates; unlike From, it does not fall back to a single one.
    case Qualifier::Between:
      if (auto pair = split_date_pair(operand, date_vocabulary().and_phrases)) {
        return ImpreciseDate::two(Kind::Between, std::move(pair->first), std::move(pair->second));
      }
      return ImpreciseDate::text();
    case Qualifier::From: return parse_from_operand(operand);
  }
  return ImpreciseDate::text();
}

}  // namespace corvane
