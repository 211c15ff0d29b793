// The source edit form in the window, driven as a person does (clicks and
// typing on a copy of the example vault): the face it shows, its changed
// markers and count, the category combo, Save, and saves that fail or meet
// a note changed on disk, which bring the form back with what was typed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/panels/sources.hpp"
#include "gui/panels/sources/source_form.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "support/app_status.hpp"
#include "text.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "support/simulated_messages.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Each test starts with the sources panel open. The helpers ask the driver for the Simulator at
// each call and hold it no longer than that call.
struct SourceFormWindow : testing::ExampleVaultWindow {
  void SetUp() override {
    ExampleVaultWindow::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // lines below would run on a window that may not have started.
    if (HasFatalFailure()) return;
    d.send(m::TogglePanel{PanelId::Sources});
    d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  }
  SourcesPanelState& panel() { return ws().sources; }
  tk::testing::Simulator& sim() { return d.view({1280, 4000}); }
  std::vector<std::string> texts() { return testing::texts_of(sim()); }
  bool shows(const std::string& text) { return sim().find_text(text).has_value(); }
  void click(const std::string& text) { ASSERT_TRUE(sim().click(text)) << text; }
  // Clicks into the input under `label`, goes to its end and types.
  void type_under(const std::string& label, std::string_view what, std::size_t erase = 0) {
    tk::testing::Simulator& s = sim();
    const auto found = s.find_text(label);
    ASSERT_TRUE(found) << label;
    // An empty input has no text to search for, so the click is placed from its label: 20 right of
    // the label's left edge and 16 below its bottom. A label at y 100 with height 18 gives y 134.
    s.click_at({found->bounds.x + 20, found->bounds.y + found->bounds.height + 16});
    // End puts the caret behind the text already there, so Backspace erases from the end and typed
    // text is appended rather than put in the middle.
    s.tap_key(tk::NamedKey::End);
    for (std::size_t i = 0; i < erase; ++i) s.tap_key(tk::NamedKey::Backspace);
    s.type(what);
  }
  std::string changes(std::uint64_t n) { return lookup_plural_text("form.changes", n); }
  // The changed marker beside a label, as drawn.
  static std::string marker() { return corvane::text::to_upper(lookup_text("form.changed")); }
};

TEST_F(SourceFormWindow, ANewSourceIsTypedSavedAsANoteAndItsPageReturns) {
  click(lookup_text("sources.new"));
  ASSERT_TRUE(panel().draft);
  EXPECT_TRUE(shows(lookup_text("sources.edit")));
  EXPECT_TRUE(shows(lookup_text("sources.needs_title"))) << "no title yet";
  EXPECT_FALSE(shows(lookup_text("sources.cited_by_people"))) << "a new source has no cited-by card";
  click(lookup_text("action.save"));
  EXPECT_TRUE(panel().draft) << "Save is disabled without a title";

  type_under(lookup_text("sources.field.title"), "   ");
  EXPECT_TRUE(shows(lookup_text("sources.needs_title"))) << "blanks are no title";
  // The three Backspaces take out the three blanks typed above, so the title holds just the new
  // text.
  type_under(lookup_text("sources.field.title"), "Census of Lipowiec 1921", 3);
  type_under(lookup_text("sources.field.repository"), "State archive");
  EXPECT_FALSE(shows(lookup_text("sources.needs_title")));
  EXPECT_TRUE(shows(changes(2)));
  const auto all = texts();
  EXPECT_EQ(std::count(all.begin(), all.end(), marker()), 2);

  click(lookup_text("action.save"));
  EXPECT_FALSE(panel().draft);
  EXPECT_FALSE(panel().saving) << "the save came back";
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
  ASSERT_TRUE(fs::exists(vault / "Sources" / "S4.md"));
  // The whole note is compared, so a line left behind by an empty field would fail. The title
  // serves as title, alias and heading, and the id is quoted because YAML does not let a plain
  // value begin with @.
  EXPECT_EQ(slurp(vault / "Sources" / "S4.md"),
            "---\n"
            "type: source\n"
            "title: Census of Lipowiec 1921\n"
            "aliases:\n"
            "- Census of Lipowiec 1921\n"
            "repository: State archive\n"
            "gedcom_id: '@S4@'\n"
            "---\n"
            "\n"
            "# Census of Lipowiec 1921\n");
  EXPECT_TRUE(shows(lookup_text("frame.recent_title"))) << "a new source leads back to the list";
}

// Ctrl+S saves the open source form as its Save button does, and does
// nothing while the form cannot be saved (no title); the footer lies in a
// 1024x768 window.
TEST_F(SourceFormWindow, CtrlSSavesTheSourceFormOnceItHasATitle) {
  click(lookup_text("sources.new"));
  ASSERT_TRUE(panel().draft);
  const tk::Modifiers ctrl{tk::Modifiers::kControl};
  d.view({1024, 768}).tap_char("s", ctrl);
  EXPECT_TRUE(panel().draft) << "no title: nothing is saved";
  EXPECT_FALSE(fs::exists(vault / "Sources" / "S4.md"));
  type_under(lookup_text("sources.field.title"), "Parish book of Lipowiec");
  // type_under went through the 4000-high view; the small one is asked for again so that Save is
  // measured where a 768-high window draws it.
  tk::testing::Simulator& small = d.view({1024, 768});
  const auto save = small.find_text(lookup_text("action.save"));
  ASSERT_TRUE(save);
  EXPECT_LE(save->bounds.y + save->bounds.height, 768);
  small.tap_char("s", ctrl);
  EXPECT_FALSE(panel().draft);
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
  ASSERT_TRUE(fs::exists(vault / "Sources" / "S4.md"));
  EXPECT_NE(corvane::testing::slurp(vault / "Sources" / "S4.md").find("Parish book of Lipowiec"), std::string::npos);
}

TEST_F(SourceFormWindow, MarkersFollowTheTextNotTheHistoryAndCancelReturnsToThePage) {
  d.send(m::ViewSource{"@S1@"});  // what its card sends
  ASSERT_EQ(panel().open_source, "@S1@");
  click(lookup_text("action.edit"));
  ASSERT_TRUE(panel().draft);
  EXPECT_FALSE(shows(marker()));
  EXPECT_TRUE(shows(lookup_text("section.details")));
  // The x goes behind the call number already there, and the single Backspace below takes it out
  // again, which must make the field equal to the stored text once more.
  type_under(lookup_text("sources.field.call_number"), "x");
  EXPECT_TRUE(shows(marker()));
  EXPECT_TRUE(shows(changes(1)));
  type_under(lookup_text("sources.field.call_number"), "", 1);
  EXPECT_FALSE(shows(marker())) << "typed back: unchanged again";
  type_under(lookup_text("sources.field.call_number"), " ");
  EXPECT_TRUE(shows(changes(1))) << "a trailing blank is a change";
  // The added blank is still unsaved here, and Cancel drops the draft together with it.
  click(lookup_text("action.cancel"));
  EXPECT_FALSE(panel().draft);
  EXPECT_TRUE(shows(lookup_text("sources.copy_citation"))) << "the page of the source again";
}

TEST_F(SourceFormWindow, TheCategoryComboOffersMatchesThenQuickAddAndManage) {
  click(lookup_text("sources.new"));
  type_under(lookup_text("sources.field.category"), "Cen");
  ASSERT_TRUE(d.app().open_combo);
  EXPECT_TRUE(shows(lookup_text("vocab.manage")));
  EXPECT_TRUE(shows(lookup_text_with_args("vocab.quick_add", {{"name", "Cen"}})));
  const std::vector<std::string>& known = ws().term_index.source_categories;
  const auto census = std::find_if(known.begin(), known.end(), [](const std::string& c) { return c.starts_with("Cen"); });
  // The categories come from the vault's term index, so the pick runs only when one begins with
  // "Cen". The draft must then take the whole category and not the three letters typed.
  if (census != known.end()) {
    click(*census);
    EXPECT_EQ(panel().draft->category, *census);
  }
}

TEST_F(SourceFormWindow, ANoteChangedOnDiskIsLeftAloneTheDraftComesBackAndASecondSaveWrites) {
  d.send(m::ViewSource{"@S1@"});
  click(lookup_text("action.edit"));
  type_under(lookup_text("sources.field.call_number"), "/7");
  // Someone edits the note outside meanwhile.
  const fs::path note = vault / "Sources" / "S1.md";
  std::string outside = slurp(note);
  // The 16 is the length of "Diocesan archive". If the note lacked those words, find would return
  // npos and replace would throw, ending the test here.
  outside.replace(outside.find("Diocesan archive"), 16, "Diocesan archive of Tarnów");
  spit(note, outside);
  // Moves the file time five seconds past the write, so it differs from the time at load even on a
  // file system with coarse times.
  fs::last_write_time(note, fs::last_write_time(note) + std::chrono::seconds(5));

  click(lookup_text("action.save"));
  EXPECT_EQ(slurp(note), outside) << "the outside edit stays";
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_NE(testing::status_text(d.app()).find("changed on disk"), std::string::npos) << testing::status_text(d.app());
  ASSERT_TRUE(panel().draft) << "the form is back";
  EXPECT_EQ(panel().draft->call_number, "AD 14/3/7");
  EXPECT_EQ(panel().draft->repository, "Diocesan archive of Tarnów") << "the form takes the file's field the user left alone";
  // The count is taken against the file as it now reads: the call number differs, the repository
  // does not. Counted against the values first loaded it would be 2.
  EXPECT_TRUE(shows(changes(1)));
  EXPECT_EQ(ws().tree->sources.at("@S1@").repository, "Diocesan archive of Tarnów") << "the graph reads the file";

  d.advance(std::chrono::seconds(7));  // the error line has been read
  click(lookup_text("action.save"));
  EXPECT_FALSE(panel().draft);
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
  const std::string written = slurp(note);
  EXPECT_NE(written.find("call_number: AD 14/3/7"), std::string::npos) << written;
  EXPECT_NE(written.find("repository: Diocesan archive of Tarnów\n"), std::string::npos) << "the outside change stays";
}

TEST_F(SourceFormWindow, AFailedWriteBringsTheFormBackAndTheRetryWritesTheSameNote) {
  // A file where the Sources folder should be: no note can go under it.
  fs::remove_all(vault / "Sources");
  spit(vault / "Sources", "not a folder");
  click(lookup_text("sources.new"));
  type_under(lookup_text("sources.field.title"), "Lost book");
  click(lookup_text("action.save"));
  EXPECT_TRUE(testing::status_text(d.app()).starts_with("Failed to write the note “Lost book”: IO error: "))
      << testing::status_text(d.app());
  ASSERT_TRUE(panel().draft);
  EXPECT_EQ(panel().draft->title, "Lost book");
  EXPECT_EQ(panel().draft->id, "@S4@") << "the id it drew";
  EXPECT_TRUE(shows(changes(1)));
  // A failed write must end its entry in the registry too; one left behind would still mark the
  // vault as being written.
  EXPECT_FALSE(vault_write_in_flight(vault));

  // The file has to go first, because a directory cannot be made under a name that is taken.
  fs::remove(vault / "Sources");
  fs::create_directory(vault / "Sources");
  d.advance(std::chrono::seconds(7));
  click(lookup_text("action.save"));
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
  EXPECT_FALSE(panel().draft);
  EXPECT_TRUE(fs::exists(vault / "Sources" / "S4.md"));
  EXPECT_FALSE(fs::exists(vault / "Sources" / "S5.md")) << "no second number";
}

TEST(SourceFormCount, TextsAndThePhotoListCountOnceEach) {
  SourceEditorFields p;
  p.title = "Book";
  p.media = {"a.jpg", "b.jpg"};
  struct Case {
    const char* what;
    void (*change)(SourceEditorFields&);
    std::uint64_t n;
  };
  // The photo list counts as one field however much of it changed: two swapped photos give 1, and
  // an added photo with a new url gives 2. The id and the aliases are outside the count.
  const Case cases[] = {
      {"nothing", [](SourceEditorFields&) {}, 0},
      {"a trailing blank", [](SourceEditorFields& f) { f.title += " "; }, 1},
      {"two texts", [](SourceEditorFields& f) { f.author = "A"; f.notes = "N"; }, 2},
      {"the photos reordered", [](SourceEditorFields& f) { std::swap(f.media[0], f.media[1]); }, 1},
      {"one photo more and a text", [](SourceEditorFields& f) { f.media.push_back("c.jpg"); f.url = "u"; }, 2},
      {"id, aliases and extra fields", [](SourceEditorFields& f) { f.id = "@S9@"; f.aliases = {"x"}; }, 0},
  };
  for (const Case& c : cases) {
    SourceEditorFields d = p;
    c.change(d);
    EXPECT_EQ(source_form_change_count(d, p), c.n) << c.what;
  }
  // Without a stored source to compare with, the count is 0 although the title and photos are
  // filled.
  EXPECT_EQ(source_form_change_count(p, std::nullopt), 0u);
}

}  // namespace
}  // namespace corvane::ui
