// A person's save as one change of the vault, driven on the drawn window:
// the example vault copied into a scratch git repository, the inspector's
// Edit clicked, the form's fields typed into and Ctrl+S pressed, with
// outside edits made between, as another editor makes them, and read in
// as the watcher reads them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "edit/note_writes.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/state/refresh.hpp"
#include "history/git_vault.hpp"
#include "i18n/locale.hpp"
#include "notes/changed_note.hpp"
#include "support/app_status.hpp"
#include "vault/journal.hpp"
#include "support/committed_example.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault_ops/vault_ops_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

using corvane::testing::replaced_all;

struct SaveChange : testing::CommittedExampleVault {
  // Another editor writes the note a little later than the program did,
  // and the watcher hands the window what it read.
  void edit_outside(const std::string& rel, const std::string& text) {
    const fs::path file = vault / rel;
    const auto before = fs::last_write_time(file);
    spit(file, text);
    fs::last_write_time(file, before + std::chrono::seconds(5));
    auto read = read_changed_note(file);
    ASSERT_TRUE(read && *read) << rel;
    std::vector<TreeEvent> events{WatchUpdated{*read, fs::path(rel).stem().string(), rel, fs::last_write_time(file)}};
    d->send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
  }

  // The person chosen, the inspector open, its Edit clicked and every
  // section of the form opened.
  tk::testing::Simulator& open_form(const std::string& id) {
    ws().selected_person = id;
    app().open_inspector_panel();
    d->advance(std::chrono::milliseconds(1000));
    tk::testing::Simulator* sim = &d->view({1280, 8000});
    EXPECT_TRUE(sim->click(lookup_text("action.edit")));
    d->advance(std::chrono::milliseconds(1000));
    sim = &d->view({1280, 8000});
    EXPECT_EQ(ws().edited_person, id);
    EXPECT_TRUE(sim->click(lookup_text("form.expand_all")));
    sim->rebuild();
    return *sim;
  }
  // Clicks into the input under `label` and types at its end.
  static void type_under(tk::testing::Simulator& sim, const std::string& label, std::string_view what) {
    const auto found = sim.find_text(label);
    ASSERT_TRUE(found) << label;
    sim.click_at({found->bounds.x + 20, found->bounds.y + found->bounds.height + 16});
    sim.tap_key(tk::NamedKey::End);
    sim.type(what);
  }
  static void save(tk::testing::Simulator& sim) { sim.tap_char("s", tk::Modifiers{tk::Modifiers::kControl}); }
};

// The refresh of an outside edit leaves the stamp of the file it read, so
// the next save compares against that file and finds nothing changed.
TEST_F(SaveChange, AnOutsideEditReadInIsNoConflictForTheNextSave) {
  const std::string outside = note("Persons/I1.md") + "A line typed in another editor.\n";
  edit_outside("Persons/I1.md", outside);
  ASSERT_EQ(ws().tree->persons.at("@I1@").notes.value_or("").find("another editor") == std::string::npos, false)
      << "the inspector shows the outside line";

  tk::testing::Simulator& sim = open_form("@I1@");
  type_under(sim, lookup_text("field.nickname"), "Wojtek");
  save(sim);

  EXPECT_EQ(status(), "Saved.");
  const std::string written = note("Persons/I1.md");
  EXPECT_NE(written.find("nickname: Wojtek"), std::string::npos) << written;
  EXPECT_NE(written.find("A line typed in another editor."), std::string::npos) << "the outside line stays";
  EXPECT_EQ(messages().front(), "Saved: Wojciech Wrona");
}

// The same for a note that only a relative's link touches: the outside
// edit of I2 is read in, then the rename of I1 rewrites I2's link.
TEST_F(SaveChange, AnOutsideEditOfARelativeReadInIsNoConflictForTheRename) {
  const std::string outside = note("Persons/I2.md") + "Kasia's line.\n";
  edit_outside("Persons/I2.md", outside);
  tk::testing::Simulator& sim = open_form("@I1@");
  type_under(sim, lookup_text("field.given_name"), "X");
  save(sim);
  EXPECT_EQ(status(), "Saved.");
  EXPECT_EQ(note("Persons/I2.md"), replaced_all(outside, "[[I1|Wojciech Wrona]]", "[[I1|WojciechX Wrona]]"));
}

// An outside change of the edited note refuses the save whole: the
// relatives whose links the rename rewrites stay as they were, and the
// refusal makes no commit.
TEST_F(SaveChange, ARefusedSaveWritesNoRelativeAndMakesNoCommit) {
  const std::vector<std::string> relatives{"Persons/I2.md", "Persons/I5.md", "Persons/I6.md", "Persons/I7.md"};
  std::vector<std::string> before;
  for (const std::string& rel : relatives) before.push_back(note(rel));
  const std::size_t commits = messages().size();
  tk::testing::Simulator& sim = open_form("@I1@");
  type_under(sim, lookup_text("field.given_name"), "X");
  // Another editor changes the date of death while the form is open.
  const std::string outside = replaced_all(note("Persons/I1.md"), "died: 1905-11-02", "died: 1905-11-03");
  spit(vault / "Persons/I1.md", outside);
  fs::last_write_time(vault / "Persons/I1.md", fs::last_write_time(vault / "Persons/I1.md") + std::chrono::seconds(5));
  save(sim);

  EXPECT_TRUE(app().status && app().status->is_error()) << status();
  EXPECT_NE(status().find("Persons/I1.md"), std::string::npos) << status();
  EXPECT_EQ(note("Persons/I1.md"), outside);
  for (std::size_t i = 0; i < relatives.size(); ++i) EXPECT_EQ(note(relatives[i]), before[i]) << relatives[i];
  EXPECT_EQ(messages().size(), commits) << "no commit";
  EXPECT_FALSE(fs::exists(pass_journal_path(vault)));
  ASSERT_EQ(ws().edited_person, "@I1@") << "the form keeps its draft";
  EXPECT_EQ(ws().edit_states.at("@I1@").draft.given, "WojciechX");
}

// A relative changed outside refuses the save too, before the edited
// person's note and the new place and source notes are written.
TEST_F(SaveChange, ARelativeChangedOutsideRefusesTheSaveWithItsNewPlaceAndSource) {
  const std::string i1 = note("Persons/I1.md");
  const auto places = std::distance(fs::directory_iterator(vault / "Places"), fs::directory_iterator());
  const auto sources = std::distance(fs::directory_iterator(vault / "Sources"), fs::directory_iterator());
  tk::testing::Simulator& sim = open_form("@I1@");
  type_under(sim, lookup_text("field.given_name"), "X");
  d->send(m::EditBirthPlace{"Zielona Wola"});
  d->send(m::AddCitation{fact::Person{}, 0});
  const std::size_t last = ws().edit_states.at("@I1@").draft.citations.size() - 1;
  d->send(m::EditCitationSource{fact::Person{}, 0, last, "Family letters"});
  const std::string outside = note("Persons/I5.md") + "Jan's line.\n";
  spit(vault / "Persons/I5.md", outside);
  fs::last_write_time(vault / "Persons/I5.md", fs::last_write_time(vault / "Persons/I5.md") + std::chrono::seconds(5));
  sim.rebuild();
  save(sim);

  EXPECT_TRUE(app().status && app().status->is_error()) << status();
  EXPECT_EQ(note("Persons/I1.md"), i1);
  EXPECT_EQ(note("Persons/I5.md"), outside);
  EXPECT_EQ(std::distance(fs::directory_iterator(vault / "Places"), fs::directory_iterator()), places);
  EXPECT_EQ(std::distance(fs::directory_iterator(vault / "Sources"), fs::directory_iterator()), sources);
}

// The automatic commit of a save holds counters.toml with the notes.
TEST_F(SaveChange, TheSavesCommitLeavesTheRepositoryClean) {
  tk::testing::Simulator& sim = open_form("@I1@");
  d->send(m::AddCitation{fact::Person{}, 0});
  const std::size_t last = ws().edit_states.at("@I1@").draft.citations.size() - 1;
  d->send(m::EditCitationSource{fact::Person{}, 0, last, "Family letters"});
  sim.rebuild();
  save(sim);
  EXPECT_EQ(status(), "Saved.");
  EXPECT_EQ(messages().front(), "Saved: Wojciech Wrona");
  EXPECT_EQ(vault_ops_testing::git_in(vault, {"status", "--porcelain", "--", "counters.toml", "Persons", "Sources"}), "");
  EXPECT_NE(vault_ops_testing::git_in(vault, {"show", "--name-only", "--format=", "HEAD"}).find("counters.toml"),
            std::string::npos);
}

// A commit git refuses (another git holds the index) is one line on the
// status line saying what failed.
TEST_F(SaveChange, AGitFailureIsOneLineOnTheStatusLine) {
  // A lock git cannot take (a stale file it would clear).
  fs::create_directory(vault / ".git" / "index.lock");
  tk::testing::Simulator& sim = open_form("@I1@");
  type_under(sim, lookup_text("field.nickname"), "Wojtek");
  save(sim);
  EXPECT_NE(note("Persons/I1.md").find("nickname: Wojtek"), std::string::npos);
  EXPECT_TRUE(app().status && app().status->is_error());
  EXPECT_NE(status().find("index.lock"), std::string::npos) << status();
  EXPECT_EQ(status().find('\n'), std::string::npos) << status();
}

}  // namespace
}  // namespace corvane::ui
