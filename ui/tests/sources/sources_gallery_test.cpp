// The sources panel's list face for a person to look at, light and dark,
// rendered offscreen to PNGs under build/gallery/ from the example vault:
// the recent list, the list grouped by category, the Polish capture box, a
// source's page and its form with changes, the research list, page and
// editor, the anniversaries panel, and the calendar editor's fold.
// It runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/handlers/calendar.hpp"
#include "gui/panels/anniversaries/anniversaries_panel.hpp"
#include "gui/panels/anniversaries/calendar_editor.hpp"
#include "gui/panels/research_log/research_list.hpp"
#include "gui/panels/sources/source_list.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using gallery::app_theme;
using gallery::gallery_dir;

// Passed to the Driver in RenderAll. It lists a scratch copy of the example vault as the one vault
// in the settings, so the messages sent later act on the copy and the repository's own files stay
// as they are.
void sources_gallery_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  // Without the recursive option just the files directly in the vault folder would be copied, and
  // notes in subfolders such as Sources would be left behind.
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                  vault.string()));
}

// Does its work just in the child process that Renders starts; in an ordinary run it skips itself.
// The shots share one app, so their order matters: each block leaves the state that the next one
// draws.
TEST(SourcesGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside SourcesGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  testing::Driver d(sources_gallery_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path dir = gallery_dir();
  fs::create_directories(dir);
  App& app = d.app();
  // Draws the sources panel as the app stands at the call, once per theme, with a new simulator
  // each time. shot("page") writes sources_page_light.png and sources_page_dark.png, names that
  // Renders looks for. A failed save is an EXPECT, so the remaining pictures are still made.
  auto shot = [&](const std::string& name) {
    for (bool dark : {false, true}) {
      tk::testing::Simulator sim(
          [&] { return tk::element(tk::container(sources_slot_view(app)).padding(12).width(tk::fixed(340))); },
          {340, 900}, app_theme(dark));
      EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / ("sources_" + name + (dark ? "_dark.png" : "_light.png"))));
    }
  };
  shot("recent");
  d.send(m::ViewSource{"@S1@"});
  shot("page");
  d.send(m::EditSource{"@S1@"});
  d.send(m::SourceField{SourceFormField::CallNumber, "AD 14/3/7"});
  d.send(m::SourceField{SourceFormField::Author, "Parish priest"});
  shot("form");
  // The first cancel leaves the form, the second closes the source page opened by ViewSource.
  d.send(m::CancelSourceEdit{});
  d.send(m::CancelSourceEdit{});
  for (bool dark : {false, true}) {
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::container(research_log_slot_view(app)).padding(12).width(tk::fixed(340))); },
        {340, 900}, app_theme(dark));
    EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string("research_list") + (dark ? "_dark.png" : "_light.png"))));
    // begin() is dereferenced on the next line, which is undefined for an empty collection, so the
    // test stops here if the vault has no research notes.
    ASSERT_FALSE(app.workspace()->tree->research_notes.empty());
    app.workspace()->research_log.open_note = app.workspace()->tree->research_notes.begin()->first;
    // The note was opened by writing to the workspace behind the simulator's back, so the view
    // must be built again before the second snapshot; otherwise the page picture would show the
    // list.
    sim.rebuild();
    EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string("research_page") + (dark ? "_dark.png" : "_light.png"))));
    // Closes the note so that the dark round starts from the list again.
    app.workspace()->research_log.open_note.reset();
  }
  d.send(m::EditResearchNote{"@Q1@"});
  d.send(m::ResearchField{ResearchFormField::Conclusion, "Not yet known"});
  d.send(m::ResearchAddAttempt{});
  d.send(m::ResearchAttemptKind{1, SearchKind::Marriage});
  d.send(m::ResearchPeopleSearch{"a"});
  for (bool dark : {false, true}) {
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::container(research_log_slot_view(app)).padding(12).width(tk::fixed(340))); },
        {340, 1700}, app_theme(dark));
    EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string("research_editor") + (dark ? "_dark.png" : "_light.png"))));
  }
  d.send(m::CancelResearchEdit{});
  {
    // The fold is drawn from states built by hand, as its view takes the state alone and needs
    // nothing from the app.
    CalendarEditorState empty;
    empty.open = true;
    CalendarEditorState full;
    full.open = true;
    full.dirty = true;
    full.months = default_month_rows();
    // Fixes the row count at four, which makes index 3 below the last valid row.
    full.months.resize(4);
    full.months[3].name = " ";
    full.eras = {{"Age of Frost", "-44"}};
    // Far day carries 9, more than the four month rows kept above, while Midwinter's 1 is within
    // them.
    full.named_days = {{"Midwinter", 1, "21"}, {"Far day", 9, "1"}};
    // A copy taken once full is complete; a field set on full after this line would be missing
    // from the message picture.
    CalendarEditorState failed = full;
    failed.message = lookup_text("cal.zero_days");
    const std::pair<const char*, const CalendarEditorState*> folds[] = {
        {"calendar_fold_empty", &empty}, {"calendar_fold_full", &full}, {"calendar_fold_message", &failed}};
    for (const auto& [name, state] : folds)
      for (bool dark : {false, true}) {
        tk::testing::Simulator sim(
            [&] { return tk::element(tk::container(calendar_editor_view(*state)).padding(12).width(tk::fixed(340))); },
            {340, 900}, app_theme(dark));
        EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string(name) + (dark ? "_dark.png" : "_light.png"))));
      }
  }
  d.send(m::BrowseScope{ListScope::All});
  d.send(m::SourcesGroup{SourceGrouping::Repository});
  shot("grouped");
  // Undoes the scope and grouping of the previous shot, so the capture box is drawn over the
  // ungrouped recent list.
  d.send(m::BrowseScope{ListScope::Recent});
  d.send(m::SourcesGroup{SourceGrouping::None});
  d.send(m::CaptureUrlInput{"https://geneteka.genealodzy.pl/index.php?op=gt&w=04lo&rid=B"});
  {
    // Lives just for this block, so the anniversaries below are drawn in the earlier language
    // again.
    ThreadLocaleOverride polish(build_locale_table("pl"));
    shot("capture_pl");
  }
  for (bool dark : {false, true}) {
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::container(anniversaries_slot_view(app)).padding(12).width(tk::fixed(340))); },
        {340, 1100}, app_theme(dark));
    EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string("anniversaries") + (dark ? "_dark.png" : "_light.png"))));
  }
}

// The half that runs in the ordinary test process. It skips itself in the child, so that a child
// never starts another one.
TEST(SourcesGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("SourcesGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // Twelve names in two themes make 24 pictures. A shot added to or renamed in RenderAll needs the
  // same change here to be checked.
  for (const char* name : {"sources_recent", "sources_page", "sources_form", "sources_grouped", "sources_capture_pl",
                           "research_list", "research_page", "research_editor", "anniversaries", "calendar_fold_empty",
                           "calendar_fold_full", "calendar_fold_message"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
