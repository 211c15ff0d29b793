// The map screen for looking at, light and dark, under the gallery folder
// (map-screen/): the whole-family map of the example vault, and a life
// story's body with its lineage legend, the date pill and the pinned bar,
// under its opening card. Runs in a child process, as it registers the
// window's fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "../../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Works on a copy in the scratch home, so the app cannot write into the source tree. The recursive
// option is needed to bring the vault's subfolders with their contents.
void map_screen_gallery_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

RoutePoint screen_gallery_point(double lat, double lon, std::int32_t year) {
  // The fields are year, x, month and y, in that order, so the 1 is January. Latitude 50.0,
  // longitude 20.1 gives about x 1111.7, y 222.2 on the 2000 × 1000 world set below.
  return {year, static_cast<float>((lon + 180) / 360 * 2000), 1, static_cast<float>((90 - lat) / 180 * 1000)};
}

// A lineage of a focus person, a spouse and three lines, on its own layout;
// under the opening card, or under a riddle film's end card (no portrait:
// the question mark).
void render_life_story_body(const fs::path& dir, bool dark, bool riddle_end = false) {
  FamilyTree vault;
  // The first pair is spelled out to give the list its element type; the bare braces after it take
  // that type.
  for (auto [id, given] : {std::pair{"f", "Wojciech"}, {"s", "Maria"}, {"c1", "Jan"}, {"c2", "Zofia"}, {"c3", "Piotr"}}) {
    Person& p = vault.persons[id];
    p.id = id;
    p.name.given = given;
    p.name.surname = "Wrona";
  }
  auto layout = std::make_shared<MapLayout>();
  layout->min_year = 1840;
  layout->max_year = 1930;
  layout->world_w = 2000;
  layout->world_h = 1000;
  // The position in this list is the line number given to MapRole::descendant below, which is how
  // a line finds its name.
  layout->branch_roots = {"c1", "c2", "c3"};
  // The one route with a point. The others are there for their roles, which fill the legend.
  layout->routes.push_back({.person_id = "f",
                            .points = {screen_gallery_point(50.0, 20.1, 1840)},
                            .hosted = {},
                            .role = MapRole::focus()});
  layout->routes.push_back(
      {.person_id = "s", .points = {}, .hosted = {}, .dashed = true, .role = MapRole::partner(0, std::nullopt)});
  // The bound must match the number of branch roots, as k indexes them.
  for (std::uint8_t k = 0; k < 3; ++k)
    layout->routes.push_back(
        {.person_id = layout->branch_roots[k], .points = {}, .hosted = {}, .role = MapRole::descendant(1, k)});
  MapViewState view;
  view.pinned_person = "c2";
  MapFilterState filters;
  filters.year = 1866;
  filters.month = 2;
  MapPlayback playback;
  playback.life_story = true;
  // A fixed instant, so the picture does not depend on when it is drawn.
  const Instant now = Instant{} + 1000h;
  // One second in, the opening card is past its fade-in and well before its end at 2.5 s, so it is
  // drawn fully opaque.
  playback.hold_card = HoldCard{now - 1s, riddle_end ? HoldCardKind::End : HoldCardKind::Opening, std::nullopt};
  if (riddle_end) {
    view.title_card = TitleCard::Riddle;
    view.opening_card = false;
    view.end_card = EndCard::AtTheEnd;
    view.pinned_person.reset();
  }
  MapBodyInputs in;
  in.playback = &playback;
  in.view = &view;
  in.layout = layout;
  in.vault = &vault;
  in.filters = &filters;
  in.product_name = "Corvane Family";
  in.life_story_mode = true;
  // Passed through map_pill_day, 0.7 s at sixteen days a second is 11 whole days on from the 1st,
  // the 12th of February.
  in.month_started = now - 700ms;
  in.render_cache = std::make_shared<MapRenderCache>();
  in.now = now;
  const tk::Snapshot shot = tk::render_element(map_screen_body(in), {1280, 720}, gallery::app_theme(dark));
  // MapScreenGallery.Renders looks for these names; change them in both places.
  const std::string name = riddle_end ? "riddle-end-card" : "life-story-legend-pill";
  EXPECT_TRUE(tk::save_png(shot, dir / (name + (dark ? "_dark.png" : "_light.png"))));
}

// Used both to draw the tabs and to check for their files, so a row added here is drawn and
// checked. The text becomes part of the file name.
constexpr std::pair<MapFiltersSection, const char*> kPanelGalleryTabs[] = {
    {MapFiltersSection::Story, "story"},     {MapFiltersSection::Cinema, "cinema"},
    {MapFiltersSection::Words, "words"},     {MapFiltersSection::Basemap, "basemap"},
    {MapFiltersSection::Layers, "layers"}};

// The window with the map panel open on each of its tabs, over the life
// story of the example vault's Wojciech Wrona.
void render_panel_tabs(const fs::path& dir, bool dark) {
  testing::Driver d(map_screen_gallery_vault);
  d.start();
  // A failed ASSERT leaves this helper alone; the calling test goes on.
  ASSERT_TRUE(d.app().vault_open());
  d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
  std::optional<std::string> wojciech;
  // The id is looked up by given name instead of being written down. There is no break, so the
  // last match would win.
  for (const auto& [id, person] : d.app().workspace()->tree->persons)
    if (person.name.given == "Wojciech") wojciech = id;
  ASSERT_TRUE(wojciech);
  // Sent before the panel is opened, so the tabs are drawn over a life story.
  d.send(m::ShowLifeStory{*wojciech});
  d.send(m::TogglePanel{PanelId::Filters});
  d.advance(std::chrono::milliseconds(1000));  // the panel's opening
  for (const auto& [tab, name] : kPanelGalleryTabs) {
    d.send(m::MapFiltersTab{tab});
    tk::testing::Simulator& sim = d.view({1280, 800});
    // The redraw lets the canvas report its stage and the rebuild then uses it. The picture below
    // is taken at the same 1280 × 800, so that stage fits it.
    sim.redraw();
    sim.rebuild();
    const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 800}, d.app().theme());
    EXPECT_TRUE(tk::save_png(shot, dir / (std::string("panel-tab-") + name + (dark ? "_dark.png" : "_light.png"))));
  }
}

TEST(MapScreenGalleryChild, RenderAll) {
  // Run directly, this would register fonts and set the locale for the whole test process; the
  // parent test starts it in a process of its own.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside MapScreenGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // A fatal failure inside the font helper returns from the helper only, so it has to be asked for
  // here before anything is drawn.
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const fs::path dir = gallery::gallery_dir() / "map-screen";
  fs::create_directories(dir);
  for (bool dark : {false, true}) {
    // A new driver for each theme, so the second pass does not start from the state the first one
    // left.
    testing::Driver d(map_screen_gallery_vault);
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
    d.send(m::ShowMap{});
    tk::testing::Simulator& sim = d.view({1280, 800});
    sim.redraw();  // the canvas reports its stage
    sim.rebuild();
    const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 800}, d.app().theme());
    EXPECT_TRUE(tk::save_png(shot, dir / (std::string("whole-family") + (dark ? "_dark.png" : "_light.png"))));
    render_life_story_body(dir, dark);
    render_life_story_body(dir, dark, true);
    render_panel_tabs(dir, dark);
  }
}

TEST(MapScreenGallery, Renders) {
  // A child must not start another child.
  if (testing::in_child()) GTEST_SKIP();
  // Qt's offscreen platform lets this run without a display. Exit code 0 means the tests in the
  // child did not fail.
  EXPECT_EQ(testing::run_in_child("MapScreenGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // Three sheets here and five tabs below, in two themes each: 16 files expected.
  std::vector<std::string> sheets{"whole-family", "life-story-legend-pill", "riddle-end-card"};
  for (const auto& [tab, name] : kPanelGalleryTabs) sheets.push_back(std::string("panel-tab-") + name);
  for (const std::string& sheet : sheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / "map-screen" / (sheet + theme))) << sheet << theme;
}

}  // namespace
}  // namespace corvane::ui
