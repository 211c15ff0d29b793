/*
 * Reads a vault's calendar.toml, checks it, installs it for the whole process and resolves dates
 * written with its months, eras and named days. Loading runs in three steps: parsing checks types
 * and number ranges, validation checks how the entries fit together, and installing swaps a shared
 * pointer under a lock and raises a generation number. Readers take their own reference to the
 * immutable calendar, so a swap does not affect work in progress. The lookup functions take the
 * calendar or its lists as arguments and compare folded words; they rely on validation for day and
 * month numbers that fit.
 */
#include "dates/custom.hpp"
#include "dates/calendar_generation.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <iterator>
#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "dates/feasts.hpp"
#include "dates/historical.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "platform/file_ops.hpp"

namespace corvane {
namespace {

constexpr const char* kCustomLog = "corvane_core::calendar::custom";

// --- Reading calendar.toml ---------------------------------------------------

struct FieldError {
  std::string message;
};

// The value of field `index` (named `key`) of an element: a table's key or
// the index-th value of an array element; nullptr when absent.
const toml::node* element_field(const toml::node& element, std::string_view key, std::size_t index) {
  // An element may be written as a table or by position: a month is either a table with name and
  // days or an array such as ["Frost", 30], where name is index 0 and days index 1.
  if (const auto* table = element.as_table()) return table->get(key);
  if (const auto* array = element.as_array()) return index < array->size() ? array->get(index) : nullptr;
  return nullptr;
}

std::optional<FieldError> read_string(const toml::node* node, std::string_view where, std::string& out) {
  if (node == nullptr) return FieldError{fmt::format("{}: missing string", where)};
  const auto* s = node->as_string();
  if (s == nullptr) return FieldError{fmt::format("{}: expected a string", where)};
  out = s->get();
  return std::nullopt;
}

std::optional<FieldError> read_integer(const toml::node* node, std::string_view where, std::int64_t lo,
                                       std::int64_t hi, std::int64_t& out) {
  if (node == nullptr) return FieldError{fmt::format("{}: missing integer", where)};
  const auto* i = node->as_integer();
  // The range is checked before `out` is written, so callers can narrow the value to a smaller
  // type without loss, and a failed read leaves `out` alone.
  if (i == nullptr || i->get() < lo || i->get() > hi) {
    return FieldError{fmt::format("{}: expected an integer from {} to {}", where, lo, hi)};
  }
  out = i->get();
  return std::nullopt;
}

// The array under `key`, or an error text when the key holds something else.
Result<const toml::array*> top_level_array(const toml::table& root, std::string_view key) {
  const toml::node* node = root.get(key);
  // An absent key is a success holding a null pointer. Callers therefore test twice: the Result
  // for a wrong type, then the pointer for absence.
  if (node == nullptr) return static_cast<const toml::array*>(nullptr);
  const auto* array = node->as_array();
  if (array == nullptr) return fail(fmt::format("{}: expected an array of tables", key));
  return array;
}

std::optional<FieldError> check_element(const toml::node& element, std::string_view where) {
  if (!element.is_table() && !element.is_array()) {
    return FieldError{fmt::format("{}: expected a table or an array", where)};
  }
  return std::nullopt;
}

// The first problem ends the reading, and no partial calendar is returned. Positions in messages
// count from 1, so the first month is month[1].
Result<CustomCalendar> calendar_from_table(const toml::table& root) {
  CustomCalendar cal;
  auto months = top_level_array(root, "month");
  if (!months) return std::unexpected(months.error());
  auto eras = top_level_array(root, "era");
  if (!eras) return std::unexpected(eras.error());
  auto days = top_level_array(root, "day");
  if (!days) return std::unexpected(days.error());

  if (*months) {
    std::size_t n = 0;
    for (const auto& el : **months) {
      ++n;
      const std::string where = fmt::format("month[{}]", n);
      if (auto e = check_element(el, where)) return fail(e->message);
      CustomCalendar::Month m;
      if (auto e = read_string(element_field(el, "name", 0), where + ".name", m.name)) return fail(e->message);
      // A month without a day count is accepted and keeps the default of Month::days.
      if (const toml::node* d = element_field(el, "days", 1)) {
        std::int64_t v = 0;
        // 65535 is the largest value the 16-bit field holds. 0 passes here and is refused by
        // validate_custom_calendar, which can name the month in its message.
        if (auto e = read_integer(d, where + ".days", 0, 65535, v)) return fail(e->message);
        m.days = static_cast<std::uint16_t>(v);
      }
      cal.month.push_back(std::move(m));
    }
  }
  if (*eras) {
    std::size_t n = 0;
    for (const auto& el : **eras) {
      ++n;
      const std::string where = fmt::format("era[{}]", n);
      if (auto e = check_element(el, where)) return fail(e->message);
      CustomCalendar::Era era;
      if (auto e = read_string(element_field(el, "name", 0), where + ".name", era.name)) return fail(e->message);
      std::int64_t v = 0;
      if (auto e = read_integer(element_field(el, "start", 1), where + ".start", INT32_MIN, INT32_MAX, v)) {
        return fail(e->message);
      }
      era.start = static_cast<std::int32_t>(v);
      cal.era.push_back(std::move(era));
    }
  }
  if (*days) {
    std::size_t n = 0;
    for (const auto& el : **days) {
      ++n;
      const std::string where = fmt::format("day[{}]", n);
      if (auto e = check_element(el, where)) return fail(e->message);
      CustomCalendar::NamedDay nd;
      if (auto e = read_string(element_field(el, "name", 0), where + ".name", nd.name)) return fail(e->message);
      std::int64_t v = 0;
      // The bounds only make the 8-bit cast exact; whether the month exists and has such a day is
      // checked in validation, when the whole month list is known.
      if (auto e = read_integer(element_field(el, "month", 1), where + ".month", 0, 255, v)) {
        return fail(e->message);
      }
      nd.month = static_cast<std::uint8_t>(v);
      if (auto e = read_integer(element_field(el, "day", 2), where + ".day", 0, 255, v)) return fail(e->message);
      nd.day = static_cast<std::uint8_t>(v);
      cal.day.push_back(std::move(nd));
    }
  }
  return cal;
}

// --- The process-wide calendar -------------------------------------------------

std::shared_mutex& calendar_lock() {
  static std::shared_mutex lock;
  return lock;
}

// Access needs calendar_lock(): shared to copy the pointer, exclusive to replace it.
std::shared_ptr<const CustomCalendar>& calendar_slot() {
  static std::shared_ptr<const CustomCalendar> slot;
  return slot;
}

// --- Dates written in the calendar --------------------------------------------

// Names are folded anew at every comparison; nothing folded is kept.
bool name_matches(const std::string& folded_word, std::string_view name, std::string& buf) {
  buf.clear();
  fold_calendar_word_into(name, buf);
  return folded_word == buf;
}

std::optional<std::uint64_t> unsigned_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t v = 0;
  for (char c : s) {
    // Leaving early keeps the multiplication from wrapping on long digit strings. The value
    // returned is above 10^12, so a caller's range check still refuses it.
    if (v > 1'000'000'000'000ULL) return v;  // far above any limit that is checked
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::optional<std::int32_t> signed_decimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    // The bound is one above INT32_MAX, because the sign is not applied yet and -2147483648 must
    // stay readable. A positive 2147483648 is refused by the range test below.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

// Exceptions of the TOML parser end here as failures. The result has correct types but may still
// be inconsistent, so run validate_custom_calendar before installing it.
Result<CustomCalendar> parse_calendar_toml(std::string_view input) {
  toml::table root;
  try {
    root = toml::parse(input);
  } catch (const toml::parse_error& err) {
    const auto& where = err.source().begin;
    return fail(fmt::format("{} (line {}, column {})", err.description(), where.line, where.column));
  } catch (const std::exception& err) {
    return fail(err.what());
  }
  return calendar_from_table(root);
}

std::optional<std::string> validate_custom_calendar(const CustomCalendar& cal) {
  auto blank = [](const std::string& s) { return text::is_blank(s); };
  for (const auto& m : cal.month) {
    if (blank(m.name)) return "calendar.toml: empty month/era/day name";
  }
  for (const auto& e : cal.era) {
    if (blank(e.name)) return "calendar.toml: empty month/era/day name";
  }
  for (const auto& d : cal.day) {
    if (blank(d.name)) return "calendar.toml: empty month/era/day name";
  }
  if (!cal.day.empty() && cal.month.empty()) return "calendar.toml: named days need months";
  for (const auto& m : cal.month) {
    if (m.days == 0) return fmt::format("calendar.toml: month \"{}\" has 0 days", m.name);
  }
  // The month number is checked before it is used as an index. With 12 months, month 13 is
  // reported here instead of reading past the list.
  for (const auto& d : cal.day) {
    if (d.month == 0 || d.month > cal.month.size()) {
      return fmt::format("calendar.toml: \"{}\" names month {} of {}", d.name, d.month, cal.month.size());
    }
    const auto& m = cal.month[d.month - 1];
    if (d.day == 0 || d.day > m.days) {
      return fmt::format("calendar.toml: \"{}\" falls on day {} but {} has {} days", d.name, d.day, m.name, m.days);
    }
  }
  return std::nullopt;
}

// Every outcome ends in the set call below: a missing, unreadable or refused file installs no
// calendar, so the one of a vault opened earlier does not stay in force.
void load_custom_calendar(const std::filesystem::path& vault_folder) {
  std::optional<CustomCalendar> result;
  // Read as every data file is: a FIFO or a device in its place is refused,
  // never waited on, and the size is capped.
  auto bytes = platform::read_file_bytes(vault_folder / "calendar.toml");
  if (bytes && text::is_valid_utf8(*bytes)) {
    auto parsed = parse_calendar_toml(*bytes);
    if (!parsed) {
      LOG_WARN(kCustomLog, "calendar.toml ignored: {}", parsed.error().message);
    } else if (auto problem = validate_custom_calendar(*parsed)) {
      LOG_WARN(kCustomLog, "calendar.toml ignored: {}", *problem);
    } else {
      result = std::move(*parsed);
    }
  }
  set_custom_calendar(std::move(result));
}

namespace {
// Rises by one at each set call, removals included, and also when an equal calendar is installed
// again.
std::atomic<std::uint64_t> g_calendar_generation{0};
}  // namespace

std::uint64_t custom_calendar_generation() { return g_calendar_generation.load(std::memory_order_acquire); }

void set_custom_calendar(std::optional<CustomCalendar> calendar) {
  std::shared_ptr<const CustomCalendar> next;
  // The copy is built before the lock is taken, so readers wait just for the pointer swap.
  if (calendar) next = std::make_shared<const CustomCalendar>(std::move(*calendar));
  std::shared_ptr<const CustomCalendar> previous;
  {
    std::unique_lock lock(calendar_lock());
    previous = std::exchange(calendar_slot(), std::move(next));
    // Raised inside the lock, together with the swap. A cache should read the number before it
    // fetches the calendar: a swap in between then leaves its results under the old number, and
    // they are read anew. The other order could file old readings under the new number.
    g_calendar_generation.fetch_add(1, std::memory_order_acq_rel);
  }
  // `previous` is released here, outside the lock.
}

// The caller gets shared ownership, so the calendar stays alive and unchanged for as long as the
// pointer is held, even after a replacement. Null means that none is installed.
std::shared_ptr<const CustomCalendar> current_custom_calendar() {
  std::shared_lock lock(calendar_lock());
  return calendar_slot();
}

std::vector<MovableFeastDate> movable_feast_dates(std::int32_t year, bool use_julian) {
  std::vector<MovableFeastDate> out;
  const MonthDay easter = easter_sunday(year);
  // The flag must agree with the calendar in which easter_sunday gives its date: years up to 1582
  // are taken as Julian. Counting in day numbers lets offsets cross month ends: 31 March plus 39
  // days is 9 May. `use_julian` affects the dates handed out, not the date of Easter.
  const std::int64_t easter_jdn = to_julian_day(year, easter.month, easter.day, year <= 1582);
  for (const auto& feast : feast_table()) {
    if (!feast.rule.movable) continue;
    const CivilDate d = from_julian_day(easter_jdn + feast.rule.easter_offset, use_julian);
    out.push_back(MovableFeastDate{feast.key, static_cast<std::uint8_t>(d.month), static_cast<std::uint8_t>(d.day)});
  }
  return out;
}

std::optional<std::uint8_t> custom_month_number(const std::vector<CustomCalendar::Month>& months,
                                                std::string_view word) {
  const std::string folded = fold_calendar_word(word);
  std::string buf;
  // Month numbers are 8 bits wide: months past the 255th cannot be named.
  const std::size_t limit = std::min<std::size_t>(months.size(), 255);
  // The first match wins when two months share a name. The limit keeps i + 1 within 8 bits, so 0
  // is never returned as a month number.
  for (std::size_t i = 0; i < limit; ++i) {
    if (name_matches(folded, months[i].name, buf)) return static_cast<std::uint8_t>(i + 1);
  }
  return std::nullopt;
}

std::optional<std::int32_t> custom_era_start(const std::vector<CustomCalendar::Era>& eras, std::string_view word) {
  const std::string folded = fold_calendar_word(word);
  std::string buf;
  for (const auto& e : eras) {
    if (name_matches(folded, e.name, buf)) return e.start;
  }
  return std::nullopt;
}

// Looks for each name as a run of consecutive whole words and keeps the longest. With the days
// "Feast" and "Great Feast", the text "Great Feast 12" gives the second, with first word 0 and
// word count 2. The result points into `days`, so it must not outlive that list.
std::optional<NamedDayMatch> match_named_day(const std::vector<CustomCalendar::NamedDay>& days,
                                             const std::vector<std::string_view>& words) {
  std::vector<std::string> folded;
  folded.reserve(words.size());
  for (auto w : words) folded.push_back(fold_calendar_word(w));
  std::optional<NamedDayMatch> best;
  for (const auto& nd : days) {
    const std::string name = fold_calendar_word(nd.name);
    const auto name_words = text::split_white_space(name);
    const std::size_t n = name_words.size();
    // A name without words would match at every position, and one longer than the text cannot
    // match.
    if (n == 0 || n > words.size()) continue;
    for (std::size_t p = 0; p + n <= words.size(); ++p) {
      bool ok = true;
      for (std::size_t k = 0; k < n && ok; ++k) ok = name_words[k] == folded[p + k];
      if (!ok) continue;
      // The strict comparison lets the day declared first win among names of equal length.
      if (!best || n > best->word_count) best = NamedDayMatch{p, n, &nd};
      break;
    }
  }
  return best;
}

// One recognised word is enough, so an era name without a number also answers true;
// resolve_custom_date can still find no date in such a text.
bool is_custom_calendar_date(const CustomCalendar& cal, std::string_view input) {
  const auto words = text::split_white_space(input);
  if (words.empty()) return false;
  for (auto w : words) {
    if (custom_month_number(cal.month, w) || custom_era_start(cal.era, w)) return true;
  }
  return match_named_day(cal.day, words).has_value();
}

// Looks for the day first, then the year, so that the day's number is not taken for the year. Say
// the third month is "Frost" with 30 days and the era "Reign" starts at 1200: "5 Frost Reign 12"
// gives month 3, day 5 and year 1200 + 12 = 1212. `cal` should have passed validation.
std::optional<CustomDate> resolve_custom_date(const CustomCalendar& cal, std::string_view input) {
  if (!is_custom_calendar_date(cal, input)) return std::nullopt;
  const auto words = text::split_white_space(input);
  const std::size_t n = words.size();
  CustomDate out;
  std::vector<bool> removed(n, false);
  bool found_day = false;
  for (std::size_t i = 0; i + 1 < n && !found_day; ++i) {
    const auto num = unsigned_decimal(words[i]);
    // 65535 is the most days a month can have, so a larger number cannot be a day.
    if (!num || *num > 65535) continue;
    const auto m = custom_month_number(cal.month, words[i + 1]);
    if (!m) continue;
    if (*num < 1 || *num > cal.month[*m - 1].days) continue;
    out.month = *m;
    // Days above 255 are possible only in months longer than 255 days; they
    // are reported as 255 rather than wrapped.
    out.day = static_cast<std::uint8_t>(std::min<std::uint64_t>(*num, 255));
    // Marks the day's number as used. In "5 Frost 1200" the year search below would otherwise stop
    // at 5.
    removed[i] = true;
    found_day = true;
  }
  if (!found_day) {
    if (auto match = match_named_day(cal.day, words)) {
      out.month = match->named_day->month;
      out.day = match->named_day->day;
      // The words of the name are taken out as well, so a digit inside a day's name is not read as
      // the year.
      for (std::size_t k = 0; k < match->word_count; ++k) removed[match->first_word + k] = true;
    }
  }
  std::optional<std::int32_t> year;
  // The number has to follow the era's name directly; an era without one is passed over and the
  // search goes on.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const auto start = custom_era_start(cal.era, words[i]);
    if (!start) continue;
    const auto y = signed_decimal(words[i + 1]);
    if (!y) continue;
    // Added in 64 bits, since an era starting near the 32-bit limit would overflow; the sum is
    // then held at the limit instead of wrapping.
    const std::int64_t sum = static_cast<std::int64_t>(*start) + *y;
    year = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
    break;
  }
  if (!year) {
    const bool any_removed = std::find(removed.begin(), removed.end(), true) != removed.end();
    if (any_removed) {
      std::string rest;
      for (std::size_t i = 0; i < n; ++i) {
        if (removed[i]) continue;
        // The blank matters to first_signed_number, which takes "-" for a sign only at the start
        // of the text or after white space.
        if (!rest.empty()) rest.push_back(' ');
        rest.append(words[i]);
      }
      year = first_signed_number(rest);
    } else {
      year = first_signed_number(input);
    }
  }
  // A day without a year is dropped altogether. A year without a day is returned, with month and
  // day left at the defaults of CustomDate.
  if (!year) return std::nullopt;
  out.year = *year;
  return out;
}

// Takes the first run of digits, even inside a word. "-44" gives -44, "1200-44" gives 1200, and
// "year-44" gives 44, because there the minus follows a letter.
std::optional<std::int32_t> first_signed_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && !(s[i] >= '0' && s[i] <= '9')) ++i;
  if (i == s.size()) return std::nullopt;
  std::size_t j = i;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  std::int64_t v = 0;
  for (std::size_t k = i; k < j; ++k) {
    v = v * 10 + (s[k] - '0');
    // Tested after each digit, so `v` cannot overflow however long the run is. A number that is
    // too large ends the search; later numbers are not tried.
    if (v > INT32_MAX) return std::nullopt;
  }
  // The test for i == 1 comes before s[i - 2] is read, which would otherwise lie before the text.
  const bool negative = i >= 1 && s[i - 1] == '-' && (i == 1 || is_ascii_space(s[i - 2]));
  return static_cast<std::int32_t>(negative ? -v : v);
}

}  // namespace corvane
