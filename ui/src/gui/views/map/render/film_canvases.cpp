/*
 * Turns a map scene into the geometry laid over the map: a card or a caption with the hint pill,
 * the distance pill, the watermark and the progress bar. The cards take two steps:
 * map_cards_content reduces the scene to a plain value and paint_cards_frame draws from that value
 * without touching the scene, so comparing two values tells whether kept geometry still fits. The
 * other three work out their place and draw a new frame on each call. Distance pill and watermark
 * both measure their room from the date pill's box and give way when it is too small. When the
 * scene hides its story overlays, none of the four draws.
 */
#include "gui/views/map/render/film_canvases.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/views/map/reading.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/render/crop.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

// Replaces the colour's own alpha rather than multiplying it, so callers pass the final opacity.
tk::Color film_alpha(tk::Color c, float a) { return tk::Color{c.r, c.g, c.b, a}; }
// The text scale is in percent: 150 gives a factor of 1.5.
float film_scale(std::uint16_t text_scale) { return static_cast<float>(text_scale) / 100; }
// The style as a number, which the drawing code compares with 2 to choose the parchment colours
// and the semibold weight.
std::uint8_t film_style(const MapScene& scene) { return static_cast<std::uint8_t>(scene.caption_style); }

// The alignments say which part of the text lies on the given point: Center on both axes centres
// it there, while Start vertically makes the point the top of the line, as the card's rows need.
void film_text(tk::canvas::Frame& frame, std::string content, tk::Point at, float size, tk::Font font,
               tk::Color color, tk::Alignment align_x, tk::Alignment align_y) {
  tk::canvas::Text t;
  t.content = std::move(content);
  t.position = at;
  t.size = size;
  t.font = std::move(font);
  t.color = color;
  t.line_height = tk::LineHeight::factor(1.2f);
  t.align_x = align_x;
  t.align_y = align_y;
  frame.fill_text(std::move(t));
}

// Compares what paint_cards_frame draws a card from. A new field that changes the picture has to
// be compared here too, or the kept geometry goes on showing the old value.
bool cards_kind_equal(const CardsCardFrame& a, const CardsCardFrame& b) {
  return map_card_content_equal(a.content, b.content) && a.opacity == b.opacity &&
         a.legend_height == b.legend_height && a.date_pill == b.date_pill && a.pinned_bar == b.pinned_bar &&
         a.text_scale == b.text_scale;
}
// While a caption is being read its elapsed time differs from frame to frame, so the frames
// compare unequal even when the number of lit words stays the same.
bool cards_kind_equal(const CardsCaptionFrame& a, const CardsCaptionFrame& b) {
  return a.caption.text == b.caption.text && a.caption.reveal == b.caption.reveal &&
         a.caption.reading_elapsed == b.caption.reading_elapsed && a.caption.reading_tempo == b.caption.reading_tempo &&
         a.caption.event == b.caption.event && a.reading_active == b.reading_active && a.words_lit == b.words_lit &&
         a.text_scale == b.text_scale && a.caption_style == b.caption_style && a.legend_height == b.legend_height;
}
// Carries no data, so two empty frames are equal; the overload is needed because std::visit in
// cards_frame_equal instantiates the call for each alternative.
bool cards_kind_equal(const CardsEmptyFrame&, const CardsEmptyFrame&) { return true; }

// Both overlap by some area: on each axis the larger start lies strictly
// before the smaller end (touching edges do not overlap).
bool cards_overlap(const tk::Rect& a, const tk::Rect& b) {
  return std::max(a.x, b.x) < std::min(a.x + a.width, b.x + b.width) &&
         std::max(a.y, b.y) < std::min(a.y + a.height, b.y + b.height);
}

// Draws the hint first, so a caption or card painted afterwards lies on top of it. The layouts are
// computed again from the values in the content, which therefore has to hold each input they need.
void paint_cards_frame(tk::canvas::Frame& frame, const CardsFrameContent& content) {
  const float width = content.viewport.width, height = content.viewport.height;
  if (content.hint) {
    const CardsHint& hint = *content.hint;
    const tk::Rect area = card_safe_frame(width, height);
    std::optional<float> limit;
    // With a caption on screen, the top of its block is handed to the pill's layout as a limit.
    // The block is laid out with a fixed 1.0 instead of the caption's current reveal, so the limit
    // does not move while the caption appears.
    if (const auto* cap = std::get_if<CardsCaptionFrame>(&content.frame_kind))
      if (const auto block = caption_block_layout(cap->caption.text, 1.0f, hint.legend_height, hint.text_scale,
                                                  hint.caption_style, width, height))
        limit = block->y;
    const HintCounterLayout pill = layout_hint_counter(area, {width, height}, hint.text, hint.legend_height,
                                                       hint.text_scale, hint.caption_style, limit);
    if (pill.shown) {
      const bool parchment = hint.caption_style == 2;
      const tk::Color fill = parchment ? film_alpha(kFilmInk, 0.94f) : film_alpha(kFilmAccent, 0.95f);
      const tk::Color ink = parchment ? film_alpha(kFilmPaperText, 0.7f) : tk::Color{1, 1, 1, 1};
      frame.fill(tk::Path::make_rounded_rectangle({pill.x, pill.y}, {pill.width, pill.height},
                                                  tk::Radius(pill.height / 2)),
                 fill);
      film_text(frame, hint.text, {pill.x + pill.width / 2, pill.y + pill.height / 2}, pill.text_size,
                tk::Font::named(kFilmTextFamily, parchment ? tk::Weight::Semibold : tk::Weight::Bold), ink,
                tk::Alignment::Center, tk::Alignment::Center);
    }
  }
  if (const auto* cap = std::get_if<CardsCaptionFrame>(&content.frame_kind)) {
    draw_caption_block(frame, cap->caption.text, cap->caption.reveal, cap->reading_active, cap->words_lit,
                       cap->legend_height, cap->text_scale, cap->caption_style, width, height);
    return;
  }
  // What remains is a card or the empty frame; the latter ends here with at most the hint drawn.
  const auto* card = std::get_if<CardsCardFrame>(&content.frame_kind);
  if (!card) return;
  const MapCardRegions regions =
      map_card_regions(width, height, card->text_scale, card->date_pill, card->pinned_bar, card->legend_height);
  const auto layout = layout_map_card(regions, card->content, card->text_scale);
  if (!layout) return;
  const float a = card->opacity;
  const tk::Rect& box = layout->card;
  frame.fill(tk::Path::make_rounded_rectangle(box.position(), box.size(), tk::Radius(layout->corner_radius)),
             film_alpha(kFilmInk, a));
  // Each part of the card gets the card's opacity in its own alpha, so the whole fades together. A
  // portrait without a face draws nothing, yet its space stays reserved because the text below
  // starts from has_picture alone.
  if (layout->has_picture && card->content.picture) {
    const tk::Rect& p = layout->picture;
    const tk::Point centre{p.x + p.width / 2, p.y + p.height / 2};
    if (const auto* portrait = std::get_if<Portrait>(&*card->content.picture)) {
      if (portrait->face) frame.draw_image(portrait->face, p, {}, a);
    } else {
      const auto& riddle = std::get<MapCardRiddle>(*card->content.picture);
      frame.fill(tk::Path::make_circle(centre, p.width / 2), film_alpha(kFilmRiddleDisc, a));
      // The riddle's image covers the disc; the question mark stands in only when there is no
      // image and the layout left room for it.
      if (riddle.image && *riddle.image)
        frame.draw_image(*riddle.image, p, {}, a);
      else if (layout->shows_question_mark)
        film_text(frame, lookup_text("map.card_riddle_mask"), centre, layout->question_mark_size,
                  tk::Font::named(kFilmTitleFamily, tk::Weight::Semibold), film_alpha(kFilmPaperText, a),
                  tk::Alignment::Center, tk::Alignment::Center);
    }
  }
  const float centre = box.x + box.width / 2;
  // From here top is a running cursor: each line is drawn with its upper edge at top, then top
  // moves down by the line's size. The order of the blocks below is therefore their order on the
  // card.
  float top = box.y + layout->top_padding;
  if (layout->has_picture) top += layout->picture.height + layout->picture_gap;
  const tk::Font title_font = tk::Font::named(kFilmTitleFamily, tk::Weight::Semibold);
  const tk::Font line_font = tk::Font::named(kFilmTextFamily, tk::Weight::Semibold);
  for (std::size_t i = 0; i < layout->title_lines.size(); ++i) {
    // The gap, a tenth of the title size, goes only between title lines: at size 40 the second
    // line starts about 44 below the first.
    if (i > 0) top += 0.100000024f * layout->title_size;
    film_text(frame, layout->title_lines[i], {centre, top}, layout->title_size, title_font,
              film_alpha(kFilmPaperText, a), tk::Alignment::Center, tk::Alignment::Start);
    top += layout->title_size;
  }
  // The softer rows keep 0.7 of the card's opacity, so a card at 0.5 shows them at 0.35.
  const tk::Color soft = film_alpha(kFilmPaperText, 0.7f * a);
  auto row = [&](const std::string& t, float size) {
    top += layout->line_gap;
    film_text(frame, t, {centre, top}, size, line_font, soft, tk::Alignment::Center, tk::Alignment::Start);
    top += size;
  };
  // The layout may show fewer lines than the content holds; the second bound keeps the index
  // inside the vector in any case.
  for (std::size_t i = 0; i < layout->legacy_lines_shown && i < card->content.legacy_lines.size(); ++i)
    row(card->content.legacy_lines[i], layout->legacy_line_size);
  for (std::size_t i = 0; i < layout->lines_shown && i < card->content.lines.size(); ++i)
    row(card->content.lines[i], layout->line_size);
  if (layout->call_line_shown && card->content.call_line) row(*card->content.call_line, layout->call_line_size);
}

}  // namespace

bool cards_frame_equal(const CardsFrameContent& a, const CardsFrameContent& b) {
  if (!(a.viewport.width == b.viewport.width && a.viewport.height == b.viewport.height)) return false;
  // The alternatives must match before the visit below, since std::get<T> on b throws when b holds
  // another kind.
  if (a.frame_kind.index() != b.frame_kind.index() || a.hint != b.hint) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        return cards_kind_equal(x, std::get<T>(b.frame_kind));
      },
      a.frame_kind);
}

// A card takes precedence over a caption. The hint is independent of both, but is left out when
// its pill would cover the card.
CardsFrameContent map_cards_content(const MapScene& scene, float width, float height) {
  CardsFrameContent out;
  out.viewport = {width, height};
  const std::uint8_t style = film_style(scene);
  std::optional<tk::Rect> card_rect;
  if (scene.card) {
    const MapCardRegions regions =
        map_card_regions(width, height, scene.text_scale, scene.date_pill, scene.pinned_bar, scene.legend_height);
    // Without a layout the card is not shown and card_rect stays empty, which lets a caption take
    // its place below.
    if (const auto layout = layout_map_card(regions, scene.card->content, scene.text_scale)) {
      out.frame_kind = CardsCardFrame{scene.card->content, scene.card->opacity, scene.legend_height,
                                      scene.date_pill,     scene.pinned_bar,    scene.text_scale};
      card_rect = layout->card;
    }
  }
  if (!card_rect && scene.map_canvas && scene.captions_live && caption_shown(*scene.map_canvas) && scene.layout &&
      !scene.layout->routes.empty()) {
    if (auto caption = current_caption(*scene.map_canvas)) {
      CardsCaptionFrame frame;
      if (caption->reading_elapsed) {
        const ReadingSchedule schedule = reading_schedule(caption->text.body, caption->reading_tempo);
        const FilmTime e = *caption->reading_elapsed;
        // A word is lit once its start has been reached: with starts at 0, 3 and 7 and e at 3, two
        // words are lit. From schedule.end on, reading is inactive and words_lit stays 0.
        if (e < schedule.end) {
          frame.reading_active = true;
          frame.words_lit = static_cast<std::uint64_t>(
              std::count_if(schedule.word_starts.begin(), schedule.word_starts.end(), [&](FilmTime t) { return t <= e; }));
        }
      }
      // The move comes last because the schedule above still reads the caption's text, tempo and
      // elapsed time.
      frame.caption = std::move(*caption);
      frame.text_scale = scene.text_scale;
      frame.caption_style = style;
      frame.legend_height = scene.legend_height;
      out.frame_kind = std::move(frame);
    }
  }
  if (scene.hint_counter) {
    CardsHint hint;
    hint.n = scene.hint_counter->n;
    hint.total = scene.hint_counter->total;
    hint.text = lookup_text_with_args("map.hint_counter",
                                      {{"n", format_count(hint.n)}, {"total", format_count(hint.total)}});
    hint.legend_height = scene.legend_height;
    hint.text_scale = scene.text_scale;
    hint.caption_style = style;
    bool keep = true;
    // Only a card can remove the hint here. A caption does not, because painting passes its top
    // edge to the pill's layout instead, whereas no limit is given in this trial layout.
    if (card_rect) {
      const HintCounterLayout pill = layout_hint_counter(card_safe_frame(width, height), {width, height}, hint.text,
                                                         scene.legend_height, scene.text_scale, style, std::nullopt);
      keep = pill.shown && !cards_overlap({pill.x, pill.y, pill.width, pill.height}, *card_rect);
    }
    if (keep) out.hint = std::move(hint);
  }
  return out;
}

// Without a render cache the content is painted afresh each time. With one, geometry is kept until
// the content differs, and a resize counts as a difference because the viewport is part of the
// content.
std::vector<tk::Geometry> draw_map_cards(const MapScene& scene, float width, float height) {
  if (scene.hide_story_overlays) return {};
  auto content = std::make_shared<const CardsFrameContent>(map_cards_content(scene, width, height));
  const auto paint = [&](tk::canvas::Frame& frame) { paint_cards_frame(frame, *content); };
  if (!scene.render_cache) {
    tk::canvas::Frame frame({width, height});
    paint(frame);
    return {frame.into_geometry()};
  }
  MapRenderCache& cache = *scene.render_cache;
  // Clearing the geometry and storing the new content belong together: the stored content must
  // describe what the kept geometry shows, or a later comparison would reuse the wrong picture.
  if (!cache.cards_content || !cards_frame_equal(*cache.cards_content, *content)) {
    cache.cards.clear();
    cache.cards_content = content;
  }
  // No card, caption or hint: no layer to raster and lay over the map.
  if (std::holds_alternative<CardsEmptyFrame>(content->frame_kind) && !content->hint) return {};
  return {crop_kept_layer(cache.cards.draw({width, height}, paint))};
}

// Finds the largest text size, up to 24 times the scale, at which the pill fits between the left
// margin and the date pill.
std::optional<OdometerPill> odometer_pill(const MapScene& scene, float width, float height) {
  if (!scene.odometer_km || scene.hide_story_overlays) return std::nullopt;
  const float s = film_scale(scene.text_scale);
  const tk::Font font =
      tk::Font::named(kFilmTextFamily, film_style(scene) == 2 ? tk::Weight::Semibold : tk::Weight::Bold);
  const tk::LineHeight lh = tk::LineHeight::factor(1.3f);
  const float u = 24 * s;
  std::string text = lookup_text_with_args("map.odometer", {{"km", odometer_digits(*scene.odometer_km)}});
  std::string pattern = lookup_text_with_args("map.odometer", {{"km", "11111"}});
  // Builds a wide five-digit sample by trying the digits 2 to 9 against the ones. The pill is
  // sized by this sample unless the real text is wider, so its width does not jump as the digits
  // change.
  for (int k = 2; k <= 9; ++k) pattern = widest_odometer_text(font, u, std::move(pattern), k);
  const std::string& sizing =
      tk::measure_line(text, font, u, lh).width > tk::measure_line(pattern, font, u, lh).width ? text : pattern;
  const tk::Rect safe = card_safe_frame(width, height);
  const float ms = std::max(safe.x, 12.0f), mt = std::max(safe.y, 12.0f);
  const tk::Rect date = date_pill_box(width, height, scene.text_scale);
  // Leaves a gap of 6 times the scale before the date pill: at scale 1, with the date at 400 and a
  // margin of 12, the room is 382.
  const float room = date.x - 6 * s - ms;
  const float px = 14 * s, py = 6 * s;
  const float full = 2 * px + tk::measure_line(sizing, font, u, lh).width;
  float f = 1;
  // Text and padding shrink by the same factor, but the text not below 8: at scale 1 a full width
  // of 300 in a room of 200 gives 2/3, hence size 16. The cap at 1 matters when u is already under
  // 8, where 8 / u would enlarge the text.
  if (full > room && full > 0) f = std::min(std::max(room / full, 8 / u), 1.0f);
  const float z = u * f;
  const float w = tk::measure_line(sizing, font, z, lh).width + 2 * px * f;
  const float h = 1.3f * z + 2 * py * f;
  // The small tolerances absorb float rounding, as u * (8 / u) may land just under 8 and the width
  // measured anew at size z just over the room. Room of zero or less gives no pill.
  if (!(room > 0 && z >= 7.999f && room + 0.001f >= w)) return std::nullopt;
  return OdometerPill{tk::Rect(ms, mt, w, h), std::move(text), z};
}

std::vector<tk::Geometry> draw_distance_odometer(const MapScene& scene, float width, float height) {
  const auto pill = odometer_pill(scene, width, height);
  if (!pill) return {};
  const bool parchment = film_style(scene) == 2;
  tk::canvas::Frame frame({width, height});
  frame.fill(tk::Path::make_rounded_rectangle(pill->rect.position(), pill->rect.size(),
                                              tk::Radius(pill->rect.height / 2)),
             parchment ? film_alpha(kFilmInk, 0.94f) : film_alpha(kFilmAccent, 0.95f));
  film_text(frame, pill->text, {pill->rect.x + pill->rect.width / 2, pill->rect.y + pill->rect.height / 2},
            pill->text_size, tk::Font::named(kFilmTextFamily, parchment ? tk::Weight::Semibold : tk::Weight::Bold),
            parchment ? film_alpha(kFilmPaperText, 0.7f) : tk::Color{1, 1, 1, 1}, tk::Alignment::Center,
            tk::Alignment::Center);
  return {frame.into_geometry()};
}

// Placed against the right margin, in the space right of the date pill.
std::optional<WatermarkPlacement> watermark_placement(const MapScene& scene, float width, float height) {
  if (!scene.watermark || scene.hide_story_overlays) return std::nullopt;
  const float c = scene.card ? std::clamp(scene.card->opacity, 0.0f, 1.0f) : 0;
  // Unless it may lie over the card, the watermark fades out as the card fades in: a card at 0.25
  // leaves 0.45 * 0.75, about 0.34, and a fully opaque card leaves none.
  const float k = scene.watermark_over_card ? 1 : 1 - c;
  if (k <= 0) return std::nullopt;
  const float s = film_scale(scene.text_scale);
  const float ms = std::max(card_safe_frame(width, height).x, 12.0f);
  const float r = width - ms;
  const float y = std::max(height * (film_frame_tall(width, height) ? 0.12f : 0.05f), 12.0f);
  const tk::Rect date = date_pill_box(width, height, scene.text_scale);
  const float room = r - (date.x + date.width) - 6 * s;
  const float aspect = scene.watermark->ratio;
  float h = 72 * s;
  const float w = h * aspect;
  // Too wide a logo is shrunk with its ratio kept: at scale 1 and ratio 3 it wants 216 by 72, and
  // a room of 150 makes it 150 by 50. A room of 90 would give a height of 30, under the minimum of
  // 36, so nothing is drawn. That minimum does not follow the text scale.
  if (w > room) h = room / aspect;
  if (!(h >= 36)) return std::nullopt;
  // w is still the unshrunk width, so the smaller of the two is the right one in both cases.
  const float drawn = std::min(room, w);
  return WatermarkPlacement{tk::Rect(r - drawn, y, drawn, h), 0.45f * k};
}

std::vector<tk::Geometry> draw_watermark(const MapScene& scene, float width, float height) {
  const auto place = watermark_placement(scene, width, height);
  if (!place) return {};
  tk::canvas::Frame frame({width, height});
  frame.draw_image(scene.watermark->image, place->rect, {}, place->opacity);
  return {frame.into_geometry()};
}

// Progress outside 0 to 1 is clamped, so the fill never exceeds the bar. A very small value rounds
// to 0, which the caller treats as no fill.
float progress_fill_width(float progress, float width) {
  return std::round(std::clamp(progress, 0.0f, 1.0f) * width);
}

std::vector<tk::Geometry> draw_progress_bar(const MapScene& scene, float width, float height) {
  if (!scene.film_progress || scene.hide_story_overlays) return {};
  const float t = 4 * film_scale(scene.text_scale);
  const float y = height - t;
  tk::canvas::Frame frame({width, height});
  // The faint track spans the full width, and the fill is painted over its left part.
  frame.fill_rectangle({0, y}, {width, t}, film_alpha(kFilmInk, 0.25f));
  const float fw = progress_fill_width(*scene.film_progress, width);
  if (fw > 0)
    frame.fill_rectangle({0, y}, {fw, t},
                         film_style(scene) == 2 ? film_alpha(kFilmInk, 1) : film_alpha(kFilmAccent, 0.95f));
  return {frame.into_geometry()};
}

// Like the three functions below, hands the scene over by move together with the function that
// draws it; the canvas structs differ only in which draw function they lead to.
std::shared_ptr<const tk::canvas::Program> map_cards_canvas_program(MapCardsCanvas canvas) {
  return map_passive_program(std::move(canvas.scene), &draw_map_cards);
}

std::shared_ptr<const tk::canvas::Program> map_watermark_canvas_program(MapWatermarkCanvas canvas) {
  return map_passive_program(std::move(canvas.scene), &draw_watermark);
}

std::shared_ptr<const tk::canvas::Program> map_odometer_canvas_program(MapOdometerCanvas canvas) {
  return map_passive_program(std::move(canvas.scene), &draw_distance_odometer);
}

std::shared_ptr<const tk::canvas::Program> map_progress_bar_canvas_program(MapProgressBarCanvas canvas) {
  return map_passive_program(std::move(canvas.scene), &draw_progress_bar);
}

}  // namespace corvane::ui
