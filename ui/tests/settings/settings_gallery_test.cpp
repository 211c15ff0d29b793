// The settings page for looking at: each section, a Confirm ask, a pending
// rebind, the import question, the too-big warning and the place-data
// prompt, in both themes, as PNGs under build/gallery/. Runs in a child
// process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/shell/frame/frame.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/widgets.hpp"
#include "config/panel_layout.hpp"

namespace corvane::ui {
namespace settings_gallery_test {

// Renders prepared states of the settings page, and one prompt, to PNG files in a light and a dark
// theme. settings_shots pairs a file name with a function that puts a fresh App into the wanted
// state. RenderAll, in the child process, prepares and draws each one; Renders starts that child
// and then looks for the files. Both walk the same list, so a new entry is drawn and checked
// without further changes, but its prepare function must set an overlay, because the drawing
// dereferences it.
struct SettingsShot {
  std::string name;
  std::function<void(App&)> prepare;
};

std::vector<SettingsShot> settings_shots() {
  auto page = [](SettingsSection section, std::optional<NestedOverlay> ask = std::nullopt) {
    // Captures by value, as the function runs long after this call has returned. It needs an App
    // whose workspace is already open.
    return [section, ask](App& app) { app.workspace()->overlay = SettingsOverlay{section, ask}; };
  };
  std::vector<SettingsShot> shots{
      {"settings_general", page(SettingsSection::General)},
      {"settings_archive", page(SettingsSection::Archive)},
      {"settings_data", page(SettingsSection::Data)},
      {"settings_places", page(SettingsSection::Places)},
      {"settings_places_installed",
       [](App& app) {
         app.workspace()->overlay = SettingsOverlay{SettingsSection::Places, std::nullopt};
         // The first number is the count of places shown on the card; with the two flags below,
         // the section shows its installed state.
         app.workspace()->place_state.place_pack_summary = std::pair<std::uint64_t, std::uint64_t>{12345, 0};
         app.workspace()->place_state.relief_installed = true;
         app.workspace()->place_state.auto_located_places_present = true;
       }},
      {"settings_workspace", page(SettingsSection::Workspace)},
      {"settings_shortcuts", page(SettingsSection::Shortcuts)},
      {"settings_window", page(SettingsSection::Window)},
      {"settings_about", page(SettingsSection::About)},
      {"settings_confirm_ask", page(SettingsSection::General,
                                    ConfirmOverlay{"Forget this vault?", "Its folder stays on disk.",
                                                   Box<Message>(m::CloseModal{})})},
      {"settings_import_question",
       page(SettingsSection::Data, ImportOverlay{"/tmp/family.ged", "gedcom", true,
                                                 "The notes it replaces move to .corvane-backup first."})},
  };
  shots.push_back({"settings_pending_rebind", [](App& app) {
                     app.workspace()->overlay = SettingsOverlay{SettingsSection::Shortcuts, std::nullopt};
                     // The pending rebind is kept on the App and not in the overlay, so page()
                     // alone cannot produce this state.
                     app.pending_rebind = ShortcutAction::NewPerson;
                   }});
  shots.push_back({"settings_too_big", [](App& app) {
                     app.workspace()->overlay = SettingsOverlay{SettingsSection::Window, std::nullopt};
                     app.window.preset = WindowPreset::Portrait;
                     app.window.scale = 1;
                     app.window.size = {1280, 800};
                     // The notice holds the wanted size and then the largest one: 1080 × 1920 does
                     // not fit into 1920 × 1080, as its height is too great.
                     app.window.size_notice = WindowSizeNotice{1080, 1920, 1920, 1080};
                   }});
  shots.push_back({"overlay_place_data_prompt", [](App& app) { app.workspace()->overlay = PlaceDataOfferOverlay{}; }});
  return shots;
}

TEST(SettingsGalleryChild, RenderAll) {
  // A run of all tests in the parent reaches this case too, and must leave the drawing to the
  // child.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside SettingsGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  set_locale("en");
  const std::filesystem::path dir = gallery::gallery_dir();
  std::filesystem::create_directories(dir);
  for (bool dark : {false, true}) {
    for (const SettingsShot& shot : settings_shots()) {
      // A new App for each picture keeps a pending rebind or a size notice from showing up in the
      // next one.
      App app;
      app.clock = std::make_shared<FakeClock>();
      app.profile = desktop::product_profile();
      VaultWorkspace ws;
      ws.vault_root = "/home/anna/Genealogy/Kowalski";
      ws.panel_layout = default_panel_layout();
      // The workspace must be in place before prepare runs, since the prepare functions reach it
      // through app.workspace().
      app.phase = Ready{std::move(ws)};
      app.settings_snapshot = std::make_shared<const AppConfig>();
      shot.prepare(app);
      ShellFrameInput in;
      in.content = tk::element(tk::Space(tk::fill(), tk::fill()));
      // The frame input takes pointers into this App, which stays alive until the picture has been
      // drawn.
      in.panels = &app.workspace()->panel_layout;
      in.overlay = &*app.workspace()->overlay;
      in.overlay_inputs.app = &app;
      in.family = app.workspace()->tree.get();
      const tk::Snapshot png = tk::render_element(shell_frame_view(std::move(in)), {1280, 800}, gallery::app_theme(dark));
      EXPECT_TRUE(tk::save_png(png, dir / (shot.name + (dark ? "_dark.png" : "_light.png")))) << shot.name;
    }
  }
}

TEST(SettingsGallery, Renders) {
  // Without this skip, a child whose filter let this case through would start a child of its own.
  if (testing::in_child()) GTEST_SKIP();
  // Zero means that the child's tests passed. The offscreen platform lets Qt draw without a
  // display.
  EXPECT_EQ(testing::run_in_child("SettingsGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const SettingsShot& shot : settings_shots())
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery::gallery_dir() / (shot.name + theme))) << shot.name << theme;
}

}  // namespace settings_gallery_test
}  // namespace corvane::ui
