// The places panel for a person to look at: the list with its filters, a
// namesake chip and a search through former names, the place editor on a
// new place and on one with web candidates and a bad coordinate, a place's
// details and the busy view, light and dark, rendered offscreen to PNGs
// under build/gallery/. It runs in a child process, as it registers the
// window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <filesystem>
#include <functional>
#include <string>

#include "../kit/run_in_child.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/kit/panel.hpp"
#include "gui/panels/places/place_details.hpp"
#include "gui/panels/places/place_editor.hpp"
#include "gui/panels/places/places_panel.hpp"
#include "panels/place_rows_fixture.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

using testing::place_row;

// Renders the views of the places panel from one fixed set of derived place data, in a light and a
// dark theme, and writes each sheet as a PNG. Each view goes through save_sheet, which frames it
// and takes the snapshot in a simulator. The place data is built once and stays const, while the
// panel and editor states are made anew for each theme, so both passes start from equal input. The
// parent test starts the child and checks its exit code before it looks for the files on disk.
PlaceDerivedState gallery_places() {
  PlaceDerivedState p;
  p.place_uses = {place_row("Kraków", "L1", 14, true),       place_row("Gdańsk", "L2", 6, false),
                  place_row("Lipno", "L7", 4, false),        place_row("Lipno", "L8", 2, true),
                  place_row("Nowa Wieś", std::nullopt, 3, false), place_row("Zabrze", "L5", 3, true),
                  place_row("Łódź", "L4", 3, true),          place_row("Parked", "L9", 0, false, true)};
  // Positions 2 and 3 are the two Lipno rows, L7 and L8, so a row inserted before them would put
  // the qualifiers on other places.
  p.place_uses[2].qualifier = "kujawsko-pomorskie";
  p.place_uses[3].qualifier = "mazowieckie";
  // The counts come from the rows, so they are taken once the list is complete.
  p.place_counts = testing::place_counts_of(p.place_uses);
  p.used_place_ids = {"L1", "L2", "L4", "L5", "L7", "L8"};
  // The former name is stored in lower case under the present one, and the search sheet types it
  // in that spelling.
  p.historical_name_variants["Gdańsk"] = {"danzig"};
  p.namesake_groups = {PlaceDisplayGroup{"Lipno", {PlaceGroupMember{"L7", {}, false}, PlaceGroupMember{"L8", {}, true}}}};
  return p;
}

tk::Element gallery_frame(tk::Element inner) {
  return tk::element(tk::container(std::move(inner)).padding(12).width(tk::fill()).height(tk::fill()).style(
      [](const tk::Theme& t) {
        tk::ContainerStyle s;
        s.background = t.palette().background;
        return s;
      }));
}

// The view comes as a callable because the simulator is given a function, not a finished element.
// The theme goes into the file name: places_busy with dark set gives places_busy_dark.png.
void save_sheet(const std::string& name, bool dark, tk::Size size, std::function<tk::Element()> view) {
  tk::testing::Simulator sim([&] { return gallery_frame(view()); }, size, gallery::app_theme(dark));
  EXPECT_TRUE(tk::save_png(sim.snapshot(), gallery::gallery_dir() / (name + (dark ? "_dark.png" : "_light.png"))))
      << name;
}

TEST(PlacesGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside PlacesGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  fs::create_directories(gallery::gallery_dir());
  const PlaceDerivedState places = gallery_places();
  for (bool dark : {false, true}) {
    // Declared inside the loop, so the search typed for the second sheet is gone when the dark
    // pass begins.
    PlacesPanelState panel;
    panel.place_filter = PlaceListFilter::All;
    // Reads panel by reference at each call, so the same lambda shows the search text set between
    // the two sheets.
    auto list = [&] {
      PlacesPanelInputs in;
      in.panel = &panel;
      in.places = &places;
      in.summary = places_placed_summary(places.place_counts);
      in.review_open = Message(m::MapFetchOnline{});
      return places_panel_view(in);
    };
    save_sheet("places_panel", dark, {360, 760}, list);
    panel.place_search = "gdansk danzig";
    save_sheet("places_panel_search", dark, {360, 600}, list);

    PlacesPanelState fresh;
    fresh.editor.record_name = "";
    fresh.editor.editing = fresh.editor.is_new = true;
    fresh.editor.country_input = "Polska";
    // Taken after the country is filled in, so Polska belongs to the starting state and is no
    // change.
    fresh.editor.baseline = fresh.editor.snapshot();
    save_sheet("places_editor_new", dark, {380, 1000}, [&] { return place_editor_page(fresh, places, true); });
    // The region list open under a typed "ma", a name suggested below.
    fresh.editor.name_input = "Kra";
    // Of the four choices below, just Masovia holds these letters.
    fresh.editor.region_input = "ma";
    fresh.editor.region_choices = {"Lesser Poland", "Lower Silesia", "Masovia", "Pomerania"};
    fresh.editor.name_suggestions = {"Kraków", "Krasne"};
    save_sheet("places_editor_region_list", dark, {380, 1000},
               [&] { return place_editor_page(fresh, places, true, combo_id(ComboTag::PlaceRegion)); });
    save_sheet("places_editor_name_list", dark, {380, 1000},
               [&] { return place_editor_page(fresh, places, true, combo_id(ComboTag::PlaceName)); });

    PlacesPanelState editing;
    PlaceEditorState& e = editing.editor;
    e.record_name = "Nowa Wieś";
    e.editing = true;
    // Taken before the fields below are set, so they differ from the baseline as typed changes
    // would.
    e.baseline = e.snapshot();
    // Past the largest latitude of 90, and written with a decimal comma.
    e.lat_input = "95,2";
    e.lon_input = "19.9";
    e.aliases = {"Neudorf"};
    e.historical_names = {{"Neudorf", "1772", "1918"}};
    e.candidates = std::vector<PlaceCandidate>{
        {"Nowa Wieś, gmina Kobylnica, powiat słupski, pomorskie, Polska", 54.43, 16.99, {}, {}},
        {"Nowa Wieś, gmina Przasnysz, mazowieckie, Polska", 53.05, 20.88, {}, {}},
        {"Nowa Wieś — PL · 78 (offline)", 53.2, 17.4, {}, {}}};
    save_sheet("places_editor_candidates", dark, {380, 1300}, [&] { return place_editor_page(editing, places, true); });

    PlacesPanelState shown;
    shown.editor.record_name = "Gdańsk";
    shown.editor.record_id = "L2";
    shown.editor.lat_input = "54.35";
    shown.editor.lon_input = "18.6667";
    shown.editor.country_input = "Polska";
    shown.editor.region_input = "pomorskie";
    shown.editor.historical_names = {{"Danzig", "", "1945"}};
    shown.editor.aliases = {"Danzig", "Gdanzc"};
    // A copy, because the shared data is const and serves the next theme too; position 1 is the
    // Gdańsk row.
    PlaceDerivedState placed = places;
    placed.place_uses[1].has_map_coord = true;
    save_sheet("places_details", dark, {360, 760}, [&] { return place_details_view(shown, placed, "Gdańsk"); });

    save_sheet("places_busy", dark, {360, 300}, [] { return places_busy_view(GeocodeProgress::online(37, 120, 29)); });
  }
}

TEST(PlacesGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("PlacesGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : {"places_panel", "places_panel_search", "places_editor_new", "places_editor_candidates",
                           "places_details", "places_busy"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
