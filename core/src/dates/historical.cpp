/*
 * Resolves dates written as a double-dated year, a church feast or a date of the custom calendar,
 * and holds the calendar arithmetic beneath them. Feasts are computed as Julian Day Numbers, on
 * which offsets and weekday steps are plain addition, and are converted back at the end. Years
 * below 1583 are reckoned in the Julian calendar throughout. resolve_calendar_date tries the three
 * forms in a fixed order, and the first that succeeds wins.
 */
#include "dates/historical.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "dates/custom.hpp"
#include "dates/feasts.hpp"
#include "dates/month_names.hpp"
#include "dates/date_tokens.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/floor_division.hpp"
#include "text.hpp"

namespace corvane {
namespace {

using dates::fdiv;
using dates::fmod;

// Digits with an optional leading "+"; saturates long digit strings.
std::optional<std::uint64_t> unsigned_with_plus(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (!text::all_ascii_digits(s)) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    // Once the value saturates it stays above the threshold, so further digits cannot wrap it
    // round to a small number that would pass the callers' range checks.
    v = v > (UINT64_MAX / 10) - 10 ? UINT64_MAX / 2 : v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::int32_t saturate32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Years below 1583 give the date in the Julian calendar, later ones in the Gregorian, so the
// result must go to to_julian_day with the matching flag. Both branches leave `n` as 31 times the
// month plus the day less one: 2024 gives 123, which is 3 * 31 + 30, or 31 March.
MonthDay easter_sunday(std::int64_t y) {
  std::int64_t n = 0;
  if (y < 1583) {
    const std::int64_t a = fmod(y, 4), b = fmod(y, 7), c = fmod(y, 19);
    const std::int64_t d = fmod(19 * c + 15, 30);
    const std::int64_t e = fmod(2 * a + 4 * b - d + 34, 7);
    n = d + e + 114;
  } else {
    const std::int64_t a = fmod(y, 19), b = fdiv(y, 100), c = fmod(y, 100);
    const std::int64_t d = fdiv(b, 4), e = fmod(b, 4);
    const std::int64_t f = fdiv(b + 8, 25);
    const std::int64_t g = fdiv(b - f + 1, 3);
    const std::int64_t h = fmod(19 * a + b - d - g + 15, 30);
    const std::int64_t i = fdiv(c, 4), k = fmod(c, 4);
    const std::int64_t l = fmod(32 + 2 * e + 2 * i - h - k, 7);
    const std::int64_t m = fdiv(a + 11 * h + 22 * l, 451);
    n = h + l - 7 * m + 114;
  }
  return MonthDay{static_cast<std::uint8_t>(fdiv(n, 31)), static_cast<std::uint8_t>(fmod(n, 31) + 1)};
}

std::int64_t to_julian_day(std::int64_t year, std::int64_t month, std::int64_t day, bool julian) {
  // `a` is 1 for January and February, which are counted as months 10 and 11 of the year before,
  // so that the leap day ends the year. 1 January 2000 has y = 6799 and m = 10 and gives 2451545.
  const std::int64_t a = fdiv(14 - month, 12);
  const std::int64_t y = year + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  if (julian) return day + fdiv(153 * m + 2, 5) + 365 * y + fdiv(y, 4) - 32083;
  return day + fdiv(153 * m + 2, 5) + 365 * y + fdiv(y, 4) - fdiv(y, 100) + fdiv(y, 400) - 32045;
}

// Undoes to_julian_day when given the same flag. `b` counts centuries and stays 0 in the Julian
// calendar, which has no century rule; `d` is the year within them, `e` the day from 1 March and
// `m` the month from March. Years before 1 run on as 0, -1 and so on.
CivilDate from_julian_day(std::int64_t jdn, bool julian) {
  std::int64_t b = 0;
  std::int64_t c = 0;
  if (julian) {
    c = jdn + 32082;
  } else {
    const std::int64_t a = jdn + 32044;
    b = fdiv(4 * a + 3, 146097);
    c = a - fdiv(146097 * b, 4);
  }
  const std::int64_t d = fdiv(4 * c + 3, 1461);
  const std::int64_t e = c - fdiv(1461 * d, 4);
  const std::int64_t m = fdiv(5 * e + 2, 153);
  CivilDate out;
  out.day = e - fdiv(153 * m + 2, 5) + 1;
  out.month = m + 3 - 12 * fdiv(m, 10);
  out.year = 100 * b + d - 4800 + fdiv(m, 10);
  return out;
}

// 0 is Monday and 6 is Sunday, the numbering of weekday_word, so that resolve_feast can subtract
// one from the other. Day 2451545 gives 5, a Saturday.
int weekday_of_julian_day(std::int64_t jdn) { return static_cast<int>(fmod(jdn, 7)); }

std::optional<DoubleDatedYear> double_dated_year(std::string_view input) {
  const auto words = text::split_white_space(input);
  for (std::size_t wi = 0; wi < words.size(); ++wi) {
    const std::string_view w = words[wi];
    const std::size_t slash = w.find('/');
    // This also passes over words without a slash, since npos is not 4 either.
    if (slash != 4 || !text::all_ascii_digits(w.substr(0, 4))) continue;
    const std::string_view tail = w.substr(5);
    if (!text::all_ascii_digits(tail) || (tail.size() != 1 && tail.size() != 2 && tail.size() != 4)) continue;
    std::int64_t old_style = 0;
    std::from_chars(w.data(), w.data() + 4, old_style);
    std::int64_t v = 0;
    std::from_chars(tail.data(), tail.data() + tail.size(), v);
    const std::int64_t n = old_style + 1;
    // The second year must follow the first directly, in full or by its last one or two digits.
    // "1750/51" gives 1751 and "1699/00" gives 1700, as the remainder is taken of the following
    // year; "1750/52" is passed over.
    const bool ok = (tail.size() == 4 && v == n) || (tail.size() == 2 && v == n % 100) ||
                    (tail.size() == 1 && v == n % 10);
    if (!ok) continue;
    DoubleDatedYear out;
    out.year = static_cast<std::int32_t>(n);
    if (wi >= 1) {
      const std::string_view mw = words[wi - 1];
      std::optional<std::uint8_t> month = parse_month_name(mw);
      if (!month) {
        // Folding drops full stops and commas and lowers the case, so "II." is read as ii.
        if (auto r = parse_lower_roman(fold_calendar_word(mw)); r && *r >= 1 && *r <= 12) {
          month = static_cast<std::uint8_t>(*r);
        }
      }
      if (!month && mw.size() <= 2) {
        if (auto num = unsigned_with_plus(mw); num && *num >= 1 && *num <= 12) {
          month = static_cast<std::uint8_t>(*num);
        }
      }
      out.month = month;
      // The day is looked for only once a month is found, because without one the number two words
      // back has no known meaning. "12 II 1750/51" gives day 12, month 2.
      if (month && wi >= 2) {
        if (auto num = unsigned_with_plus(words[wi - 2]); num && *num >= 1 && *num <= 31) {
          out.day = static_cast<std::uint8_t>(*num);
        }
      }
    }
    return out;
  }
  return std::nullopt;
}

PlainWordIterator::PlainWordIterator(std::string_view input) : words_(text::split_white_space(input)) {}

// A word made up only of full stops comes back as an empty string; nullopt means that the words
// have run out.
std::optional<std::string> PlainWordIterator::next() {
  if (pos_ >= words_.size()) return std::nullopt;
  std::string w(words_[pos_++]);
  w.erase(std::remove(w.begin(), w.end(), '.'), w.end());
  return text::to_lower(w);
}

std::optional<std::string> next_plain_word(PlainWordIterator& it) { return it.next(); }

std::optional<std::int32_t> year_from_words(const std::vector<std::string_view>& words, int sign,
                                            bool era_present,
                                            const std::vector<std::string_view>& all_words) {
  // The first run of exactly four digits anywhere.
  for (auto w : words) {
    std::size_t i = 0;
    while (i < w.size()) {
      if (!text::is_ascii_digit(w[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < w.size() && text::is_ascii_digit(w[j])) ++j;
      // The run must be exactly four digits long; a longer one is stepped over whole, so no year
      // is cut out of a five-digit number.
      if (j - i == 4) {
        std::int64_t v = 0;
        std::from_chars(w.data() + i, w.data() + j, v);
        return saturate32(v * sign);
      }
      i = j;
    }
  }
  const auto& vocab = date_vocabulary().all_words;
  // A shorter number is weaker evidence of a year, so it is accepted only when each word of the
  // text belongs to the date vocabulary.
  for (auto w : all_words) {
    if (!is_date_token(w, vocab)) return std::nullopt;
  }
  // Searching from the end finds the year in "5 March 850" before the day.
  for (std::size_t idx = words.size(); idx-- > 0;) {
    const std::string_view w = words[idx];
    if (idx + 1 < words.size() && parse_month_name(words[idx + 1])) continue;  // a day before its month
    const auto first = std::find_if(w.begin(), w.end(), text::is_ascii_digit);
    if (first == w.end()) continue;
    const auto last_rev = std::find_if(w.rbegin(), w.rend(), text::is_ascii_digit);
    const auto last = last_rev.base();
    if (!std::all_of(first, last, text::is_ascii_digit)) continue;
    const auto len = last - first;
    if (len < 1 || len > 3) continue;
    std::int64_t f = 0;
    std::from_chars(&*first, &*first + len, f);
    // After a month name a number below 32 is taken for a day, as in "March 15", unless an era is
    // given, which makes it a year.
    if (idx >= 1 && !era_present && f < 32 && parse_month_name(words[idx - 1])) continue;
    return saturate32(f * sign);
  }
  return std::nullopt;
}

namespace {

bool is_filler_word(std::string_view w) {
  static constexpr std::array<std::string_view, 14> kFiller{"in",    "sw",     "we",     "die",     "roku",
                                                            "anno",  "festo",  "festum", "sancti",  "sanctae",
                                                            "swietej", "swietego", "s",  "w"};
  // A year written before the feast must not stand between the preposition and the words that
  // resolve_feast reads back from it.
  if (w.size() == 4 && text::all_ascii_digits(w)) return true;
  return std::find(kFiller.begin(), kFiller.end(), w) != kFiller.end();
}

// 0 = Monday .. 6 = Sunday.
std::optional<int> weekday_word(std::string_view w) {
  struct Entry {
    std::string_view word;
    int day;
  };
  static constexpr std::array<Entry, 15> kDays{{{"poniedzialek", 0},
                                                {"wtorek", 1},
                                                {"sroda", 2},
                                                {"srode", 2},
                                                {"czwartek", 3},
                                                {"piatek", 4},
                                                {"sobota", 5},
                                                {"sobote", 5},
                                                {"sabbato", 5},
                                                {"sabbatum", 5},
                                                {"niedziela", 6},
                                                {"niedziele", 6},
                                                {"dominica", 6},
                                                {"dom", 6},
                                                {"", -1}}};
  for (const auto& e : kDays) {
    if (!e.word.empty() && e.word == w) return e.day;
  }
  return std::nullopt;
}

std::optional<int> latin_ordinal(std::string_view w) {
  static constexpr std::array<std::string_view, 7> kOrd{"prima", "secunda", "tertia", "quarta",
                                                        "quinta", "sexta", "septima"};
  for (std::size_t i = 0; i < kOrd.size(); ++i) {
    if (kOrd[i] == w) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

std::optional<CalendarDate> resolve_feast(std::string_view input) {
  // The words below are views into this string, so it has to stay alive until the function ends.
  const std::string folded = fold_calendar_word(input);
  const auto words = text::split_white_space(folded);
  if (words.empty()) return std::nullopt;
  const auto match = find_feast(std::span<const std::string_view>(words));
  if (!match) return std::nullopt;
  std::optional<std::int64_t> year;
  // The last four-digit word is the year, whether it stands before or after the feast. A feast
  // without a year gives no date.
  for (std::size_t i = words.size(); i-- > 0;) {
    if (words[i].size() == 4 && text::all_ascii_digits(words[i])) {
      std::int64_t v = 0;
      std::from_chars(words[i].data(), words[i].data() + 4, v);
      year = v;
      break;
    }
  }
  if (!year) return std::nullopt;
  std::vector<std::string_view> prefix;
  for (std::size_t i = 0; i < match->first_word; ++i) {
    if (!is_filler_word(words[i])) prefix.push_back(words[i]);
  }
  std::optional<int> shift_weekday;
  std::int64_t count = 1;
  bool after = false;
  // Reads backwards from the preposition: a weekday alone, or a count with a weekday or "feria"
  // before it. Once a preposition is there, anything unreadable gives no date, since the feast day
  // itself would be the wrong answer. Without a preposition the words before the feast are
  // ignored.
  if (!prefix.empty() && (prefix.back() == "po" || prefix.back() == "post" || prefix.back() == "przed" ||
                          prefix.back() == "ante")) {
    after = prefix.back() == "po" || prefix.back() == "post";
    if (prefix.size() < 2) return std::nullopt;
    const std::string_view cw = prefix[prefix.size() - 2];
    std::optional<std::int64_t> c;
    if (auto r = parse_lower_roman(cw)) c = *r;
    else if (auto num = unsigned_with_plus(cw); num && *num >= 1 && *num <= 28) c = static_cast<std::int64_t>(*num);
    else if (auto o = latin_ordinal(cw)) c = *o;
    if (!c) {
      auto wd = weekday_word(cw);
      if (!wd) return std::nullopt;
      shift_weekday = *wd;
      count = 1;
    } else {
      if (prefix.size() < 3) return std::nullopt;
      const std::string_view ww = prefix[prefix.size() - 3];
      if (ww == "feria") {
        if (*c < 2 || *c > 7) return std::nullopt;
        // Feria 2 is Monday, so taking 2 away gives the numbering from 0; feria 7 becomes 5,
        // Saturday.
        shift_weekday = static_cast<int>(*c - 2);
        count = 1;
      } else if (auto wd = weekday_word(ww)) {
        shift_weekday = *wd;
        count = *c;
      } else {
        return std::nullopt;
      }
    }
  }
  // One flag serves Easter, both conversions and the kind. Its limit must stay equal to the one in
  // easter_sunday, or the month and day would be read in the wrong calendar.
  const bool julian = *year < 1583;
  std::int64_t jdn = 0;
  if (match->rule.movable) {
    const MonthDay e = easter_sunday(*year);
    jdn = to_julian_day(*year, e.month, e.day, julian) + match->rule.easter_offset;
  } else {
    jdn = to_julian_day(*year, match->rule.month, match->rule.day, julian);
  }
  if (shift_weekday) {
    const int wd = weekday_of_julian_day(jdn);
    if (after) {
      std::int64_t t = fmod(*shift_weekday - wd, 7);
      // A feast on the wanted weekday does not count itself, so the step is a full week. The
      // second Sunday after Easter 2024, 31 March, is 7 + 7 days on: 14 April.
      if (t == 0) t = 7;
      jdn += t + 7 * (count - 1);
    } else {
      // Counting back mirrors this: the Friday before a feast on a Sunday is (6 - 4) mod 7 = 2
      // days earlier.
      std::int64_t t = fmod(wd - *shift_weekday, 7);
      if (t == 0) t = 7;
      jdn -= t + 7 * (count - 1);
    }
  }
  const CivilDate d = from_julian_day(jdn, julian);
  CalendarDate out;
  // The year comes from the conversion and not from the text, because a shift may cross New Year.
  out.year = saturate32(d.year);
  out.month = static_cast<std::uint8_t>(d.month);
  out.day = static_cast<std::uint8_t>(d.day);
  out.kind = julian ? CalendarDate::Kind::JulianFeast
                    : (match->rule.movable ? CalendarDate::Kind::MovableFeast : CalendarDate::Kind::FixedFeast);
  return out;
}

}  // namespace

std::optional<CalendarDate> resolve_calendar_date(std::string_view input) {
  // A double-dated year comes first and settles the text even when a feast is named too. A month
  // or day that was not found is handed on as 0.
  if (auto dd = double_dated_year(input)) {
    return CalendarDate{dd->year, dd->month.value_or(0), dd->day.value_or(0), CalendarDate::Kind::DoubleDated};
  }
  if (auto feast = resolve_feast(input)) return feast;
  const auto calendar = current_custom_calendar();
  if (!calendar) return std::nullopt;
  if (auto c = resolve_custom_date(*calendar, input)) {
    return CalendarDate{c->year, c->month, c->day, CalendarDate::Kind::CustomDate};
  }
  return std::nullopt;
}

}  // namespace corvane
