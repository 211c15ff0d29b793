// The Cinema tab's cards, camera, frame and sound sections for looking at:
// the whole tab of a riddle film with both "More…" parts open, a mask note
// and two own sound files, rendered offscreen in both themes to PNGs under
// build/gallery/map_panel/. Runs in a child process, as it registers the
// window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "../gallery/gallery_support.hpp"
#include "../kit/run_in_child.hpp"
#include "gui/panels/map_panel.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/portrait.hpp"
#include "i18n/locale.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Does the drawing, but skips itself unless it was started as a child, so an ordinary run of the
// whole suite registers no fonts here in its own process.
TEST(MapCinemaGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside MapCinemaGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // A fatal assertion in a helper only returns from that helper, so the test has to look for it
  // and stop by itself.
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const fs::path dir = gallery::gallery_dir() / "map_panel";
  fs::create_directories(dir);
  const fs::path sounds = corvane::testing::fresh_test_dir("cinema-gallery") / "sounds";
  fs::create_directories(sounds);
  corvane::testing::spit(sounds / "events-2.mp3", "x");
  corvane::testing::spit(sounds / "music.ogg", "x");

  MapFilterState filters;
  filters.lineage = std::map<std::string, std::string>{{"I1", "I1"}};
  MapViewState view;
  view.express = true;
  view.film_length = film::Seconds{15};
  view.title_card = TitleCard::Riddle;
  view.riddle_mask = RiddleMask::Silhouette;
  view.riddle_hint = RiddleHint::Note;
  view.caption_notes = true;
  view.opening_card = false;
  view.end_card = EndCard::AtTheEnd;
  view.more_cards = true;
  view.more_sound = true;
  view.title_line = "Riddle no. 5";
  MapLayout layout;
  corvane::SoundConfig sound;
  sound.volume = 0.6f;
  // The "end" entry names a file that is not written above, so the sound section is drawn with two
  // files present and one absent.
  sound.files = {{"events", "events-2.mp3"}, {"music", "music.ogg"}, {"end", "end.aac"}};
  Portrait portrait;
  portrait.side = 1;
  portrait.face = tk::ImageHandle::from_rgba(1, 1, {10, 20, 30, 255});
  portrait.shadow = tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 200});

  // The inputs hold pointers to the locals above, which therefore have to live until the last
  // render.
  MapPanelInputs in;
  in.tab = MapFiltersSection::Cinema;
  in.filters = &filters;
  in.view = &view;
  in.layout = &layout;
  in.sound = &sound;
  in.earth_radius_km = 6371.0;
  in.portrait = &portrait;
  in.sounds_folder = sounds;
  // Both themes draw from the same inputs, so the two pictures differ by theme alone.
  for (bool dark : {false, true}) {
    const tk::Snapshot shot = tk::render_element(map_panel_view(in), {360, 2300}, gallery::app_theme(dark));
    const std::string name = std::string("map-panel-cinema-sections") + (dark ? "_dark.png" : "_light.png");
    EXPECT_TRUE(tk::save_png(shot, dir / name)) << name;
  }
  // The parent is the fresh test folder; the pictures lie in the gallery folder and stay.
  fs::remove_all(sounds.parent_path());
}

// A failed check inside the child arrives here as a non-zero exit code. The skip keeps a child
// process from starting another child.
TEST(MapCinemaGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("MapCinemaGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* theme : {"_light.png", "_dark.png"})
    EXPECT_TRUE(fs::exists(gallery::gallery_dir() / "map_panel" / (std::string("map-panel-cinema-sections") + theme)))
        << theme;
}

}  // namespace
}  // namespace corvane::ui
