// The sources panel's cases through the test driver, on a copy of the
// example vault: creating, editing, saving and deleting source notes, the
// background save's report, the panel's settings and the write guards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/vault.hpp"
#include "gui/jobs/source_save.hpp"
#include "gui/panels/sources.hpp"
#include "gui/vault_ops/save_results.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "load/vault_load.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "vault/counters.hpp"
#include "vault/safety_net.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Counts the messages for which probe answers true. The tests run it over what a send handled, to
// show that a save reported exactly once.
std::size_t count_of(const std::vector<Message>& messages, auto probe) {
  std::size_t n = 0;
  for (const Message& m : messages) n += probe(m) ? 1 : 0;
  return n;
}

// A driver with a copy of the example vault open (three sources, the
// source counter at 3).
struct SourcesPanel : testing::ExampleVaultWindow {
  void SetUp() override {
    ExampleVaultWindow::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this check keeps
    // ws() from being used on a window that did not open.
    if (HasFatalFailure()) return;
    // The ids expected below rest on this: with three sources and the counter at 3, the next new
    // source is @S4@.
    ASSERT_EQ(ws().tree->sources.size(), 3u);
  }
  // The panel's own state, such as draft, search and open source. The stored records are in
  // ws().tree->sources.
  SourcesPanelState& panel() { return ws().sources; }
  std::string status_text() { return d.app().status ? d.app().status->text : std::string(); }
  // Opens a new source with `title` typed into it.
  void type_new_source(std::string id, std::string title) {
    d.send(m::NewSource{});
    // A fatal assertion here leaves the helper but not the calling test. It also keeps the lines
    // below from reaching into an absent draft.
    ASSERT_TRUE(panel().draft);
    panel().draft->id = std::move(id);
    panel().draft->title = std::move(title);
  }
  // Returns the messages handled on the way, the background job's SourceSaveDone among them, so
  // the tests can look at the disk and the graph straight afterwards.
  std::vector<Message> save() { return d.send(m::SaveSource{}); }
};

// Follows a new source from draft to disk. The id of blanks counts as none, so the counter goes
// from 3 to 4, the source is stored as @S4@ and its note becomes Sources/S4.md.
TEST_F(SourcesPanel, ABlankIdDrawsTheNextNumberFromTheCountersAndTheNoteIsWritten) {
  type_new_source("   ", "  Parish book of Lipowiec  ");
  panel().draft->url = " https://example.org/book ";
  panel().draft->author = "   ";
  // Read before the save, as the check below needs the old value to show that the revision grew.
  const Revision before = ws().data_revision;
  const auto handled = save();
  EXPECT_EQ(count_of(handled, [](const Message& m) { return m.get_if<m::SourceSaveDone>() != nullptr; }), 1u);

  ASSERT_TRUE(ws().tree->sources.contains("@S4@"));
  const Source& stored = ws().tree->sources.at("@S4@");
  EXPECT_EQ(stored.title, "Parish book of Lipowiec");
  EXPECT_EQ(stored.url, "https://example.org/book");
  // An author of blanks is stored as no value, not as an empty text.
  EXPECT_FALSE(stored.author);
  EXPECT_TRUE(ws().tree->source_mtimes.contains("@S4@"));
  EXPECT_GT(ws().data_revision, before);
  EXPECT_EQ(load_counters(vault).source, 4u);
  EXPECT_FALSE(panel().draft);
  EXPECT_FALSE(panel().pristine_draft);
  EXPECT_EQ(status_text(), lookup_text("msg.saved"));
  EXPECT_FALSE(vault_write_in_flight(vault)) << "the job ended its write session";

  // The note on disk reads back as the same record.
  const fs::path note = vault / "Sources" / "S4.md";
  ASSERT_TRUE(fs::exists(note));
  EXPECT_NE(slurp(note).find("Parish book of Lipowiec"), std::string::npos);

  // A second new source moves the counter on; the counter holds what it
  // issued even when the tree's own numbers are lower.
  Counters counters = load_counters(vault);
  // The highest id in the tree is now 4, so numbering from the tree would give @S5@. With the
  // counter at 20 the next source has to be @S21@.
  counters.source = 20;
  ASSERT_TRUE(write_counters_toml(counters, vault));
  type_new_source("", "Census of 1931");
  save();
  EXPECT_TRUE(ws().tree->sources.contains("@S21@"));
  EXPECT_TRUE(fs::exists(vault / "Sources" / "S21.md"));
}

TEST_F(SourcesPanel, EditingKeepsTheStoredIdAndEmptiedFieldsAreDropped) {
  d.send(m::EditSource{"@S1@"});
  ASSERT_TRUE(panel().draft);
  // The draft starts out equal to the pristine copy that is kept beside it.
  EXPECT_EQ(panel().draft, panel().pristine_draft);
  EXPECT_EQ(panel().draft->abbreviation, "PR Lipowiec");
  EXPECT_EQ(panel().draft->author, "") << "an absent value is the empty text";
  panel().draft->abbreviation = "  ";
  panel().draft->notes = "  seen in 2024 ";
  save();
  const Source& stored = ws().tree->sources.at("@S1@");
  // Three outcomes in one save: the blanked abbreviation is gone, the notes are trimmed, and the
  // repository, which was not touched, is kept.
  EXPECT_FALSE(stored.abbreviation);
  EXPECT_EQ(stored.notes, "seen in 2024");
  EXPECT_EQ(stored.repository, "Diocesan archive");
  EXPECT_EQ(ws().tree->sources.size(), 3u) << "no new id was drawn";
  EXPECT_EQ(load_counters(vault).source, 3u);
  const std::string text = slurp(vault / "Sources" / "S1.md");
  // The old abbreviation must be gone from the file as well, which shows that the save rewrites
  // the field in the note and does not just change the graph.
  EXPECT_EQ(text.find("PR Lipowiec"), std::string::npos) << text;
  EXPECT_NE(text.find("seen in 2024"), std::string::npos) << text;
  EXPECT_EQ(status_text(), lookup_text("msg.saved"));

  // Saving again, unchanged, is not taken for an outside edit of the note:
  // there is nothing to write, and the status says so.
  d.send(m::EditSource{"@S1@"});
  save();
  EXPECT_EQ(status_text(), lookup_text("msg.nothing_to_save"));
}

TEST_F(SourcesPanel, AnUnknownIdChangesNothingAndCancelLeavesTheEditorThenTheSource) {
  // No source has this id, so no draft is opened.
  d.send(m::EditSource{"@S99@"});
  EXPECT_FALSE(panel().draft);

  panel().open_source = "@S2@";
  d.send(m::EditSource{"@S2@"});
  ASSERT_TRUE(panel().draft);
  // Cancel works in two steps. With a draft open it drops the draft and its pristine copy and
  // keeps the source open; with no draft it closes the source.
  d.send(m::CancelSourceEdit{});
  EXPECT_FALSE(panel().draft);
  EXPECT_FALSE(panel().pristine_draft);
  EXPECT_EQ(panel().open_source, "@S2@");
  d.send(m::CancelSourceEdit{});
  EXPECT_FALSE(panel().open_source);
}

TEST_F(SourcesPanel, DeletionKeepsASafetyNetCopyAndTheSourceLeavesTheGraph) {
  const fs::path note = vault / "Sources" / "S3.md";
  // The content is read before the deletion, so the safety net copy can be compared with it in
  // full once the note is gone.
  const std::string before = slurp(note);
  panel().open_source = "@S3@";

  // What the opening reported (the copy reminder, say) is not the deletion's.
  d.app().status.reset();
  // DeleteSource just puts up the question. The file and the record go when ConfirmAccept answers
  // it.
  d.send(m::DeleteSource{"@S3@"});
  ASSERT_TRUE(ws().overlay);
  const auto* confirm = std::get_if<ConfirmOverlay>(&*ws().overlay);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title, lookup_text("sources.delete"));
  EXPECT_EQ(confirm->body, lookup_text("msg.delete_confirm_source") + " — Census of 1921");
  EXPECT_TRUE(fs::exists(note)) << "nothing goes before the answer";

  d.send(m::ConfirmAccept{});
  EXPECT_FALSE(fs::exists(note));
  EXPECT_FALSE(ws().tree->sources.contains("@S3@"));
  // The stored file time has to go along with the record, or the tree would keep an entry for a
  // note that no longer exists.
  EXPECT_FALSE(ws().tree->source_mtimes.contains("@S3@"));
  EXPECT_FALSE(panel().open_source);
  EXPECT_FALSE(d.app().status) << "a deletion that worked says nothing";
  // The copy sits under the session folder at the same relative path that the note had in the
  // vault.
  const fs::path kept = safety_net_session_path(vault) / "Sources" / "S3.md";
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_EQ(slurp(kept), before);
  EXPECT_FALSE(vault_write_in_flight(vault));

  // A new load of the vault does not bring it back.
  auto reread = read_family_tree(vault);
  ASSERT_TRUE(reread);
  EXPECT_FALSE(reread->sources.contains("@S3@"));
  EXPECT_EQ(reread->sources.size(), 2u);

  // An id the graph does not know touches no file.
  d.send(m::DeleteSourceConfirmed{"@S1@x"});
  EXPECT_TRUE(fs::exists(vault / "Sources" / "S1.md"));
}

TEST_F(SourcesPanel, DeletingTheSourceBeingEditedDropsTheEditor) {
  d.send(m::EditSource{"@S2@"});
  ASSERT_TRUE(panel().draft);
  // Sent directly, without the question, as this case is about what happens to an open editor.
  // Draft and pristine copy must both go with the source.
  d.send(m::DeleteSourceConfirmed{"@S2@"});
  EXPECT_FALSE(panel().draft);
  EXPECT_FALSE(panel().pristine_draft);
}

TEST_F(SourcesPanel, ASourceWithoutTitleIsNamedByItsIdInTheQuestion) {
  // Two cases follow. A source in the tree with an empty title leaves nothing after the dash; an
  // id that the tree does not hold is shown itself, as with @S77@.
  d.app().tree_mut().sources.at("@S2@").title.clear();
  d.send(m::DeleteSource{"@S2@"});
  const auto* confirm = std::get_if<ConfirmOverlay>(&*ws().overlay);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->body, lookup_text("msg.delete_confirm_source") + " — ");
  // Clears the first question, so the overlay found next can come just from the second send. The
  // confirm pointer is invalid from here until it is assigned again.
  ws().overlay.reset();
  d.send(m::DeleteSource{"@S77@"});
  confirm = std::get_if<ConfirmOverlay>(&*ws().overlay);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->body, lookup_text("msg.delete_confirm_source") + " — @S77@");
}

TEST_F(SourcesPanel, ANoteThatCannotBeWrittenIsReportedThroughTheSaveResult) {
  // A file where the Sources folder should be: no note can go under it.
  fs::remove_all(vault / "Sources");
  // The folder has to be removed first, as a file cannot take its path while it exists. Every
  // write below Sources then fails with a real file system error.
  spit(vault / "Sources", "not a folder");
  type_new_source("", "Lost book");
  const auto handled = save();
  ASSERT_EQ(count_of(handled, [](const Message& m) { return m.get_if<m::SourceSaveDone>() != nullptr; }), 1u);
  for (const Message& m : handled)
    if (const auto* done = m.get_if<m::SourceSaveDone>()) {
      // Each error is a pair: the title that names the note, then the reason. The status line
      // below is put together from both.
      ASSERT_EQ(done->errors.size(), 1u);
      EXPECT_EQ(done->errors[0].first, "Lost book");
      EXPECT_TRUE(done->errors[0].second.starts_with("IO error: ")) << done->errors[0].second;
      EXPECT_EQ(done->vault, vault);
    }
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_TRUE(status_text().starts_with("Failed to write the note “Lost book”: IO error: ")) << status_text();
  // A failed write does not take the new record back out of the graph.
  EXPECT_TRUE(ws().tree->sources.contains("@S4@")) << "the graph holds the source even so";
  EXPECT_FALSE(vault_write_in_flight(vault));
}

TEST_F(SourcesPanel, WritesAreRefusedWhileAnImportRunsAndTheDraftStays) {
  // The flag is set by hand, so no import has to run. Saving and confirmed deletion are both
  // expected to stop at it.
  d.app().import_progress.busy = true;
  type_new_source("", "During import");
  // The job count is read after the draft is filled in, so that a difference could come just from
  // the save.
  const std::size_t jobs = d.tasks().jobs_run;
  save();
  EXPECT_EQ(d.tasks().jobs_run, jobs) << "no save job starts";
  EXPECT_EQ(status_text(), lookup_text("status.import_busy"));
  EXPECT_TRUE(panel().draft);
  EXPECT_EQ(ws().tree->sources.size(), 3u);
  EXPECT_EQ(load_counters(vault).source, 3u) << "no id was drawn";

  d.send(m::DeleteSourceConfirmed{"@S1@"});
  EXPECT_TRUE(ws().tree->sources.contains("@S1@"));
  EXPECT_TRUE(fs::exists(vault / "Sources" / "S1.md"));

  // Once the import is done the same draft saves.
  d.app().import_progress.busy = false;
  save();
  // The refused attempt used up no number, so the retry still gets @S4@.
  EXPECT_TRUE(ws().tree->sources.contains("@S4@"));
}

TEST_F(SourcesPanel, APendingMigrationAsksFirstAndWritesNothing) {
  // Unlike a running import, which is answered with a status text, a pending migration makes the
  // save put up a question. The draft stays and no job starts.
  d.app().migration_pending = true;
  type_new_source("", "Waits");
  const std::size_t jobs = d.tasks().jobs_run;
  save();
  EXPECT_EQ(d.tasks().jobs_run, jobs);
  ASSERT_TRUE(ws().overlay);
  EXPECT_EQ(std::get<ConfirmOverlay>(*ws().overlay).title, lookup_text("confirm.migrate_title"));
  EXPECT_TRUE(panel().draft);
  ws().overlay.reset();
  // A deletion that was already confirmed is held back in the same way.
  d.send(m::DeleteSourceConfirmed{"@S1@"});
  EXPECT_TRUE(ws().tree->sources.contains("@S1@"));
}

// Sends each setting once and reads it back from the panel. BrowseScope and PeopleScope are kept
// in separate fields, scope and people_scope.
TEST_F(SourcesPanel, TheDispatcherStoresThePanelSettings) {
  d.send(m::SourcesSearch{"lipo"});
  d.send(m::CitationStyle{CitationFormat::Chicago});
  d.send(m::BrowseScope{ListScope::All});
  d.send(m::SourcesQuickUncited{true});
  d.send(m::SourcesQuickNoMedia{true});
  d.send(m::SourcesGroup{SourceGrouping::Repository});
  d.send(m::PeopleScope{ListScope::All});
  EXPECT_EQ(panel().search, "lipo");
  EXPECT_EQ(panel().citation_style, CitationFormat::Chicago);
  EXPECT_EQ(panel().scope, ListScope::All);
  EXPECT_TRUE(panel().quick_uncited);
  EXPECT_TRUE(panel().quick_no_media);
  EXPECT_EQ(panel().group_by, SourceGrouping::Repository);
  EXPECT_EQ(panel().people_scope, ListScope::All);
}

// --- The helpers and the save's report, alone ---------------------------------------

TEST(SourceSaveHelpers, TrimmedNonempty) {
  // Trimming covers Unicode spaces as well as ASCII ones: a lone no-break space counts as empty,
  // and an em space and an ideographic space are cut from around the x. Spaces inside the text
  // stay.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {" \tword  ", "word"}, {"   ", std::nullopt}, {"\u00A0", std::nullopt},
      {"", std::nullopt},    {"a b", "a b"},        {"\u2003x\u3000", "x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trimmed_nonempty(in), out) << in;
}

// The id argument is taken as it is, spaces included, and the id in the fields is ignored. A blank
// title becomes an empty text while a blank url becomes no value, and the media and alias lists
// are copied unchanged.
TEST(SourceSaveHelpers, SourceFromEditorFieldsKeepsTheGivenIdAndCarriesTheLists) {
  SourceEditorFields fields;
  fields.id = "@S1@";  // not read
  fields.title = "   ";
  fields.url = "   ";
  fields.call_number = " AD 14 ";
  fields.media = {"media/a.jpg", "media/b.pdf"};
  fields.aliases = {"Old name"};
  const Source source = source_from_editor_fields(fields, " @S9@ ");
  EXPECT_EQ(source.id, " @S9@ ");
  EXPECT_EQ(source.title, "");
  EXPECT_FALSE(source.url);
  EXPECT_EQ(source.call_number, "AD 14");
  EXPECT_EQ(source.media, fields.media);
  EXPECT_EQ(source.aliases, fields.aliases);
  // Opening the saved source again gives the same fields, trimmed.
  const SourceEditorFields again = SourceEditorFields::from_source(source);
  EXPECT_EQ(again.call_number, "AD 14");
  EXPECT_EQ(again.url, "");
}

TEST(SourceSaveJob, AJobThatDidNotCompleteReportsOneFailureWithoutANote) {
  // The unexpected value stands for a job that ended without a result. No note can be named then,
  // so the single error has an empty first part and just the reason.
  const Message m = source_save_result_message("/vault", std::unexpected(std::string("task 3 panicked")));
  const auto* done = m.get_if<m::SourceSaveDone>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->errors, (TextPairs{{"", "task 3 panicked"}}));
  EXPECT_TRUE(done->warnings.empty());
  EXPECT_EQ(done->vault, fs::path("/vault"));
}

// Runs the report functions on a bare App, without a vault or driver. The fake clock is set before
// any report is made.
struct SaveReport : ::testing::Test {
  App app;
  void SetUp() override { app.clock = std::make_shared<FakeClock>(); }
  std::string text() const { return app.status ? app.status->text : std::string(); }
};

TEST_F(SaveReport, FailuresAndWarningsMakeTheirLines) {
  // An empty list of failures leaves the status unset.
  report_note_write_failures(app, {});
  EXPECT_FALSE(app.status);
  report_note_write_failures(app, {{"Sources/S1.md", "IO error: denied"}});
  EXPECT_EQ(text(), "Failed to write the note “Sources/S1.md”: IO error: denied");
  EXPECT_TRUE(app.status->is_error());
  // With several failures the line gives the count, grouped as 1,234, and names just the first
  // one, which is why the first entry differs from the rest.
  TextPairs many(1234, TextPair{"a.md", "x"});
  many[0] = {"first.md", "boom"};
  report_note_write_failures(app, many);
  EXPECT_EQ(text(), "Failed to write 1,234 notes — first: “first.md”: boom");

  // A new App, as the first one still holds an error status and the last check here needs a status
  // that is not an error.
  App fresh;
  fresh.clock = std::make_shared<FakeClock>();
  show_saved_status(fresh, "Saved.", {});
  EXPECT_EQ(fresh.status->text, "Saved.");
  // The line names the old note that stayed behind but leaves out the reason, here busy.
  show_saved_status(fresh, "Saved.", {{"Persons/old.md", "busy"}});
  EXPECT_EQ(fresh.status->text, "Saved. · the old note “Persons/old.md” could not be removed");
  // Three warnings name the first note and count the others: 3 - 1 gives (+2).
  show_saved_status(fresh, "Saved.", {{"a.md", ""}, {"b.md", ""}, {"c.md", ""}});
  EXPECT_EQ(fresh.status->text, "Saved. · the old note “a.md” could not be removed (+2)");
  // The save itself worked, so old notes left behind do not turn the status into an error.
  EXPECT_FALSE(fresh.status->is_error());
}

}  // namespace
}  // namespace corvane::ui
