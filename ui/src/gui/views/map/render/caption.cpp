/*
 * Finds the event a map film's caption speaks of, words it, fits the words into the card's safe
 * frame and paints them. pick_cinema_caption chooses the event and current_caption joins its text
 * to its reveal and reading progress. Drawing and the obstacle rectangle both go through
 * caption_block_layout, so equal inputs give equal boxes. Widths are kept per unit of font size,
 * which lets the fitting loop try sizes without measuring whole words again. The stack of rows
 * exists twice, as offsets in caption_rows and as a height in caption_row_total, and the two must
 * agree.
 */
#include "gui/views/map/render/caption.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/reading.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/reveal.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/kind_labels.hpp"
#include "text.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

// The middle dot as UTF-8 bytes, with a space on each side.
constexpr const char* kCaptionDot = " \xc2\xb7 ";

bool caption_is_birth(const LaidOutEvent& e) { return e.kind == static_cast<std::uint8_t>(EventKind::Birth); }

// A focus route of another person hosts this person's arrival.
bool caption_child_of_focus(const LaidOutEvent& e, const std::vector<MapRoute>& routes) {
  // The event's own route is skipped, so a person counts as a child here only when somebody else's
  // focus route lists them as hosted.
  for (const MapRoute& r : routes) {
    if (r.role.kind != MapRole::Kind::Focus || r.person_id == e.person_id) continue;
    for (const std::string& h : r.hosted)
      if (h == e.person_id) return true;
  }
  return false;
}

// The reading marks of the stop at the event (a settled leg or a leg at its
// exact place in its month, its own person's first), else of the month's
// marker; the time since the event finished appearing when bit 0 is set.
void caption_reading_of(const RouteRun& run, const LaidOutEvent& e, FilmTime now, CinemaCaptionPick& pick) {
  // Without a marker in the event's month the pick keeps the reading values it came with: no
  // elapsed time and a tempo of 100.
  const std::int32_t k = month_number(e.year, e.month);
  const RouteMarker* marker = nullptr;
  for (const RouteMarker& m : run.markers)
    if (m.month == k) {
      marker = &m;
      break;
    }
  if (!marker) return;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> marks, first;
  // The coordinates are compared exactly, so a leg counts only if it ends on the very position
  // stored in the event. A match for the event's own person ends the search, because later calls
  // return at once; another person's match is only held in reserve.
  auto consider = [&](const std::string& person, float x, float y, std::int32_t month, std::uint16_t flags,
                      std::uint16_t pct) {
    if (marks || month != k || x != e.x || y != e.y) return;
    if (person == e.person_id) marks = std::pair{flags, pct};
    else if (!first) first = std::pair{flags, pct};
  };
  for (const SettledLeg& s : run.settled) consider(s.person, s.to_x, s.to_y, s.month, s.read_extended, s.reading_pct);
  for (const RouteLeg& l : run.legs) consider(l.person, l.to_x, l.to_y, l.month, l.read_extended, l.reading_pct);
  if (!marks) marks = first;
  if (!marks) marks = std::pair{marker->read_extended, marker->reading_pct};
  const auto start = event_reveal_instant(run, e);
  if (!start || !(marks->first & 1)) return;
  // The reading clock starts once the marker's beat has passed, and stays at zero until then. With
  // a start of 10 and a beat of 2, now 11 gives 0 and now 13 gives 1.
  const FilmTime end = *start + marker->beat;
  pick.reading_elapsed = now > end ? now - end : FilmTime{0};
  pick.reading_tempo = marks->second;
}

}  // namespace

// The child wording comes first, then the event's own type text, then the translated name of the
// kind. The ordinary style skips the child wording; map_caption_date adds the person's name there
// instead.
std::string event_caption_label(std::uint8_t hint, const LaidOutEvent& event, const std::vector<MapRoute>& routes) {
  if (hint != kMapCaptionOrdinary && caption_is_birth(event) && caption_child_of_focus(event, routes))
    return lookup_text("map.hint_child_birth");
  // Kind bytes above 32 are treated as 32, which keeps the key lookup within that range.
  const auto kind = static_cast<EventKind>(std::min<std::uint8_t>(event.kind, 32));
  if (kind == EventKind::Other && event.event_type) {
    const std::string_view own = text::trim(*event.event_type);
    if (!own.empty()) return std::string(own);
  }
  return lookup_text(event_kind_label_key(kind));
}

std::optional<std::string> event_place_label(bool show, const LaidOutEvent& event,
                                             const std::vector<PlaceLabel>& places) {
  if (!show) return std::nullopt;
  for (const PlaceLabel& p : places)
    if (p.key == event.place) {
      // A known place with an empty shown name hides the place altogether; the raw label serves
      // only places that have no entry in the list.
      if (p.shown.empty()) return std::nullopt;
      return p.shown;
    }
  const std::string_view raw = text::trim(event.place_label);
  if (raw.empty()) return std::nullopt;
  return std::string(raw);
}

// The result brings its own leading space so that callers can append it straight to the year: an
// age of 34 turns 1901 into "1901 (34)". Births and missing or negative ages add nothing.
std::string event_age_text(const LaidOutEvent& event, bool show_ages) {
  if (!show_ages || !event.age || *event.age < 0 || caption_is_birth(event)) return {};
  return fmt::format(" ({})", *event.age);
}

// The ordinary style names the person and leaves out the place. The other styles leave out the
// person and add the place if there is one, except that hint 0 asks for none.
std::string draw_event_caption(const LaidOutEvent& event, bool show_ages, std::uint8_t hint, const MapLayout& layout) {
  const std::string label = event_caption_label(hint, event, layout.routes);
  const std::string age = event_age_text(event, show_ages);
  if (hint == kMapCaptionOrdinary)
    return fmt::format("{}{}{}{}{}{}", event.person_name, kCaptionDot, label, kCaptionDot, event.year, age);
  const auto place = event_place_label(hint != 0, event, layout.placed_places);
  if (place) return fmt::format("{}{}{}{}{}{}", label, kCaptionDot, *place, kCaptionDot, event.year, age);
  return fmt::format("{}{}{}{}", label, kCaptionDot, event.year, age);
}

// Yields one of two shapes. With a note, the title holds name, place and date, the note is the
// body, and there is no year line. Otherwise the body holds label and place, the year line holds
// year and age, and there is no title. layout_map_caption wraps the body only when a title is
// present.
CaptionText map_caption_date(const LaidOutEvent& event, const MapLayout& layout, const std::string& label,
                             bool caption_notes, bool show_ages, std::uint8_t hint) {
  const std::string age = event_age_text(event, show_ages);
  const auto place = event_place_label(hint == kMapCaptionOrdinary || hint != 0, event, layout.placed_places);
  std::optional<std::string> name;
  // In the ordinary style the label does not say that this is a child's birth, so the name is
  // needed to tell whose birth it is.
  if (hint == kMapCaptionOrdinary && caption_is_birth(event) && caption_child_of_focus(event, layout.routes))
    name = event.person_name;
  CaptionText out;
  if (event.note && caption_notes && (hint == kMapCaptionOrdinary || hint == 1)) {
    std::string date;
    // A date that gives an unqualified day and month is written out with the year, a vaguer one
    // goes through the imprecise display, and an empty one leaves just the year.
    if (!event.date.empty()) {
      if (const auto md = date_month_day_if_unqualified(event.date))
        date = lookup_text_with_args("map.caption_date", {{"day_month", day_month_label(md->day, md->month)},
                                                          {"year", fmt::format("{}", event.year)}});
      else
        date = display_imprecise_date(event.date);
    } else {
      date = fmt::format("{}", event.year);
    }
    std::string title;
    const std::optional<std::string>* parts[] = {&name, &place};
    for (const std::optional<std::string>* part : parts)
      if (*part) title += (title.empty() ? "" : kCaptionDot) + **part;
    title += (title.empty() ? "" : kCaptionDot) + date;
    out.title = title + age;
    out.body = *event.note;
    return out;
  }
  const std::string head = name ? label + kCaptionDot + *name : label;
  out.body = place ? head + " \xe2\x80\x94 " + *place : head;
  out.year_line = fmt::format("{}{}", event.year, age);
  return out;
}

// Takes the last event, in layout order, of the latest month among those that match the routes
// and, during playback, have begun to appear. Outside playback the pick counts as fully revealed.
std::optional<CinemaCaptionPick> pick_cinema_caption(const MapCanvas& canvas) {
  if (!canvas.layout || canvas.layout->events.empty()) return std::nullopt;
  const MapLayout& layout = *canvas.layout;
  const bool playing = map_playing(canvas);
  std::vector<CinemaCaptionPick> candidates;
  std::optional<std::int32_t> kmax;
  for (std::size_t i = 0; i < layout.events.size(); ++i) {
    const LaidOutEvent& e = layout.events[i];
    if (!draw_event_matches_entries(false, e, layout.routes)) continue;
    CinemaCaptionPick pick{i, 1, std::nullopt, 100};
    if (playing) {
      // This branch relies on map_playing to mean that run and film_time are set. Events not yet
      // appearing are dropped before the latest month is worked out, so the previous caption stays
      // until the next event starts to show.
      pick.reveal = event_reveal_progress(canvas, e);
      if (!(pick.reveal > 0)) continue;
      caption_reading_of(*canvas.run, e, *canvas.film_time, pick);
    }
    candidates.push_back(pick);
    // The latest month is taken over all candidates, key stops or not. With key_stop on, a latest
    // month without a key stop therefore gives no caption, not one from an earlier month.
    const std::int32_t k = month_number(e.year, e.month);
    if (!kmax || k > *kmax) kmax = k;
  }
  // The test comes before the decrement, so the unsigned index can run down to 0 without wrapping.
  for (std::size_t c = candidates.size(); c-- > 0;) {
    const LaidOutEvent& e = layout.events[candidates[c].event];
    if (month_number(e.year, e.month) != *kmax) continue;
    if (canvas.key_stop && !e.is_key_stop) continue;
    return candidates[c];
  }
  return std::nullopt;
}

// Captions can be hidden only in a life story that does not label everything. There they end after
// the root person's last stop, unless the picked event lies later than that stop.
bool caption_shown(const MapCanvas& canvas) {
  if (!canvas.captions || !canvas.layout) return false;
  const MapLayout& layout = *canvas.layout;
  const std::int32_t now = month_number(canvas.playback_year.value_or(std::numeric_limits<std::int32_t>::max()),
                                        canvas.playback_month);
  // December of the last year, computed in 64 bits because twelve times a large year could
  // overflow 32. A max_year of 1950 gives 23411.
  const std::int64_t end64 = static_cast<std::int64_t>(layout.max_year) * 12 + 11;
  const auto end = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      end64, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  std::optional<std::int32_t> pick_month;
  if (const auto pick = pick_cinema_caption(canvas)) {
    const LaidOutEvent& e = layout.events[pick->event];
    pick_month = month_number(e.year, e.month);
  }
  if (!(canvas.life_story && !canvas.label_all)) return true;
  // The last listed stop before the root's afterlife, if one is set. With a stop at 100 and an end
  // of 200, month 100 still shows the caption, while month 101 shows it only if the picked event
  // is later than 100.
  std::optional<std::int32_t> stop;
  for (std::int32_t s : layout.root_stops)
    if (!layout.root_afterlife || s < *layout.root_afterlife) stop = s;
  if (!stop || *stop >= end || now <= *stop) return true;
  return pick_month && *pick_month > *stop;
}

std::optional<MapCaption> current_caption(const MapCanvas& canvas) {
  const auto pick = pick_cinema_caption(canvas);
  if (!pick) return std::nullopt;
  // A pick exists only if the layout does, so this needs no check of its own.
  const MapLayout& layout = *canvas.layout;
  const LaidOutEvent& e = layout.events[pick->event];
  const std::string label = event_caption_label(canvas.caption_style, e, layout.routes);
  return MapCaption{map_caption_date(e, layout, label, canvas.caption_notes, canvas.show_ages, canvas.caption_style),
                    pick->event, pick->reveal, pick->reading_elapsed, pick->reading_tempo};
}

// Style 2 returns the default metrics untouched. The other styles switch estimating off and
// measure the real film font, semibold for the small lines and bold for the title.
CaptionFont caption_font(std::uint8_t style, bool sub_line) {
  CaptionFont f;
  if (style == 2) return f;
  f.estimated = false;
  f.semibold = sub_line;
  const tk::Font font = tk::Font::named(kFilmTextFamily, sub_line ? tk::Weight::Semibold : tk::Weight::Bold);
  const tk::LineHeight lh = tk::LineHeight::factor(1.3f);
  // The difference between the two strings is the width of one space between digits, scaled down
  // to font size 1. Widths of 130 and 114 would give 0.16.
  f.space_width = (tk::measure_line("0 0", font, 100, lh).width - tk::measure_line("00", font, 100, lh).width) / 100;
  return f;
}

namespace {

// Runs of white space count as one break, and leading or trailing ones add no empty word.
std::vector<std::string> caption_words(std::string_view text) {
  std::vector<std::string> out;
  std::u32string word;
  for (char32_t c : text::to_u32(text)) {
    if (text::is_white_space(c)) {
      if (!word.empty()) out.push_back(text::from_u32(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) out.push_back(text::from_u32(word));
  return out;
}

// The width at font size 1, to be multiplied by the size in use. Ten estimated characters give
// 5.5, which is 154 at size 28.
float caption_word_width(const CaptionFont& font, std::string_view word) {
  if (font.estimated) return 0.55f * static_cast<float>(text::char_count(word));
  const tk::Font f = tk::Font::named(kFilmTextFamily, font.semibold ? tk::Weight::Semibold : tk::Weight::Bold);
  return tk::measure_line(word, f, 100, tk::LineHeight::factor(1.3f)).width / 100;
}

}  // namespace

// Measured text is summed word by word with one space between words, the same sum the wrapping
// loop keeps, so both agree on what fits. Empty text has width 0.
float caption_text_width(const CaptionFont& font, std::string_view text) {
  if (font.estimated) return 0.55f * static_cast<float>(text::char_count(text));
  const auto words = caption_words(text);
  float w = 0;
  for (const std::string& word : words) w += caption_word_width(font, word);
  if (!words.empty()) w += static_cast<float>(words.size() - 1) * font.space_width;
  return w;
}

// Without a title the body stays on one line and shrinks to fit. With a title it wraps to at most
// three lines, shrinking first and cutting with an ellipsis last. Returns nothing when no readable
// size fits the safe area.
std::optional<CaptionLayout> layout_map_caption(const CaptionArea& area, const CaptionText& text, float appear,
                                                float bottom_reserve, std::uint16_t text_scale, std::uint8_t style) {
  const float s = static_cast<float>(text_scale) / 100;
  const float pad = 18 * s, inset = 10 * s, gap = 4 * s, l0 = 15 * s;
  // The smallest size tried for a wrapped body: 18 at scale 100, but 8 at scale 40, where 18 × 0.4
  // would be 7.2.
  const float tmin = std::max(18 * s, 8.0f);
  const CaptionFont title_font = caption_font(style, false), line_font = caption_font(style, true);
  const float inner = area.safe_width - 2 * pad;
  CaptionLayout out;
  float t = 0;
  std::vector<float> widths;  // per unit, one for each title line
  if (!text.title) {
    const float w = caption_text_width(title_font, text.body);
    // With an inner width of 364 and a text width of 20 the size falls from 28 to 18.2. The 0.55
    // floor avoids a division by zero for an empty body, and the outer maximum covers a negative
    // inner width.
    t = std::max(std::min(28 * s, inner / std::max(w, 0.55f)), 0.0f);
    out.title_lines = {text.body};
    widths = {w};
  } else {
    const auto words = caption_words(text.body);
    std::vector<float> word_w;
    word_w.reserve(words.size());
    for (const std::string& w : words) word_w.push_back(caption_word_width(title_font, w));
    const float space = title_font.estimated ? 0.55f : title_font.space_width;
    t = 26 * s;
    for (;;) {
      // The line limit per unit of font size: the inner width or 42 average characters, whichever
      // is less. At size 26 an inner width of 800 gives 23.1 and one of 364 gives 14. The small
      // extra absorbs rounding, so that an exact fit is not broken.
      const float limit = std::min(inner, 42 * t * 0.55f) / t + 0.00055f;
      std::vector<std::string> lines;
      std::vector<float> lw;
      std::string line;
      float width = 0;
      bool split = false;
      auto finish = [&] {
        lines.push_back(std::move(line));
        lw.push_back(width);
        line.clear();
        width = 0;
      };
      for (std::size_t k = 0; k < words.size(); ++k) {
        std::string_view word = words[k];
        float ww = word_w[k];
        for (;;) {
          if (!line.empty() && width + space + ww <= limit) {
            line += ' ';
            line += word;
            width += space + ww;
            break;
          }
          if (!line.empty()) finish();
          // A single character is accepted even if it is too wide. It cannot be split further, and
          // the loop would not end otherwise.
          if (ww <= limit || text::char_count(word) == 1) {
            line = std::string(word);
            width = ww;
            break;
          }
          // Split the word: the longest prefix that fits, at least one character.
          split = true;
          const std::size_t chars = text::char_count(word);
          // The prefix stops one character short of the whole word, so there is always a rest. The
          // rest goes round the loop again as a word of its own, on an empty line.
          std::size_t best = 1;
          for (std::size_t n = 1; n < chars; ++n) {
            if (caption_word_width(title_font, text::take_chars(word, n)) <= limit) best = n;
            else break;
          }
          const std::string_view head = text::take_chars(word, best);
          line = std::string(head);
          width = caption_word_width(title_font, head);
          finish();
          word = text::skip_chars(word, best);
          ww = caption_word_width(title_font, word);
        }
      }
      if (!line.empty()) finish();
      // A size is taken if no word had to be split and three lines are enough; the smallest size
      // is taken regardless. At scale 100 this tries 26, 25 and so on down to 18.
      if (t <= tmin || (!split && lines.size() <= 3)) {
        if (lines.size() > 3) {
          lines.resize(3);
          lw.resize(3);
          const std::string third = lines[2];
          const std::size_t chars = text::char_count(third);
          // Finds the longest start of the third line that still fits together with the ellipsis.
          // Trailing spaces go before the ellipsis is added, and the width is measured again
          // because the block's width depends on it.
          std::size_t keep = 0;
          for (std::size_t n = 0; n <= chars; ++n) {
            if (caption_text_width(title_font, std::string(text::take_chars(third, n)) + "\u2026") <= limit) keep = n;
            else break;
          }
          std::string cut(text::take_chars(third, keep));
          while (!cut.empty() && cut.back() == ' ') cut.pop_back();
          cut += "\u2026";
          lw[2] = caption_text_width(title_font, cut);
          lines[2] = std::move(cut);
        }
        out.title_lines = std::move(lines);
        widths = std::move(lw);
        break;
      }
      t = std::max(t - 1, tmin);
    }
  }
  // The title and the year line share one size, the smaller of what each needs, starting from 15
  // at scale 100.
  float line_size = l0;
  for (const std::optional<std::string>* l : {&text.title, &text.year_line})
    if (*l) {
      const float w = caption_text_width(line_font, **l);
      line_size = std::min(line_size, std::max(std::min(l0, inner / std::max(w, 0.55f)), 0.0f));
    }
  float block = 0;
  for (float w : widths) block = std::max(block, w * t + 2 * pad);
  for (const std::optional<std::string>* l : {&text.title, &text.year_line})
    if (*l) block = std::max(block, caption_text_width(line_font, **l) * line_size + 2 * pad);
  const float height = caption_row_total(text.title.has_value(), text.year_line.has_value(),
                                         static_cast<int>(out.title_lines.size()), t, line_size, inset, gap);
  // Sizes below 8 count as unreadable, and the caption is then left out as a whole. The small
  // tolerance keeps rounding from rejecting a block that was shrunk to exactly the safe width.
  if (block > area.safe_width + 0.001f || t < 8 || line_size < 8 || height > area.safe_height || inner <= 0)
    return std::nullopt;
  const float wb = std::min(block, area.safe_width);
  float x = area.canvas_width / 2 - wb / 2;
  // Centred on the canvas, then pushed into the safe area. The left edge is applied last and so
  // wins.
  x = std::max(std::min(x, area.safe_x + area.safe_width - wb), area.safe_x);
  const float e = std::clamp(appear, 0.0f, 1.0f);
  // Smoothstep easing. The block's middle settles at three quarters of the canvas height, having
  // risen from pad below it; at appear 0.5 it is still 9 units low at scale 100.
  const float eased = e * e * (3 - 2 * e);
  float y = 0.75f * area.canvas_height + pad * (1 - eased) - height / 2;
  y = std::max(std::min(y, area.safe_y + area.safe_height - height), area.safe_y);
  // A reserved strip at the bottom lifts the block until it ends one gap above it, though not past
  // the safe top. On a canvas 1000 high with 100 reserved and a gap of 4, the block ends at 896 at
  // the lowest.
  const float limit = area.canvas_height - bottom_reserve - gap;
  if (bottom_reserve > 0 && limit < y + height) y = std::max(limit - height, area.safe_y);
  out.x = x;
  out.y = y;
  out.width = wb;
  out.height = height;
  out.title_size = t;
  out.line_size = line_size;
  return out;
}

std::optional<CaptionLayout> caption_block_layout(const CaptionText& text, float appear, float bottom_reserve,
                                                  std::uint16_t text_scale, std::uint8_t style, float width,
                                                  float height) {
  const tk::Rect safe = card_safe_frame(width, height);
  const CaptionArea area{safe.x, safe.y, safe.width, safe.height, width, height};
  return layout_map_caption(area, text, appear, bottom_reserve, text_scale, style);
}

// Tops are relative to the block. With pad 10, an upper line of 15, two title lines of 20 and a
// gap of 4, the rows start at 10, 29.5, 54.5 and 84.5.
std::vector<CaptionRow> caption_rows(bool has_upper, bool has_lower, std::size_t title_lines, float title_size,
                                     float line_size, float pad, float gap) {
  // Kept equal to caption_row_total's stack.
  constexpr float kLead = 1.3f;
  std::vector<CaptionRow> rows;
  if (has_upper) rows.push_back({pad, line_size, true});
  const float body_top = has_upper ? pad + kLead * line_size : pad;
  // An empty title still takes up one line's room, so the lower line keeps its distance.
  const std::size_t n = std::max<std::size_t>(title_lines, 1);
  for (std::size_t i = 0; i < title_lines; ++i)
    rows.push_back({body_top + static_cast<float>(i) * title_size * 1.25f, title_size, false});
  if (has_lower) {
    const float extent = static_cast<float>(n - 1) * title_size * 1.25f + title_size;
    rows.push_back({gap + (kLead * title_size + (extent - title_size)) + body_top, line_size, true});
  }
  return rows;
}

namespace {

tk::Color caption_alpha(tk::Color c, float a) { return tk::Color{c.r, c.g, c.b, a}; }

void caption_text_at(tk::canvas::Frame& frame, std::string content, tk::Point at, float size, const tk::Font& font,
                     tk::Color color, tk::Alignment align_x) {
  tk::canvas::Text t;
  t.content = std::move(content);
  t.position = at;
  t.size = size;
  t.font = font;
  t.color = color;
  t.line_height = tk::LineHeight::factor(1.2f);
  t.align_x = align_x;
  t.align_y = tk::Alignment::Start;
  frame.fill_text(std::move(t));
}

// The outline style's halo: sixteen copies 0.16 × size around the text.
void caption_halo(tk::canvas::Frame& frame, const std::string& content, tk::Point at, float size,
                  const tk::Font& font, tk::Color color, tk::Alignment align_x) {
  for (int k = 0; k < 16; ++k) {
    // Steps of 22.5 degrees make a full circle. k = 4 is 90 degrees, a copy straight below, 4
    // units away at size 25.
    const float a = static_cast<float>(k) * 22.5f * 3.14159265f / 180;
    caption_text_at(frame, content, {at.x + std::cos(a) * 0.16f * size, at.y + std::sin(a) * 0.16f * size}, size,
                    font, color, align_x);
  }
}

std::string caption_join_words(const std::vector<std::string_view>& words, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  return out;
}

}  // namespace

// Draws nothing if the block does not fit. Style 2 is a rounded card, style 1 a band across the
// whole canvas, and style 0 has no background and relies on halos. The opacity follows the same
// easing as the block's rise.
void draw_caption_block(tk::canvas::Frame& frame, const CaptionText& text, float appear, bool reading_active,
                        std::uint64_t words_lit, float legend_height, std::uint16_t text_scale, std::uint8_t style,
                        float width, float height) {
  const auto block = caption_block_layout(text, appear, legend_height, text_scale, style, width, height);
  if (!block) return;
  const float s = static_cast<float>(text_scale) / 100;
  const float e = std::clamp(appear, 0.0f, 1.0f);
  const float eased = e * e * (3 - 2 * e);
  // These must equal inset and gap in layout_map_caption, since the block's height was computed
  // from those.
  const float R = 10 * s, G = 4 * s;
  const tk::Font title_font = style == 2 ? tk::Font::named(kFilmTitleFamily, tk::Weight::Semibold)
                                         : tk::Font::named(kFilmTextFamily, tk::Weight::Bold);
  const tk::Font line_font = tk::Font::named(kFilmTextFamily, tk::Weight::Semibold);
  const tk::Color ink = kFilmInk;
  const tk::Color colour = style == 2 ? kFilmPaperText : tk::Color{1, 1, 1, 1};
  const float unread = style == 2 ? 0.42f : 0.55f;
  const float line_alpha = style == 2 ? 0.7f : 0.85f;
  if (style == 2)
    frame.fill(tk::Path::make_rounded_rectangle({block->x, block->y}, {block->width, block->height}, tk::Radius(R)),
               caption_alpha(ink, 0.94f * eased));
  else if (style == 1)
    frame.fill_rectangle({0, block->y}, {width, block->height}, caption_alpha(ink, 0.65f * eased));

  const std::vector<CaptionRow> rows = caption_rows(text.title.has_value(), text.year_line.has_value(),
                                                    block->title_lines.size(), block->title_size, block->line_size, R,
                                                    G);
  // The order must match caption_rows: title, body lines, year line. The pointers refer to the
  // caller's text and the local block, which both outlive the loop.
  std::vector<const std::string*> texts;
  if (text.title) texts.push_back(&*text.title);
  for (const std::string& l : block->title_lines) texts.push_back(&l);
  if (text.year_line) texts.push_back(&*text.year_line);
  const float cx = block->x + block->width / 2;
  const tk::LineHeight measure_lh = tk::LineHeight::factor(1.3f);
  std::uint64_t before = 0;  // words of earlier read-along rows
  for (std::size_t i = 0; i < rows.size() && i < texts.size(); ++i) {
    const CaptionRow& row = rows[i];
    const std::string& content = *texts[i];
    const float y = block->y + row.top, z = row.size;
    if (row.is_line || !reading_active) {
      const tk::Font& font = row.is_line ? line_font : title_font;
      const float alpha = row.is_line ? line_alpha * eased : eased;
      if (style == 0)
        caption_halo(frame, content, {cx, y}, z, font, caption_alpha(ink, 0.9f * eased), tk::Alignment::Center);
      caption_text_at(frame, content, {cx, y}, z, font, caption_alpha(colour, alpha), tk::Alignment::Center);
      continue;
    }
    const std::vector<std::string_view> words = text::split_white_space(content);
    const std::uint64_t n = words.size();
    // This row's share of the lit words, signed because it is negative while earlier rows are
    // still being read. With rows of 5 and 4 words and words_lit 7, the first row is fully lit
    // without a mark, and the second has 2 words lit with its second word marked.
    const std::int64_t d = static_cast<std::int64_t>(words_lit) - static_cast<std::int64_t>(before);
    std::uint64_t lit = 0;
    bool marked = false;
    if (d > static_cast<std::int64_t>(n)) {
      lit = n;
    } else if (d > 0) {
      // The loop below steps back over words without a letter or digit, so the mark rests on the
      // last real word and not on a lone dash.
      lit = static_cast<std::uint64_t>(d);
      while (lit > 0 && !has_alphanumeric(words[lit - 1])) --lit;
      marked = lit > 0 && style != 2;
    }
    // The row is placed by its measured left edge instead of being centred, because the lit part
    // drawn over it is shorter and has to start at the same point.
    const float row_width = tk::measure_line(content, title_font, z, measure_lh).width;
    const float left = cx - row_width / 2;
    float wx = 0, ww = 0;
    if (marked) {
      const std::string lit_text = caption_join_words(words, lit);
      ww = tk::measure_line(words[lit - 1], title_font, z, measure_lh).width;
      // The marked word starts where the lit text ends, less its own width. With left at 100, lit
      // text 80 wide and a last word of 30, that is 150.
      wx = left + tk::measure_line(lit_text, title_font, z, measure_lh).width - ww;
      if (style == 1)
        frame.fill(tk::Path::make_rounded_rectangle({wx - 0.15f * z, y}, {ww + 0.3f * z, 1.3f * z},
                                                    tk::Radius(0.25f * z)),
                   caption_alpha(kFilmAccent, 0.95f * eased));
    }
    if (style == 0) {
      caption_halo(frame, content, {left, y}, z, title_font, caption_alpha(ink, 0.9f * eased), tk::Alignment::Start);
      if (marked)
        caption_halo(frame, std::string(words[lit - 1]), {wx, y}, z, title_font,
                     caption_alpha(kFilmAccent, 0.95f * eased), tk::Alignment::Start);
    }
    // The whole row goes down first in the faint unread tone, then the lit words cover its start
    // at full strength. They line up because wrapped lines join their words with single spaces, as
    // caption_join_words does.
    caption_text_at(frame, content, {left, y}, z, title_font, caption_alpha(colour, unread * eased),
                    tk::Alignment::Start);
    if (lit > 0)
      caption_text_at(frame, caption_join_words(words, lit), {left, y}, z, title_font, caption_alpha(colour, eased),
                      tk::Alignment::Start);
    // Only rows that reach this point count, so the title and year line use up none of words_lit.
    before += n;
  }
}

// Uses the current reveal, so the rectangle moves with the block while it rises. last_bounds must
// be set whenever there is a caption to place.
std::optional<tk::Rect> map_caption_obstacle(const MapCanvas& canvas) {
  const auto caption = current_caption(canvas);
  if (!caption) return std::nullopt;
  const tk::Size size = *canvas.last_bounds;
  const auto box = caption_block_layout(caption->text, caption->reveal, canvas.legend_height, canvas.text_scale,
                                        canvas.caption_look, size.width, size.height);
  if (!box) return std::nullopt;
  return tk::Rect(box->x, box->y, box->width, box->height);
}

// Counts characters, not bytes, so an accented letter stored in two bytes is one.
float map_text_chars(const std::string& text) { return static_cast<float>(text::char_count(text)); }

}  // namespace corvane::ui
