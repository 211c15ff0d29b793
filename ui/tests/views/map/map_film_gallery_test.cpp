// Gallery: the film's passive canvases drawn offscreen from hand-built
// scenes, light and dark, wide and tall, at text scale 100 and 300, under
// the gallery folder (map-film/) to be looked at: the title card with a
// portrait, riddle cards with shadow, silhouette and "?", the legacy and end
// cards, the caption block in its three styles (one mid read-along), paper,
// the hovered place's fan, and the whole stack with the distance pill, the
// watermark, the progress bar and the hint pill.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "head_and_shoulders.hpp"
#include "../../gallery/gallery_support.hpp"
#include "gui/views/map/paper.hpp"
#include "gui/views/map/portrait.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/render/film_canvases.hpp"
#include "gui/views/map/render/pins_canvas.hpp"
#include "product_profile.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

// Built on the first call and kept until the program ends, so the sheets showing this picture
// share one portrait instead of building it anew. The last argument, true in the function below,
// picks the uncut picture here.
const Portrait& film_gallery_portrait() {
  static const Portrait portrait = *build_portrait(map_testing::head_and_shoulders(600, 700, false));
  return portrait;
}
// A picture cut out on transparency, which also has a silhouette.
const Portrait& film_gallery_cut_out() {
  static const Portrait portrait = *build_portrait(map_testing::head_and_shoulders(600, 700, true));
  return portrait;
}

// A quiet stand-in for the map beneath: a sea, two land shapes and a route.
void film_gallery_ground(tk::canvas::Frame& f, bool dark) {
  // Positions and sizes are fractions of the frame, so one drawing serves the wide and the tall
  // sheet. At 1920 × 1080 the left land spans x 192 to 1056 and the right one begins at 1152; the
  // route runs from (480, 324) to about (1382, 670), from one land to the other across the sea
  // between them.
  const float w = f.width(), h = f.height();
  f.fill_rectangle({0, 0}, {w, h}, dark ? tk::Color{0.12f, 0.15f, 0.19f, 1} : tk::Color{0.80f, 0.87f, 0.91f, 1});
  const tk::Color land = dark ? tk::Color{0.24f, 0.26f, 0.22f, 1} : tk::Color{0.93f, 0.90f, 0.82f, 1};
  f.fill(tk::Path::make_rounded_rectangle({w * 0.1f, h * 0.15f}, {w * 0.45f, h * 0.55f}, tk::Radius(h * 0.12f)), land);
  f.fill(tk::Path::make_rounded_rectangle({w * 0.6f, h * 0.4f}, {w * 0.32f, h * 0.45f}, tk::Radius(h * 0.1f)), land);
  tk::Stroke route;
  route.color = tk::Color{0.75f, 0.3f, 0.15f, 0.9f};
  route.width = 3;
  f.stroke(tk::Path::line({w * 0.25f, h * 0.3f}, {w * 0.72f, h * 0.62f}), route);
}

// One row of the gallery. The name begins the file names, so two scenes must not share one. fill
// is called for each sheet and must be set; above may be left empty.
struct FilmGalleryScene {
  std::string name;
  std::function<void(MapScene&)> fill;
  // Extra drawing above the canvases (the caption block, the fan).
  std::function<void(tk::canvas::Frame&, const MapScene&)> above;
};

// Draws one sheet and saves it. The draw list is in painting order: ground, film canvases, then
// the scene's own extra drawing.
void film_gallery_render(const FilmGalleryScene& g, tk::Size size, bool dark, std::uint16_t scale,
                         const std::filesystem::path& out) {
  MapScene scene;
  // Scene and cache are new for each sheet, so nothing kept for another size, theme or text scale
  // can reach this one.
  scene.render_cache = std::make_shared<MapRenderCache>();
  scene.text_scale = scale;
  // Set before fill runs, so paper shows only in the scenes that turn it on.
  scene.look.paper = false;
  g.fill(scene);
  const tk::Theme theme = gallery::app_theme(dark);
  const tk::Rect bounds(0, 0, size.width, size.height);
  tk::DrawList list;
  tk::canvas::Frame ground(size);
  film_gallery_ground(ground, dark);
  list.push(tk::op::DrawGeometry{ground.into_geometry(), {}, bounds});
  // The array order is the stacking order, with paper at the bottom and pins on top. The canvases
  // take the scene here, so fill has to be finished by now.
  const std::shared_ptr<const tk::canvas::Program> programs[] = {
      map_paper_canvas_program(MapPaperCanvas{scene}),       map_cards_canvas_program(MapCardsCanvas{scene}),
      map_watermark_canvas_program(MapWatermarkCanvas{scene}), map_odometer_canvas_program(MapOdometerCanvas{scene}),
      map_progress_bar_canvas_program(MapProgressBarCanvas{scene}), map_pins_canvas_program(MapPinsCanvas{scene})};
  for (const auto& program : programs)
    for (const tk::Geometry& geometry : program->draw({}, theme, bounds, {}))
      list.push(tk::op::DrawGeometry{geometry, {}, bounds});
  // Calling an empty std::function throws, hence the test. The extra drawing gets a frame of its
  // own, pushed last so that it lies over the canvases.
  if (g.above) {
    tk::canvas::Frame above(size);
    g.above(above, scene);
    list.push(tk::op::DrawGeometry{above.into_geometry(), {}, bounds});
  }
  // A failed ASSERT leaves only this function: the test is marked as failed, but the caller's
  // loops go on to the next sheet.
  ASSERT_TRUE(tk::save_png(tk::render_list(list, size, theme.palette().background), out)) << out;
}

// Sets the title and lines only; picture, call line and legacy lines keep their defaults until the
// scene adds them.
MapCardContent film_gallery_card(std::string title, std::vector<std::string> lines) {
  MapCardContent c;
  c.title = std::move(title);
  c.lines = std::move(lines);
  return c;
}

// Replaces the whole card and makes it an Opening one, so changes to s.card must come after this
// call.
void film_gallery_card_scene(MapScene& s, MapCardContent c) { s.card = StoryCard{std::move(c), 1, HoldCardKind::Opening}; }

// Styles 0 and 1 get a short body with the year on its own line; style 2 gets a title and a much
// longer body.
void film_gallery_caption(tk::canvas::Frame& f, const MapScene& s, std::uint8_t style, bool reading) {
  CaptionText text;
  text.body = "Birth \u2014 Kristiania, Norway";
  text.year_line = "1850";
  if (style == 2) {
    text.title = "Ola Nordmann \u00b7 Bergen \u00b7 3 May 1871";
    // The title already ends in the full date, so the separate year set above is taken away again.
    text.year_line.reset();
    text.body = "Moved with his mother to the harbour town after the winter of the great storm, where he learnt "
                "the trade of a cooper.";
  }
  draw_caption_block(f, text, 1, reading, 3, 0, s.text_scale, style, f.width(), f.height());
}

// Writes 12 scenes × 2 sizes × 2 themes × 2 text scales = 96 pictures. The test checks only that
// each was saved; how they look is judged by eye.
TEST(MapFilmGallery, Sheets) {
  gallery::register_window_fonts();
  const auto dir = gallery::gallery_dir() / "map-film";
  std::filesystem::create_directories(dir);
  // The full-stack scene captures this by reference, so it must outlive the loops that call fill.
  const auto profile = desktop::product_profile();
  const std::vector<FilmGalleryScene> scenes = {
      {"title-portrait",
       [](MapScene& s) {
         MapCardContent c = film_gallery_card("Ola Nordmann", {"1850 \u2013 1921", "A life in four countries"});
         c.picture = MapCardPicture{film_gallery_portrait()};
         film_gallery_card_scene(s, std::move(c));
       },
       {}},
      {"riddle-shadow",
       [](MapScene& s) {
         MapCardContent c = film_gallery_card("Guess who?", {"Born 1850 by the sea"});
         c.picture = MapCardPicture{MapCardRiddle{film_gallery_portrait().shadow, RiddleMaskShape::Shadow}};
         film_gallery_card_scene(s, std::move(c));
         s.hint_counter = HintCounter{1, 5};
       },
       {}},
      {"riddle-silhouette",
       [](MapScene& s) {
         MapCardContent c = film_gallery_card("Guess who?", {"Born 1850 by the sea"});
         c.picture = MapCardPicture{MapCardRiddle{film_gallery_cut_out().silhouette, RiddleMaskShape::Silhouette}};
         film_gallery_card_scene(s, std::move(c));
       },
       {}},
      {"riddle-question",
       [](MapScene& s) {
         MapCardContent c = film_gallery_card("Guess who?", {"Born 1850 by the sea"});
         // A riddle without a mask gives the "?" card.
         c.picture = MapCardPicture{MapCardRiddle{}};
         c.call_line = "Watch the journey for clues";
         film_gallery_card_scene(s, std::move(c));
       },
       {}},
      {"legacy",
       [](MapScene& s) {
         film_gallery_card_scene(s, film_gallery_card("\u2026and their legacy", {"3 children \u00b7 11 grandchildren",
                                                                                 "27 great-grandchildren"}));
       },
       {}},
      {"end",
       [](MapScene& s) {
         MapCardContent c = film_gallery_card("It was Ola Nordmann", {"1850 \u2013 1921"});
         c.picture = MapCardPicture{film_gallery_portrait()};
         c.legacy_lines = {"3 children \u00b7 11 grandchildren"};
         c.call_line = "Who will you find next?";
         film_gallery_card_scene(s, std::move(c));
         // Comes after the helper, which has just set the kind to Opening.
         s.card->kind = HoldCardKind::End;
       },
       {}},
      {"caption-outline", [](MapScene&) {}, [](tk::canvas::Frame& f, const MapScene& s) { film_gallery_caption(f, s, 0, false); }},
      {"caption-band-reading", [](MapScene&) {},
       [](tk::canvas::Frame& f, const MapScene& s) { film_gallery_caption(f, s, 1, true); }},
      {"caption-parchment", [](MapScene& s) { s.caption_style = CaptionStyle::Classic; },
       [](tk::canvas::Frame& f, const MapScene& s) { film_gallery_caption(f, s, 2, false); }},
      {"paper", [](MapScene& s) { s.look.paper = true; }, {}},
      {"fan", [](MapScene&) {},
       [](tk::canvas::Frame& f, const MapScene&) {
         std::vector<LaidOutEvent> events(5);
         FanLayout fan;
         fan.centre = {f.width() * 0.4f, f.height() * 0.45f};
         const char* names[] = {"Ola Nordmann \u00b7 Birth \u00b7 1850", "Kari Hansen \u00b7 Marriage \u00b7 1874",
                                "Per Nordmann \u00b7 Birth \u00b7 1876", "Anna Nordmann \u00b7 Birth \u00b7 1879",
                                "Ola Nordmann \u00b7 Emigration \u00b7 1882"};
         // Runs parallel to names: entry i of both describes event i.
         const EventKind kinds[] = {EventKind::Birth, EventKind::Marriage, EventKind::Birth, EventKind::Birth,
                                    EventKind::Emigration};
         for (int i = 0; i < 5; ++i) {
           // The first and last events belong to the same person, so the fan holds one person
           // twice; the others get "@1@" to "@3@".
           events[i].person_id = i == 0 || i == 4 ? "@O@" : "@" + std::to_string(i) + "@";
           events[i].kind = static_cast<std::uint8_t>(kinds[i]);
           const bool left = i < 3;
           // An estimate from the byte count, not a measured width. In UTF-8 each middle dot
           // counts as two bytes, so the first name has 29 bytes and gets 29 × 6.325 + 24, about
           // 207 px.
           const float w = static_cast<float>(std::string_view(names[i]).size()) * 11.5f * 0.55f + 24;
           // Rows are 21 px apart and each column is centred on the place. The three left rows
           // start at −31.5, −10.5 and +10.5 from the centre, the two right ones at −21 and 0.
           const float y = fan.centre.y + static_cast<float>(left ? i : i - 3) * 21 - (left ? 3 : 2) * 21 / 2.0f;
           // Left boxes end 34 px before the centre and right boxes begin 34 px after it, which
           // keeps the middle free.
           fan.items.push_back({events[i].person_id, static_cast<std::size_t>(i),
                                tk::Rect(left ? fan.centre.x - 34 - w : fan.centre.x + 34, y, w, 19), names[i]});
         }
         fan.more_text = "\u2026 and 4 more";
         // The right column's last box ends 19 px below the centre, so this line starts 4 px under
         // it.
         fan.more_rect = tk::Rect(fan.centre.x + 34, fan.centre.y + 23, 100, 19);
         // The pair names item 4 by person and event index, so both must match what the loop
         // stored; the last argument is the person of items 0 and 4.
         paint_open_fan(f, fan, events, std::pair<std::string, std::size_t>{"@O@", 4}, std::string("@O@"));
       }},
      {"full-stack",
       [&profile](MapScene& s) {
         s.look.paper = true;
         MapCardContent c = film_gallery_card("Guess who?", {"Born 1850 by the sea"});
         c.picture = MapCardPicture{MapCardRiddle{film_gallery_cut_out().silhouette, RiddleMaskShape::Silhouette}};
         // Built directly because the helper fixes the second value at 1, and this scene needs
         // 0.4.
         s.card = StoryCard{std::move(c), 0.4f, HoldCardKind::Opening};
         s.hint_counter = HintCounter{2, 5};
         s.odometer_km = 12345.6;
         s.film_progress = 0.42f;
         s.watermark = map_watermark_logo(*profile);
         s.date_pill = true;
       },
       [](tk::canvas::Frame& f, const MapScene& s) {
         // The date pill box the distance pill and the watermark keep clear of.
         const tk::Rect box = date_pill_box(f.width(), f.height(), s.text_scale);
         tk::Stroke edge;
         edge.color = tk::Color{0.18f, 0.149f, 0.125f, 0.8f};
         edge.width = 1.5f;
         // A radius of half the height makes the ends full half circles.
         f.stroke(tk::Path::make_rounded_rectangle(box.position(), box.size(), tk::Radius(box.height / 2)), edge);
       }},
  };
  const tk::Size sizes[] = {{1920, 1080}, {1080, 1920}};
  for (const FilmGalleryScene& g : scenes)
    for (const tk::Size& size : sizes)
      for (bool dark : {false, true})
        for (std::uint16_t scale : {std::uint16_t{100}, std::uint16_t{300}}) {
          // Every loop variable goes into the name, so no sheet overwrites another; a dark one at
          // scale 300 ends in "-dark-300.png".
          const std::string file = fmt::format("{}-{}x{}-{}-{}.png", g.name, size.width, size.height,
                                               dark ? "dark" : "light", scale);
          film_gallery_render(g, size, dark, scale, dir / file);
        }
}

}  // namespace
}  // namespace corvane::ui
