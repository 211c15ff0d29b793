/*
 * Reduces a date text to an inclusive span of years and compares two such spans. Two plain dates
 * are compared more finely, down to month and day, before the spans are tried. A text that yields
 * no year gives no span, which the comparison treats as compatible and the two year queries report
 * as no value. Open-ended dates use the limits of the 32-bit integer as their missing end.
 */
#include "dates/comparison.hpp"

#include <limits>

#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"

namespace corvane {
namespace {

struct YearSpan {
  std::int32_t low;
  std::int32_t high;
};

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

std::optional<YearSpan> year_span(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  const ImpreciseDate d = parse_imprecise_date(trimmed);
  using Kind = ImpreciseDate::Kind;
  switch (d.kind) {
    // An approximate date gets no tolerance: about 1850 spans 1850 to 1850 and does not meet 1851.
    case Kind::Exact:
    case Kind::About:
    case Kind::Estimated:
    case Kind::Calculated:
      if (auto y = date_year(d.first)) return YearSpan{*y, *y};
      return std::nullopt;
    case Kind::Before:
    case Kind::To:
      if (auto y = date_year(d.first)) return YearSpan{kLowest, *y};
      return std::nullopt;
    case Kind::After:
    case Kind::From:
      if (auto y = date_year(d.first)) return YearSpan{*y, kHighest};
      return std::nullopt;
    case Kind::Between:
    case Kind::FromTo: {
      const auto a = date_year(d.first);
      const auto b = date_year(d.second);
      if (!a || !b) return std::nullopt;
      // A range written backwards is put in order, so 1900 to 1880 spans 1880 to 1900; the overlap
      // test relies on low <= high.
      return YearSpan{std::min(*a, *b), std::max(*a, *b)};
    }
    case Kind::Text:
      if (auto y = date_year(trimmed)) return YearSpan{*y, *y};
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

bool imprecise_dates_may_overlap(std::string_view a, std::string_view b) {
  const std::string sa = normalize_date_text(a);
  const std::string sb = normalize_date_text(b);
  if (sa.empty() || sb.empty()) return true;
  const auto pa = parse_partial_date(sa);
  const auto pb = parse_partial_date(sb);
  // A part missing on either side matches anything: the year 1900 fits May 1900, while May 1900
  // and June 1900 do not fit.
  if (pa && pb) {
    if (pa->year != pb->year) return false;
    if (pa->month && pb->month && *pa->month != *pb->month) return false;
    if (pa->day && pb->day && *pa->day != *pb->day) return false;
    return true;
  }
  const auto ya = year_span(a);
  const auto yb = year_span(b);
  if (!ya || !yb) return true;
  // Both ends are inclusive, so before 1900 and after 1900 meet in 1900 itself.
  return ya->low <= yb->high && yb->low <= ya->high;
}

std::optional<std::int32_t> date_earliest_year(std::string_view text) {
  if (auto s = year_span(text)) return s->low;
  return std::nullopt;
}

std::optional<std::int32_t> date_latest_year(std::string_view text) {
  if (auto s = year_span(text)) return s->high;
  return std::nullopt;
}

}  // namespace corvane
