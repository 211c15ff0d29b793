/*
 * Computes where the film's overlay boxes go and how large their text is: the picture-and-text
 * card, the hint counter, the date pill and the odometer text. Card layout runs in stages: the
 * canvas size becomes regions, the text is fitted to a width, and a layout is tried at several
 * scales, each a full attempt that may return none. Card widths rest on a character-count
 * estimate, while the counter, pill and odometer measure real fonts. The safe-frame margins and
 * the pill's dimensions appear in more than one function, so those places must change together.
 * Apart from the logo kept for the whole process, no state outlives a call.
 */
#include "gui/views/map/render/card.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/views/map/stage.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

// Counts characters rather than bytes, so accented letters don't make a text seem wider.
float card_chars(std::string_view t) { return static_cast<float>(text::char_count(t)); }
// The largest size at which a text fits `width`, by the 0.55 estimate.
float card_fit(std::string_view t, float width) { return width / (0.55f * std::max(card_chars(t), 1.0f)); }
// The floor of zero matters when padding has already used up the width and `width` arrives
// negative.
float card_fit_capped(std::string_view t, float width, float cap) {
  return std::max(0.0f, std::min(cap, card_fit(t, width)));
}

// Compares handle ids, not pixels: the same picture loaded under two ids counts as different.
bool card_images_equal(const std::optional<tk::ImageHandle>& a, const std::optional<tk::ImageHandle>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || a->id() == b->id();
}

// Joins the words in [from, to) with single spaces, so runs of white space in a title collapse
// once it is split.
std::string card_join(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

// Owns its scene, so the draw function can be called again on later frames without the caller
// keeping the scene alive. Nothing is cached: each draw call runs the function anew.
class MapPassiveProgram final : public tk::canvas::Program {
 public:
  MapPassiveProgram(MapScene scene, MapPassiveDraw draw) : scene_(std::move(scene)), draw_(draw) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect bounds, tk::Cursor) const override {
    // Below one unit in either direction nothing is drawn, so the draw function need not handle an
    // empty canvas.
    if (bounds.width < 1 || bounds.height < 1) return {};
    return draw_(scene_, bounds.width, bounds.height);
  }

 private:
  MapScene scene_;
  MapPassiveDraw draw_;
};

}  // namespace

std::shared_ptr<const tk::canvas::Program> map_passive_program(MapScene scene, MapPassiveDraw draw) {
  return std::make_shared<MapPassiveProgram>(std::move(scene), draw);
}

std::optional<MapWatermark> watermark_logo_from(const std::optional<LogoHandles>& logos) {
  if (!logos || !logos->light) return std::nullopt;
  const tk::ImageSize size = tk::image_dimensions(logos->light);
  // The height is a divisor just below, so an image without dimensions yields no watermark.
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return MapWatermark{logos->light, static_cast<float>(size.width) / static_cast<float>(size.height)};
}

// The first call's profile decides the logo for the rest of the process: later calls ignore their
// argument, and an empty first result is kept too.
std::optional<MapWatermark> map_watermark_logo(const ProductProfile& profile) {
  static std::once_flag once;
  static std::optional<MapWatermark> logo;
  std::call_once(once, [&profile] { logo = watermark_logo_from(shared_logo_handles(profile)); });
  return logo;
}

// Tall begins at a height of 1.6 times the width: 1080x1920 (1.78) is tall, 1080x1350 (1.25) is
// not. A zero width is rejected before the division.
bool film_frame_tall(float width, float height) {
  const float w = std::max(width, 0.0f), h = std::max(height, 0.0f);
  return w > 0 && h / w >= 1.6f;
}

// For 1080x1920 this gives x 162, y 230.4 and 756x1209.6, with more room left at the bottom than
// at the top; for 1920x1080 it gives 96, 54 and 1728x972.
tk::Rect card_safe_frame(float width, float height) {
  const float w = std::max(width, 0.0f), h = std::max(height, 0.0f);
  const bool tall = film_frame_tall(w, h);
  const float side = (tall ? 0.15f : 0.05f) * w;
  const float top = (tall ? 0.12f : 0.05f) * h;
  const float bottom = (tall ? 0.25f : 0.05f) * h;
  return tk::Rect(side, top, w - 2 * side, h - top - bottom);
}

bool map_card_picture_equal(const MapCardPicture& a, const MapCardPicture& b) {
  // Past this check both variants hold the same alternative, so the std::get on `b` can't throw.
  if (a.index() != b.index()) return false;
  if (const auto* ra = std::get_if<MapCardRiddle>(&a)) {
    const auto& rb = std::get<MapCardRiddle>(b);
    return ra->shape == rb.shape && card_images_equal(ra->image, rb.image);
  }
  const auto& pa = std::get<Portrait>(a);
  const auto& pb = std::get<Portrait>(b);
  return pa.side == pb.side && pa.face.id() == pb.face.id() && card_images_equal(pa.shadow, pb.shadow) &&
         card_images_equal(pa.silhouette, pb.silhouette);
}

// Pictures are compared by image id and texts by value. A field added to the content has to be
// added here, or changes to it will go unnoticed.
bool map_card_content_equal(const MapCardContent& a, const MapCardContent& b) {
  if (a.picture.has_value() != b.picture.has_value()) return false;
  if (a.picture && !map_card_picture_equal(*a.picture, *b.picture)) return false;
  return a.title == b.title && a.lines == b.lines && a.legacy_lines == b.legacy_lines && a.call_line == b.call_line;
}

MapCardRegions map_card_regions(float width, float height, std::uint16_t scale, bool date_pill_shown,
                                bool pinned_bar_shown, float bottom_reserve) {
  // These margins repeat those of card_safe_frame; the two must agree, or the card drifts from the
  // other overlays.
  const float w = std::max(width, 0.0f), h = std::max(height, 0.0f);
  const bool tall = film_frame_tall(w, h);
  const float top_m = tall ? 0.12f : 0.05f, bottom_m = tall ? 0.25f : 0.05f, side = tall ? 0.15f : 0.05f;
  const float s = static_cast<float>(scale) / 100;
  const float top = h * top_m;
  const float safe_h = (1 - top_m - bottom_m) * h;
  const float bottom = top + safe_h;
  const float pad = 6 * s;
  float text_top = top;
  std::optional<float> reserve;
  if (date_pill_shown) {
    // The bottom edge of the date pill at full size, as date_pill_box places it: 1.3 times the
    // 24-unit text plus 6 of padding above and below. A pill shrunk to fit is shorter, so it stays
    // within this reserve.
    reserve = std::max(top, 12.0f) + 2 * pad + 1.3f * 24 * s;
    if (pinned_bar_shown) *reserve += 6 + 30.9f;
  } else if (pinned_bar_shown) {
    reserve = std::max(top, 12.0f) + 30.9f;
  }
  // At 1920x1080 and scale 100 with the pill alone, the reserve is 54 + 12 + 31.2 = 97.2, and the
  // text starts at 103.2. The inner max keeps the clamp's bounds in order.
  if (reserve) text_top = std::clamp(*reserve + pad, top, std::max(top, bottom));
  // `bottom_reserve` counts from the canvas edge, not from the safe frame, so it has no effect
  // until it exceeds the bottom margin. The result is never above `text_top`, so the height may be
  // zero but not negative.
  const float text_bottom = std::clamp(h - bottom_reserve, text_top, std::max(text_top, bottom));
  MapCardRegions out;
  out.safe_area = tk::Rect(side * w, top, (1 - 2 * side) * w, safe_h);
  out.viewport = tk::Size{w, h};
  out.text_area = tk::Rect(side * w, text_top, (1 - 2 * side) * w, text_bottom - text_top);
  out.text_viewport = out.viewport;
  return out;
}

// Sizes the title first and derives the other lines from it. The call line and the legacy lines
// are optional extras that are hidden when they would fall below size 8; the title and the
// ordinary lines can come out smaller than that, and the layout must then reject them.
MapCardTextFit fit_map_card_text(const MapCardContent& content, float title_size, float line_size, float width,
                                 bool allow_two_title_lines) {
  const float T = title_size, L = line_size, W = width;
  MapCardTextFit out;
  const float s1 = card_fit_capped(content.title, W, T);
  out.title_lines = {content.title};
  out.title_size = s1;
  const std::vector<std::string_view> words = text::split_white_space(content.title);
  // A second line is tried just when the title had to shrink. With T 40 and W 400, "The mill by
  // the river" (21 characters) gets about 34.6 on one line; split as "The mill by" and "the river"
  // it reaches the full 40.
  if (words.size() >= 2 && allow_two_title_lines && s1 < T) {
    std::size_t best = 0;
    std::size_t best_longer = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::size_t a = text::char_count(card_join(words, 0, i));
      const std::size_t b = text::char_count(card_join(words, i, words.size()));
      const std::size_t longer = std::max(a, b);
      // The best split has the shortest longer half; the strict comparison keeps the earliest
      // split on a tie.
      if (longer < best_longer) {
        best_longer = longer;
        best = i;
      }
    }
    std::string first = card_join(words, 0, best), second = card_join(words, best, words.size());
    const float s2 = std::min(card_fit_capped(first, W, T), card_fit_capped(second, W, T));
    if (s2 > s1) {
      out.title_lines = {std::move(first), std::move(second)};
      out.title_size = s2;
    }
  }
  // The lines shrink in proportion to the title but not below 8 at this step: a title of 20 out of
  // 40 turns 18 into 9. A long line can still push the shared size lower in the loop that follows.
  float ls = std::min(L, std::max(8.0f, out.title_size * L / T));
  for (const std::string& line : content.lines) ls = std::min(ls, card_fit_capped(line, W, L));
  out.line_size = ls;
  if (content.call_line) {
    out.call_line_size = card_fit_capped(*content.call_line, W, ls);
    out.call_line_shown = out.call_line_size >= 8;
  }
  float legacy = ls;
  // All legacy lines share one size, so a single long one can hide the whole group.
  for (const std::string& line : content.legacy_lines) legacy = std::min(legacy, card_fit_capped(line, W, ls));
  out.legacy_line_size = legacy;
  out.legacy_lines_shown = !content.legacy_lines.empty() && legacy >= 8;
  return out;
}

// One attempt at a fixed scale. Returns none when the text is too tall for the text area or a
// required text would be smaller than 8; a picture that doesn't fit is left out instead of failing
// the attempt.
std::optional<MapCardLayout> layout_map_card_at_scale(const MapCardRegions& regions, const MapCardContent& content,
                                                      std::uint16_t scale) {
  const float s = static_cast<float>(scale) / 100;
  const tk::Rect& S = regions.safe_area;
  const tk::Rect& A = regions.text_area;
  const tk::Size& V = regions.viewport;
  const float a_bottom = A.y + A.height;
  const float T = 40 * s, L = 18 * s, G = 14 * s, g = 8 * s, pmax = 220 * s, pmin = 48 * s;
  // At scale 100 this is 32, the same padding as the narrow fallback below; at larger scales it
  // grows with the frame, up to 32 times the scale.
  const float hp = std::min(32 * s, std::max(0.06f * S.width, 32.0f));
  const float vp = std::min(22 * s, std::max(0.06f * S.height, 22.0f));
  const float w1 = S.width - 2 * hp, w2 = S.width - 64;
  const float n_lines = static_cast<float>(content.lines.size());
  const float n_legacy = static_cast<float>(content.legacy_lines.size());

  MapCardTextFit fit;
  float side = hp;
  float text_height = 0;
  float base = 0;
  // The text height of a fit with the groups it still shows.
  auto height_of = [&](const MapCardTextFit& f) {
    float h = base;
    if (f.call_line_shown) h += f.call_line_size + g;
    if (f.legacy_lines_shown) h += (f.legacy_line_size + g) * n_legacy;
    return h;
  };
  bool fitted = false;
  // Two title lines are allowed first; one line is the retry when the card comes out too tall.
  for (bool allowed : {true, false}) {
    fit = fit_map_card_text(content, T, L, w1, allowed);
    side = hp;
    // Text that had to shrink gets a second fit with the padding cut to 32. `side` must follow the
    // width used, since the card's width is built from it.
    if (fit.title_size < T || (!content.lines.empty() && fit.line_size < L)) {
      fit = fit_map_card_text(content, T, L, w2, allowed);
      side = 32;
    }
    const float n = static_cast<float>(fit.title_lines.size());
    // Two title lines take 2.1 title sizes, as each extra line adds a tenth of a size as spacing.
    base = fit.title_size * (n + 0.1f * (n - 1)) + (fit.line_size + g) * n_lines + 2 * vp;
    const float call = fit.call_line_shown ? fit.call_line_size + g : 0;
    const float legacy = fit.legacy_lines_shown ? (fit.legacy_line_size + g) * n_legacy : 0;
    // Legacy lines give way before the call line: if the call line alone overflows, this check has
    // already dropped the legacy lines.
    if (base + call + legacy > A.height) fit.legacy_lines_shown = false;
    if (base + call > A.height) fit.call_line_shown = false;
    text_height = height_of(fit);
    if (text_height <= A.height) {
      fitted = true;
      break;
    }
  }
  if (!fitted) return std::nullopt;

  const float cy = S.y + S.height / 2;
  bool slot = false;
  float p = 0, block = 0, block_top = 0;
  if (content.picture) {
    // Room reserved under the picture for two full-size title lines and two ordinary lines,
    // whatever the text is. Placement thus doesn't depend on the actual text's height.
    const float R = 2.1f * T + 2 * (L + g) + 2 * vp;
    // In a 1728x972 safe frame at scale 100 with the text area unreduced, R is 180 and the
    // candidates are 272.2, 1036.8, 220, 1664 and 778, so the picture is 220 and the block 414
    // high.
    p = std::min({0.28f * S.height, 0.6f * S.width, pmax, w1, A.height - R - G});
    if (p >= pmin) {
      slot = true;
      block = R + G + p;
      block_top = std::max(std::min(cy - block / 2, a_bottom - block), A.y);
      const float text_top = block_top + p + G;
      // The 0.01 absorbs float rounding. Overflow is shed in order: legacy lines, call line, then
      // ordinary lines past the second.
      if (text_top + text_height > a_bottom + 0.01f) {
        fit.legacy_lines_shown = false;
        text_height = height_of(fit);
      }
      if (text_top + text_height > a_bottom + 0.01f) {
        fit.call_line_shown = false;
        text_height = height_of(fit);
      }
      if (text_top + text_height > a_bottom + 0.01f && content.lines.size() >= 3) {
        MapCardContent reduced;
        reduced.picture = content.picture;
        reduced.title = content.title;
        reduced.lines.assign(content.lines.begin(), content.lines.begin() + 2);
        // Recurses at most once, because the reduced content has two lines. A title and two lines
        // never need more than R, so they fit in the block.
        return layout_map_card_at_scale(regions, reduced, scale);
      }
    }
  }
  // Checked after the reduction above, so one overlong third line doesn't reject a card that would
  // work without it.
  if (fit.title_size < 8 || (!content.lines.empty() && fit.line_size < 8)) return std::nullopt;

  float width = 0;
  auto widen = [&](std::string_view t, float size) { width = std::max(width, 0.55f * size * card_chars(t) + 2 * side); };
  for (const std::string& t : fit.title_lines) widen(t, fit.title_size);
  for (const std::string& t : content.lines) widen(t, fit.line_size);
  if (fit.call_line_shown && content.call_line) widen(*content.call_line, fit.call_line_size);
  if (fit.legacy_lines_shown)
    for (const std::string& t : content.legacy_lines) widen(t, fit.legacy_line_size);
  // The safe frame caps the text's width, then the picture with its padding sets a minimum.
  width = std::min(S.width, width);
  if (slot) width = std::max(width, 2 * side + p);

  MapCardLayout out;
  const float cx = V.width / 2;
  const float own_height = slot ? text_height + p + G : text_height;
  // With a picture the card is placed by the reserved block but is only as high as its own
  // content, so short and long texts keep the picture at the same height.
  const float place_height = slot ? block : own_height;
  float x = slot ? cx - width / 2 : cx - width / 2;
  float y = slot ? cy - block / 2 : cy - own_height / 2;
  // The left and top edges are applied last and win if the card is larger than the area.
  x = std::max(std::min(x, A.x + A.width - width), A.x);
  y = std::max(std::min(y, A.y + A.height - place_height), A.y);
  out.card = tk::Rect(x, y, width, own_height);
  if (slot) {
    const float px = std::max(std::min(cx - p / 2, A.x + A.width - p), A.x);
    out.picture = tk::Rect(px, y + vp, p, p);
    out.has_picture = true;
    const auto* riddle = std::get_if<MapCardRiddle>(&*content.picture);
    out.shows_question_mark = riddle && !riddle->image;
    out.question_mark_size = 0.6f * p;
  }
  out.title_lines = std::move(fit.title_lines);
  out.call_line_shown = fit.call_line_shown;
  out.call_line_size = fit.call_line_size;
  // Here the flag becomes a count: the number of legacy lines to draw, zero when the group is
  // hidden.
  out.legacy_lines_shown = fit.legacy_lines_shown ? content.legacy_lines.size() : 0;
  out.lines_shown = content.lines.size();
  out.title_size = fit.title_size;
  out.line_size = fit.line_size;
  out.legacy_line_size = fit.legacy_lines_shown ? fit.legacy_line_size : 0;
  out.nominal_title_size = T;
  out.nominal_line_size = L;
  out.side_padding = side;
  out.top_padding = vp;
  out.corner_radius = 14 * s;
  out.line_gap = g;
  out.max_picture_size = pmax;
  out.min_picture_size = pmin;
  out.picture_gap = G;
  return out;
}

// Tries the enlarged scales from 300 down to 150, skipping those above `scale`: 220 tries 200,
// then 150, and anything under 150 gets the layout at 100. A larger step wins only if neither the
// title nor the lines end up smaller than at 100, since bigger padding can squeeze the text. If
// 100 doesn't fit, the first step that does is taken.
std::optional<MapCardLayout> layout_map_card(const MapCardRegions& regions, const MapCardContent& content,
                                             std::uint16_t scale) {
  const auto base = layout_map_card_at_scale(regions, content, 100);
  for (std::uint16_t step = 300; step >= 150; step -= 50) {
    if (step > scale) continue;
    auto at = layout_map_card_at_scale(regions, content, step);
    if (!at) continue;
    if (!base || (at->title_size >= base->title_size && at->line_size >= base->line_size)) return at;
  }
  return base;
}

// Places the counter just above the spot where a caption block of one title row and one small row
// would sit. When `shown` is false the other fields are left unset.
HintCounterLayout layout_hint_counter(tk::Rect S, tk::Size V, std::string_view text, float bottom_reserve,
                                      std::uint16_t scale, std::uint8_t caption_style,
                                      std::optional<float> upper_limit) {
  const float s = static_cast<float>(scale) / 100;
  const float z = 13 * s, d = 4 * s;
  const tk::Font font = tk::Font::named(kFilmTextFamily, caption_style == 2 ? tk::Weight::Semibold : tk::Weight::Bold);
  const float tw = tk::measure_line(text, font, z, tk::LineHeight::factor(1.3f)).width;
  const float pw = tw + 1.2f * z, ph = 1.3f * z + 0.5f * z;
  const float b = caption_row_total(true, false, 1, 28 * s, 15 * s, 10 * s, 4 * s);
  const float s_bottom = S.y + S.height;
  float t = 0.75f * V.height - b / 2;
  t = std::max(std::min(t, s_bottom - b), S.y);
  // Lifts the assumed caption block clear of the bottom reserve, but not above the safe frame.
  if (bottom_reserve > 0 && t + b > V.height - bottom_reserve - d) t = std::max(V.height - bottom_reserve - d - b, S.y);
  if (upper_limit) t = std::min(t, *upper_limit);
  float x = V.width / 2 - pw / 2, y = t - d - ph;
  x = std::max(std::min(x, S.x + S.width - pw), S.x);
  y = std::max(std::min(y, s_bottom - ph), S.y);
  HintCounterLayout out;
  // The clamps above can push the counter down onto the caption's space; the last condition
  // catches that and hides it.
  if (y >= S.y && z >= 8 && pw <= S.width && y + ph <= t - d + 0.001f) {
    out.shown = true;
    out.x = x;
    out.y = y;
    out.width = pw;
    out.height = ph;
    out.text_size = z;
  }
  return out;
}

// Must be called with months in ascending order from 1, which resets the result. On a tie the
// later month wins. A missing calendar, month 0 or a number past the last month stops the scan.
MonthScanStep longest_month_name_step(LongestMonthName& state, std::uint8_t month_number) {
  if (!state.calendar || month_number == 0 || month_number > state.calendar->month.size()) return MonthScanStep::Stop;
  const std::string& name = state.calendar->month[month_number - 1].name;
  if (month_number == 1 || text::char_count(name) >= text::char_count(state.longest)) state.longest = name;
  return MonthScanStep::Continue;
}

std::string date_pill_template(const CustomCalendar* calendar) {
  if (calendar && !calendar->month.empty()) {
    LongestMonthName scan{calendar, {}};
    for (unsigned m = 1; m <= 255; ++m)
      if (longest_month_name_step(scan, static_cast<std::uint8_t>(m)) == MonthScanStep::Stop) break;
    return "8888  \xc2\xb7  " + scan.longest + "  \xc2\xb7  28";
  }
  return "8888  \xc2\xb7  08  \xc2\xb7  28";
}

tk::Rect date_pill_box(float width, float height, std::uint16_t text_scale) {
  const auto calendar = current_custom_calendar();
  const std::string pattern = date_pill_template(calendar.get());
  const float s = static_cast<float>(text_scale) / 100;
  const tk::Font font = tk::Font::named(kFilmTextFamily);
  const tk::LineHeight lh = tk::LineHeight::factor(1.3f);
  const float u = 24 * s;
  const float base = 2 * 14 * s + tk::measure_line(pattern, font, u, lh).width;
  const float ms = std::max(card_safe_frame(width, height).x, 12.0f);
  const float room = (width - 2 * ms) * 0.96f;
  float f = 1;
  // Shrinks the pill to the room but keeps its text at 8 or more, so a very narrow canvas can
  // still be overrun. With base 400 and room 300 at scale 100, f is 0.75, the text 18 and the
  // height 32.4.
  if (base > room && base > 0) f = std::min(std::max(room / base, 8 / u), 1.0f);
  const float z = u * f;
  // Measured again at the final size instead of scaling the first width.
  const float w = tk::measure_line(pattern, font, z, lh).width + 2 * 14 * s * f;
  const float h = 1.3f * z + 2 * 6 * s * f;
  const float top = film_frame_tall(width, height) ? 0.12f : 0.05f;
  return tk::Rect((width - w) / 2, std::max(height * top, 12.0f), w, h);
}

// Compares `current` with the text for one repeated digit: k = 7 gives 77777. Passing the result
// back in for the next digit keeps the widest text; a tie goes to the new one.
std::string widest_odometer_text(const tk::Font& font, float size, std::string current, int k) {
  std::string candidate = lookup_text_with_args("map.odometer", {{"km", fmt::format("{}", k * 11111)}});
  const tk::LineHeight lh = tk::LineHeight::factor(1.3f);
  if (tk::measure_line(candidate, font, size, lh).width >= tk::measure_line(current, font, size, lh).width)
    return candidate;
  return current;
}

std::string odometer_digits(double km) {
  const double r = std::round(km);
  // Written as a negated test so that NaN ends here too, along with negatives and anything that
  // rounds to zero.
  if (!(r > 0)) return "0";
  // As a double this limit is 2^64, and converting a value that large to a 64-bit integer is
  // undefined, so it is capped first.
  if (r >= 18446744073709551615.0) return fmt::format("{}", std::numeric_limits<std::uint64_t>::max());
  return fmt::format("{}", static_cast<std::uint64_t>(r));
}

}  // namespace corvane::ui
