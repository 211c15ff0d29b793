/*
 * Computes display texts and the figures' animation progress from records, the current language
 * and the custom calendar. A person's label runs from a list row through `name_with_life_span` and
 * `life_span_suffix` to the date display, and the picker's hits take that same path. Unknown
 * persons, blank names and dates without a display text come out as none or as empty text.
 */
#include "gui/kit/text_helpers.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "dates/display.hpp"
#include "gui/app/message.hpp"
#include "gui/kit/search.hpp"
#include "gui/app/edit_state.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "vault/rewrite.hpp"

namespace corvane::ui {

double count_up_progress(Instant start, Instant now) {
  // A `now` before `start` counts as no time passed; a negative duration would push the result
  // below 0.
  const auto elapsed = start <= now ? now - start : Instant::duration::zero();
  const double t = std::chrono::duration<double>(elapsed).count() / 1.5;
  // The cap stops the curve at 1: after 3 s `t` is 2, and without it `u` would be -1 and the
  // result 2. At 0.3 s `t` is 0.2, `u` 0.8 and the result 0.488.
  const double u = 1.0 - std::min(1.0, t);
  return 1.0 - u * u * u;
}

std::optional<std::pair<std::string, std::string>> named_person_by_id(
    const std::unordered_map<std::string, Person>& persons, std::string_view id) {
  const auto it = persons.find(std::string(id));
  if (it == persons.end()) return std::nullopt;
  std::string name = format_person_name_global(it->second);
  if (text::is_blank(name)) return std::nullopt;
  return std::make_pair(it->first, std::move(name));
}

PersonSearchHits person_search_hits(const std::map<std::string, EditState>& edit_states, std::string_view query,
                                    std::span<const PersonListRow> rows) {
  PersonSearchHits out{std::string(query), {}};
  std::optional<SearchKey> key;
  // Trimming only decides whether the query is blank; the key gets the text as passed. Without a
  // key each row passes the search test.
  if (!text::trim(query).empty()) key.emplace(query);
  for (const PersonListRow& row : rows) {
    if (out.hits.size() == kMaxPersonHits) break;
    if (key && !row_matches_search(*key, row)) continue;
    if (text::is_blank(row.display_name)) continue;
    if (!edit_states.empty()) {
      // A person being created exists only in memory until its first save.
      const auto edit = edit_states.find(row.id);
      // An edit state alone does not hide a row: someone already saved and now being edited has no
      // `graph_patch` and stays in the hits.
      if (edit != edit_states.end() && edit->second.graph_patch) continue;
    }
    out.hits.push_back({row.id, name_with_life_span(row)});
  }
  return out;
}

std::optional<std::string> site_page_url(std::string_view base, std::string_view language, std::string_view path) {
  if (base.empty()) return std::nullopt;
  std::string url(base);
  // Only an exact "pl" matches, so "pl-PL" gets no prefix. No slash is added before `path`, so it
  // has to bring its own.
  if (language == "pl") url += "/pl";
  url += path;
  return url;
}

std::optional<std::string> site_page_url(std::string_view path) {
  return site_page_url(kSiteBaseAddress, current_language(), path);
}

std::string initials_of(std::string_view name) {
  std::string out;
  const std::vector<std::string_view> words = text::split_white_space(name);
  for (std::size_t i = 0; i < words.size() && i < 2; ++i) {
    std::size_t pos = 0;
    const char32_t first = text::next_char(words[i], pos);
    if (first >= U'a' && first <= U'z') {
      out += static_cast<char>(first - U'a' + U'A');
    } else {
      // Upper-casing can give more than one character, so the result is appended as text; ASCII
      // letters take the short way above.
      out += text::char_to_upper(first);
    }
  }
  return out;
}

std::string day_month_label(std::uint32_t day, std::uint32_t month) {
  std::string month_name;
  const auto calendar = current_custom_calendar();
  // Months count from 1 and the vector from 0. The lower bound also keeps month 0 from wrapping
  // round in the subtraction; months outside the calendar fall back to the locale key.
  if (calendar && month >= 1 && month <= calendar->month.size()) {
    month_name = calendar->month[month - 1].name;
  } else {
    month_name = lookup_text(fmt::format("cal.dm{}", month));
  }
  return lookup_text_with_args("cal.day_month", {{"day", std::to_string(day)}, {"month", std::move(month_name)}});
}

namespace {
// Turns an empty display text into none, so that `life_span_label` sees an unshowable date as a
// missing one.
std::optional<std::string> shown_date(std::string_view stored) {
  std::string shown = display_imprecise_date(stored);
  if (shown.empty()) return std::nullopt;
  return shown;
}
}  // namespace

std::string life_span_suffix(std::string_view birth_date, std::string_view death_date) {
  const std::string span = life_span_label(shown_date(birth_date), shown_date(death_date));
  if (span.empty()) return {};
  return " \u00B7 " + span;
}

std::string name_with_life_span(const PersonListRow& row) {
  return row.display_name + life_span_suffix(row.birth_date, row.death_date);
}

// The window's stages are the rewrite pass's own, in the same order.
static_assert(static_cast<int>(RewriteStage::Committing) == static_cast<int>(corvane::RewriteStage::Committing));
// Only these two members are compared, so a new or moved stage between them has to be kept in step
// in both enums by hand.
static_assert(static_cast<int>(RewriteStage::Reading) == static_cast<int>(corvane::RewriteStage::Reading));

std::string rewrite_stage_label(std::uint8_t stage) {
  // Past the last stage the core's table gives the starting label.
  return lookup_text(rewrite_stage_text_key(static_cast<corvane::RewriteStage>(stage)));
}

}  // namespace corvane::ui
