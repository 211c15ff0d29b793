#pragma once
// The view kit's helpers that compute texts and numbers and draw nothing:
// person labels and hits, initials, day-and-month labels, site addresses and
// the count-up of the home screen's figures.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/app/clock.hpp"
#include "gui/app/derived_records.hpp"

namespace corvane::ui {

struct EditState;

// The home screen's figures count up from 0 over 1.5 s with an ease-out
// cubic: 0 at `start` (and before it), 0.875 at half time, 1 from 1.5 s on.
// `now` is the App's clock.
double count_up_progress(Instant start, Instant now);

// The id and the display name (under the name-order setting, untrimmed) of
// the person `id`; none when there is no such person or the name is blank.
std::optional<std::pair<std::string, std::string>> named_person_by_id(
    const std::unordered_map<std::string, Person>& persons, std::string_view id);

// One person offered by a person picker.
struct PersonHit {
  std::string id;
  std::string label;  // name_with_life_span of the row
  bool operator==(const PersonHit&) const = default;
};

inline constexpr std::size_t kMaxPersonHits = 50;

struct PersonSearchHits {
  std::string query;  // as passed, untrimmed
  std::vector<PersonHit> hits;
};

// The first 50 rows (in row order) that match `query` (all rows when it is
// blank), leaving out rows with a blank display name and persons still being
// created (an edit state holding the new-person record). No row after the
// 50th hit is looked at.
PersonSearchHits person_search_hits(const std::map<std::string, EditState>& edit_states, std::string_view query,
                                    std::span<const PersonListRow> rows);

// The product's web site: scheme and host, no trailing slash. Empty while the
// product has no site; then there are no page addresses and links stay out.
inline constexpr std::string_view kSiteBaseAddress = "";

// The address of a site page in the interface language: base, "/pl" for
// exactly "pl", then `path` unchanged. None when `base` is empty.
std::optional<std::string> site_page_url(std::string_view base, std::string_view language, std::string_view path);
// The same with kSiteBaseAddress and the current language.
std::optional<std::string> site_page_url(std::string_view path);

// The upper-case first letters of the first two words ("ß" gives "SS").
std::string initials_of(std::string_view name);

// "cal.day_month" with the day and the month's name: the custom calendar's
// month of that index when it has one, else "cal.dm<month>".
std::string day_month_label(std::uint32_t day, std::uint32_t month);

// " · " and the life span of two stored date texts, or the empty text when
// neither date gives a display text.
std::string life_span_suffix(std::string_view birth_date, std::string_view death_date);
// The row's display name followed by life_span_suffix of its dates.
std::string name_with_life_span(const PersonListRow& row);

// The label of a stage byte 0..8, and of 9 (started, no stage yet).
std::string rewrite_stage_label(std::uint8_t stage);

}  // namespace corvane::ui
