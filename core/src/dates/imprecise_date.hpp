#pragma once
// Typed genealogical dates: the reader of "ca. 1850", "przed 5 maja 1850",
// "zwischen 1769 und 1770", "1800–1810" and the like, in all five built-in
// languages at once, plus the plain stored form Y, Y-MM, Y-MM-DD.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "i18n/date_words.hpp"

namespace corvane {

// A date of the stored plain form: year, optional month, optional day.
struct PartialDate {
  std::int32_t year = 0;
  std::optional<std::uint8_t> month;  // 1-12
  std::optional<std::uint8_t> day;    // 1-31, only together with a month
  bool operator==(const PartialDate&) const = default;
};

// Leading qualifier words (About .. To). The order matters for a tie-break
// between phrases of equal length (the later one wins).
using Qualifier = QualifierKind;

// The eleven alternatives of a typed date, in tag order.
struct ImpreciseDate {
  enum class Kind : std::uint8_t {
    Exact = 0,
    About = 1,
    Estimated = 2,
    Calculated = 3,
    Before = 4,
    After = 5,
    Between = 6,
    FromTo = 7,
    From = 8,
    To = 9,
    Text = 10,
  };

  Kind kind = Kind::Text;
  // The date text (one-date alternatives) or the start (Between, FromTo).
  std::string first;
  // The end date text of Between and FromTo; empty otherwise.
  std::string second;

  static ImpreciseDate text() { return {}; }
  static ImpreciseDate one(Kind k, std::string date) { return {k, std::move(date), {}}; }
  static ImpreciseDate two(Kind k, std::string start, std::string end) {
    return {k, std::move(start), std::move(end)};
  }

  bool is_text() const { return kind == Kind::Text; }
  bool has_two_dates() const { return kind == Kind::Between || kind == Kind::FromTo; }
  bool operator==(const ImpreciseDate&) const = default;
};

// Result of parse_dash_range.
struct DashRange {
  std::string start_date;  // date text
  std::string start_text;  // the part before the dash as typed, trimmed
  std::string end_date;    // date text
  bool operator==(const DashRange&) const = default;
};

// A leading qualifier with the number of tokens it covers.
struct LeadingQualifier {
  std::optional<Qualifier> qualifier;
  std::size_t tokens = 0;  // 0 when there is none
};

using DateTokens = std::vector<std::string_view>;

// No real date comes near this length. A longer text is free text and is
// read no further, so no date reader costs more than the text's length
// however the text is built ("BET 1800 AND " a thousand times).
inline constexpr std::size_t kMaxDateTextBytes = 1024;
inline bool is_date_text_too_long(std::string_view text) { return text.size() > kMaxDateTextBytes; }

// Trims the text itself. A text over kMaxDateTextBytes is Text, unread.
ImpreciseDate parse_imprecise_date(std::string_view text);
// Reads Y, Y-MM or Y-MM-DD (optional leading "-"); does not trim.
std::optional<PartialDate> parse_partial_date(std::string_view text);
// The text of a PartialDate: the year as written (no padding), "-MM", "-DD".
std::string partial_date_text(const PartialDate& date);
// A historical (double-dated), feast or custom-calendar date, stored as typed.
bool is_special_calendar_date(std::string_view text);
// White-space tokens; a leading "~" with more after it is its own token.
DateTokens tokenize_date_text(std::string_view text);
LeadingQualifier leading_qualifier_word(const DateTokens& tokens);
std::optional<std::string> parse_date_tokens(const DateTokens& tokens);
std::optional<DashRange> parse_dash_range(std::string_view text);
// `phrases`: lists of lower-case words; `tokens`: already lower-cased
// without trailing dots. The length of the longest phrase matching at the start.
std::optional<std::size_t> match_separator_phrase(const std::vector<std::vector<std::string>>& phrases,
                                                  std::span<const std::string> tokens);
bool is_roman_month_in_date(const DateTokens& tokens, std::size_t index);

// The word lists the readers match against: the process-wide qualifier
// words unless replace_date_vocabulary installed others.
const DateQualifierWords& date_vocabulary();
// Installs other word lists for the whole process (built from given locale
// tables); the previous lists stay valid for readers still holding them.
void replace_date_vocabulary(DateQualifierWords words);

}  // namespace corvane
