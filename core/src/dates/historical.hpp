#pragma once
// Historical reckoning: Easter, Julian Day Numbers, double-dated years of
// the Old Style / New Style change, the year finder's word helpers and the
// resolution of feast, double-dated and custom-calendar dates.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct MonthDay {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool operator==(const MonthDay&) const = default;
};

// Julian computus before 1583, Gregorian (anonymous algorithm) from 1583.
// Works for any year, negative ones included (floor division throughout).
MonthDay easter_sunday(std::int64_t year);

// Julian Day Numbers; the Gregorian or the Julian calendar by `julian`.
std::int64_t to_julian_day(std::int64_t year, std::int64_t month, std::int64_t day, bool julian);
struct CivilDate {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
  bool operator==(const CivilDate&) const = default;
};
CivilDate from_julian_day(std::int64_t jdn, bool julian);
// 0 = Monday ... 6 = Sunday.
int weekday_of_julian_day(std::int64_t jdn);

// "12 III 1750/51" → 1751, month 3, day 12.
struct DoubleDatedYear {
  std::int32_t year = 0;  // the New Style year
  std::optional<std::uint8_t> month;
  std::optional<std::uint8_t> day;
  bool operator==(const DoubleDatedYear&) const = default;
};
std::optional<DoubleDatedYear> double_dated_year(std::string_view text);

// The next white-space word with every "." removed, lower-cased.
class PlainWordIterator {
 public:
  explicit PlainWordIterator(std::string_view text);
  std::optional<std::string> next();

 private:
  std::vector<std::string_view> words_;
  std::size_t pos_ = 0;
};
std::optional<std::string> next_plain_word(PlainWordIterator& it);

// The year among `words` (see date_text_year); `sign` is +1 or -1.
std::optional<std::int32_t> year_from_words(const std::vector<std::string_view>& words, int sign,
                                            bool era_present,
                                            const std::vector<std::string_view>& all_words);

struct CalendarDate {
  enum class Kind : std::uint8_t { FixedFeast, MovableFeast, JulianFeast, DoubleDated, CustomDate };
  std::int32_t year = 0;
  std::uint8_t month = 0;  // 0 when not given
  std::uint8_t day = 0;    // 0 when not given
  Kind kind = Kind::DoubleDated;
  bool operator==(const CalendarDate&) const = default;
};

// A double-dated year, a feast date or a date of the vault's own calendar.
std::optional<CalendarDate> resolve_calendar_date(std::string_view text);

}  // namespace corvane
