// The passive canvases of the map stack: what each draws for hand-built
// scenes, read back from the draw lists they return.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gui/views/map/paper.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/render/film_canvases.hpp"
#include "gui/views/map/render/pins_canvas.hpp"
#include "text.hpp"

namespace corvane::ui {
namespace {

// Every op of the geometries, nested geometries opened.
void film_ops_into(const tk::Geometry& g, std::vector<tk::DrawOp>& out) {
  // A null geometry adds nothing, so callers can pass the result of a canvas that drew nothing
  // without testing it first.
  if (!g) return;
  for (const tk::DrawOp& op : g->ops()) {
    // Opening a nested geometry at the place where it is met keeps the flat list in draw order.
    // The tests rely on that order when they read fills[0] as the backdrop and fills[1] as what
    // lies over it.
    if (const auto* nested = std::get_if<tk::op::DrawGeometry>(&op)) film_ops_into(nested->geometry, out);
    else out.push_back(op);
  }
}
// Layers are flattened one after another into a single list, so an op of a later layer follows all
// the ops of the layers before it.
std::vector<tk::DrawOp> film_ops(const std::vector<tk::Geometry>& gs) {
  std::vector<tk::DrawOp> out;
  for (const tk::Geometry& g : gs) film_ops_into(g, out);
  return out;
}
// Text comes back in draw order and with repeats kept: a string drawn twice, as a base and again
// as a lit overlay, appears twice.
std::vector<std::string> film_texts(const std::vector<tk::DrawOp>& ops) {
  std::vector<std::string> out;
  for (const tk::DrawOp& op : ops)
    if (const auto* t = std::get_if<tk::op::Text>(&op)) out.push_back(t->text.content);
  return out;
}
// Strokes, images and text are left out, so a count of the result is a count of filled shapes
// alone. The ops are copied and stay valid after the draw list is gone.
std::vector<tk::op::FillPath> film_fills(const std::vector<tk::DrawOp>& ops) {
  std::vector<tk::op::FillPath> out;
  for (const tk::DrawOp& op : ops)
    if (const auto* f = std::get_if<tk::op::FillPath>(&op)) out.push_back(*f);
  return out;
}
// Gives the first plain or rounded rectangle of the path, and nullopt for a path made of other
// commands. Most callers dereference the result directly, so they may use it only on a fill known
// to be a box.
std::optional<tk::Rect> film_rect_of(const tk::Path& p) {
  for (const auto& c : p.commands()) {
    if (const auto* r = std::get_if<tk::Path::RectangleCmd>(&c)) return r->r;
    if (const auto* r = std::get_if<tk::Path::RoundedRect>(&c)) return r->r;
  }
  return std::nullopt;
}
float film_alpha_of(const tk::Fill& f) { return f.style.color.a; }

// Progress is clamped to 0..1: 1.7 fills the whole 1000 px and -0.2 fills nothing. The filled
// width is rounded to whole pixels, so half of 1001 (500.5) becomes 501. The bar is 4 px high at
// text scale 100 and grows with it, to 10 px at 250.
TEST(MapFilmCanvases, ProgressBarTable) {
  struct Case {
    float progress, width;
    std::uint16_t scale;
    std::size_t fills;
    float filled, bar;
  } cases[] = {
      {0, 1000, 100, 1, 0, 4},     {1, 1000, 100, 2, 1000, 4}, {1.7f, 1000, 100, 2, 1000, 4},
      {-0.2f, 1000, 100, 1, 0, 4}, {0.5f, 1001, 100, 2, 501, 4}, {0.5f, 1000, 250, 2, 500, 10},
  };
  for (const Case& c : cases) {
    MapScene scene;
    scene.film_progress = c.progress;
    scene.text_scale = c.scale;
    const auto fills = film_fills(film_ops(draw_progress_bar(scene, c.width, 600)));
    ASSERT_EQ(fills.size(), c.fills) << c.progress;
    // The track is drawn first, across the full width and flush with the bottom of the 600 px
    // canvas. The filled part comes second, and at progress 0 it is left out, not drawn with zero
    // width.
    const tk::Rect track = *film_rect_of(fills[0].path);
    EXPECT_FLOAT_EQ(track.height, c.bar);
    EXPECT_FLOAT_EQ(track.y, 600 - c.bar);
    EXPECT_FLOAT_EQ(track.width, c.width);
    if (c.fills == 2) {
      EXPECT_FLOAT_EQ(film_rect_of(fills[1].path)->width, c.filled) << c.progress;
    }
  }
  // The scene has a progress to show, so the empty result below comes from the hidden overlays. A
  // default scene, with no progress set, draws nothing either, while a progress of 0 still draws
  // its track.
  MapScene hidden;
  hidden.film_progress = 0.5f;
  hidden.hide_story_overlays = true;
  EXPECT_TRUE(draw_progress_bar(hidden, 100, 100).empty());
  EXPECT_TRUE(draw_progress_bar(MapScene{}, 100, 100).empty());
}

// The logo is 72 px high at full size and stands at the top right, 5% in from the edges: 96 px of
// 1920 and 54 px of 1080. It must also keep 6 px clear of the date pill.
TEST(MapFilmCanvases, WatermarkStrengthAndRoom) {
  MapScene scene;
  scene.watermark = MapWatermark{tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255}), 630.0f / 664};
  auto at = watermark_placement(scene, 1920, 1080);
  ASSERT_TRUE(at);
  EXPECT_FLOAT_EQ(at->opacity, 0.45f);
  EXPECT_FLOAT_EQ(at->rect.height, 72);
  EXPECT_FLOAT_EQ(at->rect.x + at->rect.width, 1920 - 96);
  EXPECT_FLOAT_EQ(at->rect.y, 54);
  const tk::Rect date = date_pill_box(1920, 1080, 100);
  EXPECT_GE(at->rect.x, date.x + date.width + 6);
  // The watermark fades out as the card fades in: 0.45 * (1 - 0.4) = 0.27. At card opacity 1
  // nothing is left, and no placement is returned at all. With watermark_over_card the card has no
  // effect and the strength is 0.45 again.
  scene.card = StoryCard{};
  scene.card->opacity = 0.4f;
  EXPECT_NEAR(watermark_placement(scene, 1920, 1080)->opacity, 0.27f, 1e-6);
  scene.card->opacity = 1;
  EXPECT_FALSE(watermark_placement(scene, 1920, 1080));
  scene.watermark_over_card = true;
  EXPECT_FLOAT_EQ(watermark_placement(scene, 1920, 1080)->opacity, 0.45f);
  // A wide logo (aspect 4) on narrower canvases shrinks to the room beside
  // the date pill, and is left out below 36 px.
  MapScene wide;
  wide.watermark = MapWatermark{tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255}), 4};
  bool shrank = false, dropped = false;
  for (float w = 400; w <= 2000; w += 40) {
    const tk::Rect box = date_pill_box(w, 800, 100);
    // The room runs from 6 px right of the date pill to the right margin, which is 5% of the width
    // but at least 12 px. Full size needs 4 * 72 = 288 px. With 200 px of room the logo is 50 px
    // high, and with 140 px it would be 35 px, which is under the limit, so it is dropped.
    const float room = w - std::max(0.05f * w, 12.0f) - (box.x + box.width) - 6;
    const float h = 4 * 72 > room ? room / 4 : 72;
    const auto placed = watermark_placement(wide, w, 800);
    if (h < 36) {
      EXPECT_FALSE(placed) << w;
      dropped = true;
      continue;
    }
    ASSERT_TRUE(placed) << w;
    EXPECT_NEAR(placed->rect.height, h, 1e-3) << w;
    EXPECT_NEAR(placed->rect.width, std::min(room, 288.0f), 1e-3) << w;
    shrank = shrank || h < 72;
  }
  // The expected value follows the same formula in each step, so these flags make sure that the
  // sweep of widths really met both a shrunken logo and a dropped one.
  EXPECT_TRUE(shrank);
  EXPECT_TRUE(dropped);
}

// The distance is rounded to whole kilometres with halves going up, so 1234.5 reads 1235, and a
// negative distance reads 0. The pill's place is 5% in from the left and the top: 96 and 54 here,
// 20 and 15 on the 400 x 300 canvas.
TEST(MapFilmCanvases, OdometerPill) {
  MapScene scene;
  scene.odometer_km = 1234.5;
  auto pill = odometer_pill(scene, 1920, 1080);
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->text, "1235 km");
  EXPECT_FLOAT_EQ(pill->rect.x, 96);
  EXPECT_FLOAT_EQ(pill->rect.y, 54);
  EXPECT_FLOAT_EQ(pill->text_size, 24);
  scene.odometer_km = -3;
  EXPECT_EQ(odometer_pill(scene, 1920, 1080)->text, "0 km");
  // The template of five digits sets the width.
  scene.odometer_km = 9999;
  // Four and five digits must give the same width, or the pill would jump when the film passes
  // from 9999 to 10000 km. Only a longer number, here seven digits, may widen it.
  const float four = odometer_pill(scene, 1920, 1080)->rect.width;
  scene.odometer_km = 10000;
  EXPECT_FLOAT_EQ(odometer_pill(scene, 1920, 1080)->rect.width, four);
  scene.odometer_km = 1234567;
  EXPECT_GT(odometer_pill(scene, 1920, 1080)->rect.width, four);
  scene.odometer_km = 12;
  // The pill may be missing on so small a canvas, depending on the measured text, so its place is
  // checked only when there is one.
  if (const auto small = odometer_pill(scene, 400, 300)) {
    EXPECT_FLOAT_EQ(small->rect.x, 20);
    EXPECT_FLOAT_EQ(small->rect.y, 15);
  }
  // No room beside the date pill at a large text scale.
  scene.text_scale = 300;
  EXPECT_FALSE(odometer_pill(scene, 400, 300));
  // The scale goes back to 100 and the canvas to 1920 x 1080, where the pill did fit, so only the
  // hidden overlays can explain its absence.
  scene.hide_story_overlays = true;
  scene.text_scale = 100;
  EXPECT_FALSE(odometer_pill(scene, 1920, 1080));
}

// Each call makes its own render cache, so repaint counts start afresh and no geometry kept by an
// earlier scene can be returned. Copies of the returned scene share that cache.
MapScene cards_scene(MapCardContent content, float opacity = 1) {
  MapScene scene;
  scene.render_cache = std::make_shared<MapRenderCache>();
  scene.card = StoryCard{std::move(content), opacity, HoldCardKind::Opening};
  return scene;
}

TEST(MapFilmCanvases, StandingCardIsDrawnOnce) {
  MapCardContent c;
  c.title = "Anna Kowalska";
  c.lines = {"1850 \u2013 1920"};
  MapScene scene = cards_scene(c);
  const auto program = map_cards_canvas_program(MapCardsCanvas{scene});
  const tk::Theme theme;
  // A canvas half a pixel wide returns before the kept geometry is painted. The count of 1 after
  // the next two draws depends on this draw not adding to it.
  EXPECT_TRUE(program->draw({}, theme, tk::Rect(0, 0, 0.5f, 600), {}).empty());
  program->draw({}, theme, tk::Rect(0, 0, 1920, 1080), {});
  program->draw({}, theme, tk::Rect(0, 0, 1920, 1080), {});
  EXPECT_EQ(scene.render_cache->cards.repaint_count(), 1u);
  // The size is part of what the kept geometry depends on: the same card on another canvas has to
  // be laid out again.
  program->draw({}, theme, tk::Rect(0, 0, 1280, 720), {});
  EXPECT_EQ(scene.render_cache->cards.repaint_count(), 2u);
  // A fading card differs every frame.
  MapScene fading = scene;
  // The copy shares the render cache with the original, so the repaint caused by the new opacity
  // can be read through `scene`.
  fading.card->opacity = 0.5f;
  draw_map_cards(fading, 1280, 720);
  EXPECT_EQ(scene.render_cache->cards.repaint_count(), 3u);
  // The title comes first, then the card's lines in their order, and being half faded leaves no
  // text out.
  const auto texts = film_texts(film_ops(draw_map_cards(fading, 1280, 720)));
  EXPECT_EQ(texts, (std::vector<std::string>{"Anna Kowalska", "1850 \u2013 1920"}));
  fading.hide_story_overlays = true;
  EXPECT_TRUE(draw_map_cards(fading, 1280, 720).empty());
}

// With no card, caption or hint the cards canvas hands the toolkit no
// layer at all: an empty kept layer would still be rastered and laid over
// the whole map in every frame. A card or a hint alone is drawn as before.
TEST(MapFilmCanvases, NothingToShowGivesNoLayer) {
  MapCardContent card;
  card.title = "Anna Kowalska";
  struct Case {
    const char* what;
    bool card, hint;
    std::size_t geometries;
  } cases[] = {
      {"nothing", false, false, 0},
      {"a card", true, false, 1},
      {"a hint", false, true, 1},
      {"nothing again", false, false, 0},
      {"a card and its hint", true, true, 1},
  };
  // One cache serves all the cases, so "nothing again" also shows that a card or hint kept from an
  // earlier case is not handed out when there is nothing to show.
  const auto cache = std::make_shared<MapRenderCache>();
  for (const Case& c : cases) {
    MapScene scene = c.card ? cards_scene(card) : MapScene{};
    // This replaces the cache that cards_scene made, which would otherwise hide what earlier cases
    // left behind.
    scene.render_cache = cache;
    if (c.hint) scene.hint_counter = HintCounter{2, 5};
    const std::vector<tk::Geometry> drawn = draw_map_cards(scene, 1280, 720);
    EXPECT_EQ(drawn.size(), c.geometries) << c.what;
    if (!drawn.empty()) {
      // The returned layer must hold ops, since an empty one would meet the count of 1 just as
      // well.
      EXPECT_FALSE(drawn.front()->ops().empty()) << c.what;
    }
  }
  // The kept card is drawn again after the canvas showed nothing.
  EXPECT_EQ(cache->cards.repaint_count(), 3u);
}

TEST(MapFilmCanvases, RiddleWithAndWithoutImage) {
  // The question mark stands in for a missing picture: without an image it is drawn as text and
  // there is no image op, and with one there is a single image op and no mark. Every draw uses a
  // new scene with its own cache.
  MapCardContent c;
  c.title = "Guess who?";
  c.picture = MapCardPicture{MapCardRiddle{}};
  auto ops = film_ops(draw_map_cards(cards_scene(c), 1920, 1080));
  auto texts = film_texts(ops);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "?"), texts.end());
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](const tk::DrawOp& o) { return std::holds_alternative<tk::op::Image>(o); }), 0);
  c.picture = MapCardPicture{MapCardRiddle{tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255}), RiddleMaskShape::Silhouette}};
  ops = film_ops(draw_map_cards(cards_scene(c), 1920, 1080));
  texts = film_texts(ops);
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "?"), texts.end());
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](const tk::DrawOp& o) { return std::holds_alternative<tk::op::Image>(o); }), 1);
  // An image that does not load still leaves the disc and the texts.
  c.picture = MapCardPicture{MapCardRiddle{tk::ImageHandle::from_path("/nonexistent/mask.png"), RiddleMaskShape::Shadow}};
  texts = film_texts(film_ops(draw_map_cards(cards_scene(c), 1920, 1080)));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Guess who?"), texts.end());
}

TEST(MapFilmCanvases, HintPillBesideTheCard) {
  MapCardContent c;
  c.title = "Guess who?";
  MapScene scene = cards_scene(c);
  scene.hint_counter = HintCounter{2, 5};
  // map_cards_content decides what the frame shows before anything is drawn, so the presence and
  // the text of the hint can be checked without reading draw ops.
  const CardsFrameContent shown = map_cards_content(scene, 1920, 1080);
  ASSERT_TRUE(shown.hint);
  EXPECT_EQ(shown.hint->text, "Hint 2/5");
  // A card tall enough to reach the pill's place drops the hint.
  c.lines = std::vector<std::string>(14, "a line of the card");
  scene.card->content = c;
  const CardsFrameContent dropped = map_cards_content(scene, 1920, 1080);
  // The frame must still be a card frame. The hint gives way to the card, never the other way
  // round.
  ASSERT_TRUE(std::holds_alternative<CardsCardFrame>(dropped.frame_kind));
  EXPECT_FALSE(dropped.hint);
}

// Draws the caption block by itself, with legend height 0 and text scale 100, and returns its flat
// ops. Style 0 is the outline halo, 1 the band across the canvas and 2 the parchment.
std::vector<tk::DrawOp> caption_ops(const CaptionText& text, float appear, bool active, std::uint64_t lit,
                                    std::uint8_t style, float width = 1920, float height = 1080) {
  tk::canvas::Frame frame({width, height});
  draw_caption_block(frame, text, appear, active, lit, 0, 100, style, width, height);
  std::vector<tk::DrawOp> out;
  film_ops_into(frame.into_geometry(), out);
  return out;
}

TEST(MapFilmCanvases, CaptionBandAndEasing) {
  CaptionText text;
  text.body = "Birth \u2014 Oslo";
  text.year_line = "1850";
  // The alpha follows the curve 3t² - 2t³ times 0.65. For t = 0.25 that is 0.1875 - 0.03125 =
  // 0.15625, while 0.5 stays 0.5. Values outside 0..1 are clamped, and at alpha 0 the band is
  // still emitted.
  struct Case {
    float appear, alpha;
  } cases[] = {{1, 0.65f}, {0.5f, 0.65f * 0.5f}, {0.25f, 0.65f * 0.15625f}, {-1, 0}, {2, 0.65f}};
  for (const Case& c : cases) {
    const auto fills = film_fills(caption_ops(text, c.appear, false, 0, 1));
    ASSERT_FALSE(fills.empty());
    const tk::Rect band = *film_rect_of(fills[0].path);
    EXPECT_FLOAT_EQ(band.x, 0);
    EXPECT_FLOAT_EQ(band.width, 1920) << "the band spans the canvas";
    EXPECT_NEAR(film_alpha_of(fills[0].fill), c.alpha, 1e-6) << c.appear;
  }
  // The rows sit where the block's stack puts them.
  const auto rows = caption_rows(true, true, 2, 26, 15, 10, 4);
  // Four rows: the title line, two rows of body and the year line. The last row takes 1.3 * 15 =
  // 19.5 px and is followed by 10 px of padding, which together must end exactly at the block's
  // total height.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FLOAT_EQ(rows.back().top + 1.3f * 15 + 10, caption_row_total(true, true, 2, 26, 15, 10, 4));
}

TEST(MapFilmCanvases, ReadAlongLightsWordsAndMarksTheOneBeingRead) {
  CaptionText text;
  // White space splits this into five words, the dash being the fourth. When `lit` reaches 4 the
  // lit text therefore stays "Born in Oslo", and the dash is lit only together with the word after
  // it. At 6, past the last word, everything is lit and the marker is gone.
  text.body = "Born in Oslo \u2014 1850";
  struct Case {
    std::uint64_t lit;
    const char* lit_text;
    bool marker;
  } cases[] = {
      {3, "Born in Oslo", true},
      {4, "Born in Oslo", true},
      {5, "Born in Oslo \u2014 1850", true},
      {6, "Born in Oslo \u2014 1850", false},
  };
  for (const Case& c : cases) {
    const auto ops = caption_ops(text, 1, true, c.lit, 1);
    const auto texts = film_texts(ops);
    // The whole body is drawn first and the lit words are drawn over it as a second text, so there
    // are two texts even when both are equal.
    ASSERT_EQ(texts.size(), 2u) << c.lit;
    EXPECT_EQ(texts[0], text.body);
    EXPECT_EQ(texts[1], c.lit_text) << c.lit;
    const auto fills = film_fills(ops);
    // The band, then the marker when a word is being read.
    EXPECT_EQ(fills.size(), c.marker ? 2u : 1u) << c.lit;
  }
  // Parchment never marks.
  EXPECT_EQ(film_fills(caption_ops(text, 1, true, 3, 2)).size(), 1u);
  // The outline halo: sixteen copies, and sixteen more in accent for the word.
  EXPECT_EQ(film_texts(caption_ops(text, 1, true, 3, 0)).size(), 16u + 16u + 2u);
}

// A note's title wrapped onto two rows reads on: the second row starts
// lighting only once the first is wholly lit, and only one word at a time
// carries the marker.
TEST(MapFilmCanvases, ATwoLineTitleCarriesItsWordCount) {
  CaptionText text;
  text.title = "Bergen \u00b7 1871";
  text.body = "Moved with his mother to the harbour town after the great storm";
  // The arguments match the defaults of caption_ops (legend height 0, text scale 100, 1920 x 1080)
  // and style 1. The rows measured here are then the rows that are drawn below.
  const auto block = caption_block_layout(text, 1, 0, 100, 1, 1920, 1080);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->title_lines.size(), 2u) << "the fixture wraps onto two rows";
  const std::string first = block->title_lines[0], second = block->title_lines[1];
  // The words are views into `first` and `second`, which therefore have to outlive them.
  const auto first_words = text::split_white_space(first), second_words = text::split_white_space(second);
  const std::uint64_t n1 = first_words.size(), n2 = second_words.size();
  // With a single word in the first row, n1 - 1 would be 0 and the table would ask for a marker at
  // a count that must have none. Two words in the second row keep n1 + 1 a partly lit row.
  ASSERT_GE(n1, 2u);
  ASSERT_GE(n2, 2u);
  // Row 0 is the title line and rows 1 and 2 are the wrapped body, which is why `marked_row` can
  // index this list and use 0 for no marker.
  const auto rows = caption_rows(true, false, 2, block->title_size, block->line_size, 10, 4);
  const auto words_of = [](const std::vector<std::string_view>& words, std::uint64_t n) {
    std::string out;
    for (std::uint64_t i = 0; i < n; ++i) out += (i ? " " : "") + std::string(words[i]);
    return out;
  };
  // At n1 the marker is still on the last word of the first row, and it moves down only at n1 + 1.
  // One step past the last word all words stay lit without a marker.
  struct Case {
    std::uint64_t lit;
    std::uint64_t first_lit, second_lit;
    int marked_row;  // 0: no marker
  } cases[] = {
      {0, 0, 0, 0},       {n1 - 1, n1 - 1, 0, 1}, {n1, n1, 0, 1},
      {n1 + 1, n1, 1, 2}, {n1 + n2, n1, n2, 2},   {n1 + n2 + 1, n1, n2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lit);
    const auto ops = caption_ops(text, 1, true, c.lit, 1);
    // The title line is expected once and with no lit copy, so its words do not count towards
    // `lit`. Each body row is followed directly by its own lit part, which is missing while none
    // of its words are lit.
    std::vector<std::string> want = {*text.title, first};
    if (c.first_lit) want.push_back(words_of(first_words, c.first_lit));
    want.push_back(second);
    if (c.second_lit) want.push_back(words_of(second_words, c.second_lit));
    EXPECT_EQ(film_texts(ops), want);
    const auto fills = film_fills(ops);
    ASSERT_EQ(fills.size(), c.marked_row ? 2u : 1u) << "the band, and the marker of the word being read";
    if (c.marked_row) {
      const tk::Rect marker = *film_rect_of(fills[1].path);
      EXPECT_FLOAT_EQ(marker.y, block->y + rows[c.marked_row].top) << "on row " << c.marked_row;
    }
  }
}

TEST(MapFilmCanvases, PaperTexture) {
  // A width below one pixel still gives a texture one pixel wide, never an empty one.
  const PaperPixels one = paper_texture_pixels(0.4f, 1);
  ASSERT_EQ(one.width, 1u);
  ASSERT_EQ(one.height, 1u);
  EXPECT_EQ(one.rgba[0], 0x2E);
  EXPECT_LE(one.rgba[3], 9) << "no vignette at the centre";
  const PaperPixels big = paper_texture_pixels(1920, 1080);
  // The four corners as pixel indices: row * 1920 + column. Each pixel takes four bytes with the
  // alpha last, hence the * 4 + 3. The vignette makes them clearly stronger than the centre, which
  // stays at 9 or less.
  for (std::size_t corner : {std::size_t{0}, std::size_t{1919}, std::size_t{1079} * 1920, std::size_t{1080} * 1920 - 1}) {
    const int alpha = big.rgba[corner * 4 + 3];
    EXPECT_GE(alpha, 26);
    EXPECT_LE(alpha, 35);
  }
  // Ten pixels in steps of three need lattice points at 0, 3, 6, 9 and 12, so five columns; four
  // pixels need 0, 3 and 6, so three rows. The last point lies beyond the edge, so every pixel has
  // a neighbour on both sides.
  const ValueNoise n = value_noise_new(10, 4, 3, 7);
  EXPECT_EQ(n.lattice_columns, 5u);
  EXPECT_EQ(n.lattice_rows, 3u);
  std::vector<float> row;
  value_noise_row(n, 0, row);
  // The row holds one value per lattice column, five and not ten, so this step blends between
  // lattice rows only.
  EXPECT_EQ(row, std::vector<float>(n.lattice.begin(), n.lattice.begin() + 5)) << "weight 0 is the lattice row";

  MapScene scene;
  scene.render_cache = std::make_shared<MapRenderCache>();
  scene.look.paper = true;
  ASSERT_EQ(draw_map_paper(scene, 64, 48).size(), 1u);
  ASSERT_TRUE(scene.render_cache->paper_texture);
  // Taken by value, because switching the paper off below releases the texture from the cache.
  const auto first = scene.render_cache->paper_texture->second.data()->bytes;
  draw_map_paper(scene, 64, 48);
  EXPECT_EQ(scene.render_cache->paper.repaint_count(), 1u);
  // Switching the paper off has to return no layer and also free the texture. Only then does the
  // comparison further down test a texture that was made anew.
  scene.look.paper = false;
  EXPECT_TRUE(draw_map_paper(scene, 64, 48).empty());
  EXPECT_FALSE(scene.render_cache->paper_texture);
  scene.look.paper = true;
  draw_map_paper(scene, 64, 48);
  EXPECT_EQ(scene.render_cache->paper_texture->second.data()->bytes, first) << "off and on again: the same bytes";
  scene.hide_story_overlays = true;
  EXPECT_TRUE(draw_map_paper(scene, 64, 48).empty());
  EXPECT_FALSE(scene.render_cache->paper_texture) << "hidden releases the texture";
}

// The texture's bytes at sizes whose rows split unevenly, as the one-row-
// after-another drawing made them: however its rows are shared out, the
// picture must not change.
TEST(MapFilmCanvases, PaperTextureKeepsItsBytes) {
  struct Case {
    float width, height;
    std::uint64_t digest;
  };
  // The digests stand for the exact bytes of all four channels. Any change to the texture, even by
  // one step in one pixel, needs new values here.
  const Case cases[] = {{1920, 1080, 0xe423d8832d723348ull},
                        {1081, 1921, 0xf950f28c5cfe0fabull},
                        {333, 7, 0xd139c2bde1abfe1full},
                        {5, 613, 0xbe619f8c1d94b7f8ull}};
  for (const Case& c : cases) {
    const PaperPixels p = paper_texture_pixels(c.width, c.height);
    std::uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in before the multiplication, so the digest depends on the order of the
    // bytes as well as their values: two swapped rows would show. The unsigned product wraps
    // around, as intended.
    for (std::uint8_t byte : p.rgba) h = (h ^ byte) * 1099511628211ull;
    EXPECT_EQ(h, c.digest) << c.width << " x " << c.height;
  }
}

// The rows made eight pixels at a time against the same rows made one
// pixel at a time, at random sizes: widths at and around every remainder
// of eight, sizes below a pixel, fractional sizes, shapes whose rim covers
// all or none of a row.
TEST(MapFilmCanvases, PaperRowsInGroupsEqualThePlainRows) {
  // The fixed seed repeats the same sizes on every run with one standard library. Another library
  // may draw other sizes, as the standard does not fix the algorithm of uniform_int_distribution.
  std::mt19937 random(69);
  std::vector<std::pair<float, float>> sizes = {{0.4f, 1},  {1, 1},     {7, 3},     {8, 3},      {9, 200},
                                                {15.5f, 9}, {17, 1},    {1920, 13}, {2561, 5},   {3, 1500},
                                                {6000, 2},  {640.3f, 480.7f}};
  for (int i = 0; i < 120; ++i) {
    const float w = static_cast<float>(std::uniform_int_distribution<int>(1, 2600)(random));
    const float h = static_cast<float>(std::uniform_int_distribution<int>(1, 24)(random));
    // Every third size is turned on its side, giving pictures up to 24 px wide and up to 2600 px
    // high beside the wide, flat ones.
    sizes.emplace_back(i % 3 ? w : h, i % 3 ? h : w);
  }
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(::testing::Message() << w << " x " << h);
    // This picture is made with the switch as it was found. Grouped rows have to be on when the
    // test starts, or both pictures would be made the same way.
    const PaperPixels grouped = paper_texture_pixels(w, h);
    const bool was = set_paper_rows_vectored(false);
    const PaperPixels plain = paper_texture_pixels(w, h);
    // The former setting is put back before the first ASSERT, because a failing ASSERT leaves the
    // test at once and would leave grouping off for the tests after it.
    set_paper_rows_vectored(was);
    // The sizes must agree first: this form of std::mismatch takes its length from the first range
    // and would read past the end of a shorter second one.
    ASSERT_EQ(grouped.rgba.size(), plain.rgba.size());
    const auto diff = std::mismatch(grouped.rgba.begin(), grouped.rgba.end(), plain.rgba.begin());
    ASSERT_TRUE(diff.first == grouped.rgba.end())
        << "byte " << (diff.first - grouped.rgba.begin()) << ": " << int(*diff.first) << " against " << int(*diff.second);
  }
}

// The rows are 19 px high from y = 100, about level with the fan centre at y = 110, so `x` and
// `width` alone decide on which side an item lies.
FanItem pins_item(std::string key, std::size_t event, float x, float width) {
  return FanItem{std::move(key), event, tk::Rect(x, 100, width, 19), "caption"};
}

// Cards are told from dots by their alpha of exactly 0.9. If the card's fill changes, this count
// and the filter for the dots below have to change with it.
std::size_t pins_cards(const std::vector<tk::DrawOp>& ops) {
  return static_cast<std::size_t>(std::count_if(ops.begin(), ops.end(), [](const tk::DrawOp& o) {
    const auto* f = std::get_if<tk::op::FillPath>(&o);
    return f && f->fill.style.color.a == 0.9f;
  }));
}

TEST(MapFilmCanvases, PinnedFanCardsEdgesAndHover) {
  std::vector<LaidOutEvent> events(2);
  events[0].person_id = "@A@";
  events[1].person_id = "@B@";
  FanLayout fan;
  fan.centre = {500, 110};
  // Both items start right of the centre at x = 500, so they share one card, although they belong
  // to different people and differ in width.
  fan.items = {pins_item("@A@", 0, 534, 80), pins_item("@B@", 1, 534, 90)};
  auto paint = [&](const std::optional<std::pair<std::string, std::size_t>>& hovered) {
    tk::canvas::Frame frame({1000, 400});
    paint_open_fan(frame, fan, events, hovered, std::string("@A@"));
    std::vector<tk::DrawOp> ops;
    film_ops_into(frame.into_geometry(), ops);
    return ops;
  };
  EXPECT_EQ(pins_cards(paint(std::nullopt)), 1u) << "one side only";
  auto strokes = [](const std::vector<tk::DrawOp>& ops) {
    std::vector<float> w;
    for (const tk::DrawOp& o : ops)
      if (const auto* s = std::get_if<tk::op::StrokePath>(&o)) w.push_back(s->stroke.width);
    return w;
  };
  EXPECT_EQ(strokes(paint(std::nullopt)), (std::vector<float>{0.8f, 0.8f})) << "cursor outside: all thin";
  // Hovering the second item leaves the first stroke thin, makes the second thick and adds a third
  // thick one. Without a hover there are just two thin strokes, one per item.
  EXPECT_EQ(strokes(paint(std::pair<std::string, std::size_t>{"@B@", 1})), (std::vector<float>{0.8f, 1.5f, 1.5f}));
  // The other person's dot is faded.
  const auto ops = paint(std::nullopt);
  std::vector<float> dots;
  for (const tk::DrawOp& o : ops)
    if (const auto* f = std::get_if<tk::op::FillPath>(&o); f && f->fill.style.color.a != 0.9f)
      dots.push_back(f->fill.style.color.a);
  ASSERT_EQ(dots.size(), 2u);
  // Dots come in item order, so dots[0] belongs to @A@, the person passed to paint_open_fan, and
  // dots[1] to @B@, whose alpha falls to 0.16 of the other's.
  EXPECT_NEAR(dots[1], dots[0] * 0.16f, 1e-6);
  // Only a more line: one card around it.
  FanLayout more;
  more.centre = {500, 110};
  more.more_text = "… and 3 more";
  more.more_rect = tk::Rect(300, 100, 100, 19);
  tk::canvas::Frame frame({1000, 400});
  paint_open_fan(frame, more, events, std::nullopt, std::nullopt);
  std::vector<tk::DrawOp> more_ops;
  film_ops_into(frame.into_geometry(), more_ops);
  EXPECT_EQ(pins_cards(more_ops), 1u);

  // The near edge is the end of the row that faces the centre. A row whose right end reaches at
  // least 1 px past the centre counts as lying to the right and gives its left edge. At 0.5 px it
  // still counts as a left row and gives its right edge.
  struct Case {
    float right_of_centre;
    bool at_left_edge;
  } edges[] = {{1, true}, {1.5f, true}, {0.5f, false}};
  for (const Case& c : edges) {
    const tk::Rect row(400 + c.right_of_centre - 80, 100, 80, 19);
    EXPECT_FLOAT_EQ(fan_near_edge(row, {400, 110}).x, c.at_left_edge ? row.x : row.x + row.width) << c.right_of_centre;
  }
}

TEST(MapFilmCanvases, PinsCanvasDrawsNothingWithoutAFan) {
  MapScene scene;
  scene.render_cache = std::make_shared<MapRenderCache>();
  const auto program = map_pins_canvas_program(MapPinsCanvas{scene});
  // This scene has no map canvas yet, so the program must cope with its absence and return no
  // layer.
  EXPECT_TRUE(program->draw({}, tk::Theme{}, tk::Rect(0, 0, 800, 600), {}).empty());
  scene.map_canvas = std::make_shared<MapCanvas>();
  scene.hide_story_overlays = true;
  // Even with a remembered place in the cache, hidden overlays keep the canvas empty.
  scene.render_cache->remembered_target = MapPlaceKey{MapPlaceKey::Form::Entry, "oslo"};
  EXPECT_TRUE(draw_map_pins(scene, tk::Rect(0, 0, 800, 600), {}).empty());
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// A scene of one focus person's birth with a note, whose caption the cards
// canvas shows (no card), in a style and text scale, on a canvas of `size`.
MapScene film_caption_scene(std::uint8_t style, bool notes, tk::Size size) {
  // One layout is shared by the map canvas and the scene, so the labels' side and the cards' side
  // work from the same event.
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  MapRoute focus;
  focus.person_id = "@F@";
  focus.role = MapRole::focus();
  layout->routes = {focus};
  LaidOutEvent e;
  e.person_id = "@F@";
  e.person_name = "Ola Nordmann";
  e.place_label = "Bergen";
  e.year = 1871;
  e.kind = static_cast<std::uint8_t>(EventKind::Birth);
  e.note = "Moved with his mother to the harbour town after the winter of the great storm.";
  layout->events = {e};
  layout->max_year = 1900;
  // Caption style, legend height and text scale are set here and again on the scene, and the two
  // must agree. map_caption_obstacle reads only this canvas, while the cards are laid out for the
  // scene. `notes` is set here alone.
  auto canvas = std::make_shared<MapCanvas>();
  canvas->layout = layout;
  canvas->captions = true;
  canvas->caption_notes = notes;
  canvas->caption_look = style;
  canvas->legend_height = 40;
  canvas->text_scale = 150;
  *canvas->last_bounds = size;
  MapScene scene;
  scene.render_cache = std::make_shared<MapRenderCache>();
  scene.map_canvas = canvas;
  scene.layout = layout;
  scene.captions_live = true;
  scene.caption_style = static_cast<CaptionStyle>(style);
  scene.legend_height = 40;
  scene.text_scale = 150;
  return scene;
}

// Half a pixel across (or down) leaves no canvas to draw on: neither a
// card nor a caption is drawn, and the kept geometry is not touched.
TEST(MapFilmCanvases, HalfAPixelCanvasDrawsNothing) {
  MapCardContent standing;
  standing.title = "Anna Kowalska";
  standing.lines = {"1850 \u2013 1920"};
  MapCardContent riddle;
  riddle.title = "Guess who?";
  riddle.picture = MapCardPicture{MapCardRiddle{}};
  struct Scene {
    const char* what;
    MapScene scene;
  } scenes[] = {{"standing card", cards_scene(standing)},
                {"riddle card", cards_scene(riddle)},
                {"caption", film_caption_scene(1, true, {1920, 1080})}};
  // The riddle also gets a hint, so that the pill is covered by the checks on tiny canvases.
  scenes[1].scene.hint_counter = HintCounter{1, 3};
  const tk::Theme theme;
  for (Scene& sc : scenes)
    for (const tk::Size size : {tk::Size{0.5f, 1080}, tk::Size{1920, 0.5f}, tk::Size{0.5f, 0.5f}}) {
      SCOPED_TRACE(std::string(sc.what) + " " + std::to_string(size.width) + " x " + std::to_string(size.height));
      const auto program = map_cards_canvas_program(MapCardsCanvas{sc.scene});
      // The count is taken again for every size, so each draw is checked by itself for leaving the
      // kept geometry alone.
      const std::uint64_t kept = sc.scene.render_cache->cards.repaint_count();
      EXPECT_TRUE(program->draw({}, theme, tk::Rect(0, 0, size.width, size.height), {}).empty());
      EXPECT_EQ(sc.scene.render_cache->cards.repaint_count(), kept);
      // Asked directly, nothing fits: no card, caption, pill or text.
      const auto ops = film_ops(draw_map_cards(sc.scene, size.width, size.height));
      EXPECT_TRUE(film_texts(ops).empty());
      EXPECT_TRUE(film_fills(ops).empty());
    }
  // The caption block alone, on a canvas half a pixel wide.
  CaptionText text;
  text.body = "Birth \u2014 Oslo";
  text.year_line = "1850";
  for (std::uint8_t style : {0, 1, 2}) EXPECT_TRUE(caption_ops(text, 1, true, 1, style, 0.5f, 1080).empty());
  // The same scenes on a whole canvas draw.
  for (Scene& sc : scenes)
    EXPECT_FALSE(film_texts(film_ops(draw_map_cards(sc.scene, 1920, 1080))).empty()) << sc.what;
}

// The caption block the cards canvas draws is the box the labels keep clear.
TEST(MapFilmCanvases, CaptionBlockIsTheLabelsObstacle) {
  for (const tk::Size size : {tk::Size{1920, 1080}, tk::Size{1080, 1920}})
    for (std::uint8_t style : {0, 1, 2})
      for (bool notes : {false, true}) {
        const MapScene scene = film_caption_scene(style, notes, size);
        const MapCanvas* canvas = scene.map_canvas.get();
        const auto obstacle = map_caption_obstacle(*canvas);
        ASSERT_TRUE(obstacle) << int(style);
        const CardsFrameContent content = map_cards_content(scene, size.width, size.height);
        const auto* frame = std::get_if<CardsCaptionFrame>(&content.frame_kind);
        ASSERT_TRUE(frame) << int(style);
        // The layout is computed from the values in the frame content, not from the fixture's
        // numbers, so it is the block that the cards canvas would really draw.
        const auto block = caption_block_layout(frame->caption.text, frame->caption.reveal, frame->legend_height,
                                                frame->text_scale, frame->caption_style, size.width, size.height);
        ASSERT_TRUE(block);
        // The comparison is exact on purpose: a box that differs even slightly would let labels
        // touch the caption or keep them off free space.
        EXPECT_EQ(block->x, obstacle->x);
        EXPECT_EQ(block->y, obstacle->y);
        EXPECT_EQ(block->width, obstacle->width);
        EXPECT_EQ(block->height, obstacle->height);
        // The drawn backdrop sits exactly there.
        if (style != 0) {
          // Style 0 has only a text halo and no backdrop, so its first fill could not be compared.
          // For the other two the backdrop is the first fill.
          const auto fills = film_fills(film_ops(draw_map_cards(scene, size.width, size.height)));
          ASSERT_FALSE(fills.empty());
          const tk::Rect drawn = *film_rect_of(fills[0].path);
          EXPECT_EQ(drawn.y, obstacle->y);
          EXPECT_EQ(drawn.height, obstacle->height);
          // The band runs across the whole canvas while the obstacle keeps the narrower width of
          // the block, so for style 1 only the top and the height must match the obstacle.
          EXPECT_EQ(drawn.width, style == 1 ? size.width : obstacle->width);
        }
      }
}

}  // namespace
}  // namespace corvane::ui
