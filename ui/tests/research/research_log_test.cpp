// The research log's cases through the test driver, on a copy of the
// example vault (one question, @Q1@, about Zofia): questions created,
// edited, given a status, filtered and deleted, as notes on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "dates/gedcom_value.hpp"
#include "gui/panels/research_log.hpp"
#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "support/app_status.hpp"
#include "gui/app/today.hpp"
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

// Sends messages through the driver and then compares three places: the log state in the
// workspace, the tree in memory, and the notes and counter in the vault folder. NewResearch or
// EditResearchNote fills a draft, field messages change it by row position, and SaveResearch turns
// it into a note or CancelResearchEdit drops it. Deletion passes through an overlay that
// ConfirmAccept answers, or starts directly from DeleteResearchConfirmed. The ResearchRows cases
// at the end use no vault and call the conversions between typed rows and stored values directly.
struct ResearchLog : testing::ExampleVaultWindow {
  void SetUp() override {
    ExampleVaultWindow::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // next line would go on to use a workspace that may not exist.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ws().tree->research_notes.contains("@Q1@"));
  }
  ResearchLogState& log() { return ws().research_log; }
  // Dereferences the optional without a check, so a test must have a draft in hand before calling
  // this; after a save or a cancel, look at log().draft instead.
  ResearchDraft& draft() { return *log().draft; }
  std::string status_text() { return testing::status_text(d.app()); }
  // The vault as a fresh load reads it.
  FamilyTree reread() {
    // Goes back to the files and not to ws().tree, so a match proves what the note on disk holds.
    // A failed load is recorded as a failure and gives an empty tree, on which at() throws.
    auto tree = read_family_tree(vault);
    EXPECT_TRUE(tree);
    return tree ? std::move(*tree) : FamilyTree{};
  }
};

TEST_F(ResearchLog, ANewQuestionIsSavedUnderTheNextResearchIdAsANoteOnDisk) {
  d.send(m::NewResearch{});
  ASSERT_TRUE(log().draft);
  // Both sides are optionals and the draft is known to be there, so equality also proves that the
  // pristine copy exists and starts out the same.
  EXPECT_EQ(log().draft, log().pristine_draft);
  // The draft keeps the padding; the trim comes with the save, which is why the stored title below
  // is "Jan's emigration".
  d.send(m::ResearchField{ResearchFormField::Title, "  Jan's emigration "});
  d.send(m::ResearchField{ResearchFormField::Question, "When did Jan leave?"});
  // A conclusion of blanks must be stored as no conclusion at all, not as an empty or padded text.
  d.send(m::ResearchField{ResearchFormField::Conclusion, "   "});
  // The search text has to be non-empty first, or the check after the add would pass without the
  // add having cleared anything.
  d.send(m::ResearchPeopleSearch{"jan"});
  d.send(m::ResearchAddPerson{"@I16@"});
  EXPECT_EQ(draft().people_search, "");
  d.send(m::ResearchAddLog{});
  // Row 0 is a text without a date and is kept with no date; row 1, a date without a text, is not.
  // One entry is therefore expected in the saved log.
  d.send(m::ResearchLogText{0, "Wrote to the archive"});
  d.send(m::ResearchAddLog{});
  d.send(m::ResearchLogDate{1, "2024-05-01"});  // a date without text is dropped
  d.send(m::ResearchAddAttempt{});
  {
    // Taken from the App's own clock and zero-padded, so the expected text has the form 2024-05-01
    // and does not depend on a second clock.
    const CivilDate today = local_today(*d.app().clock);
    EXPECT_EQ(draft().attempts[0].date, fmt::format("{:04}-{:02}-{:02}", today.year, today.month, today.day))
        << "the local day of the App's clock";
  }
  d.send(m::ResearchAttemptField{0, AttemptField::Portal, " Geneteka "});
  d.send(m::ResearchAttemptField{0, AttemptField::YearFrom, "1899"});
  // Years stay plain text in the draft. On saving, "1899" becomes the number 1899, while "19o3"
  // has a letter in it and becomes no year; the rest of the attempt is kept.
  d.send(m::ResearchAttemptField{0, AttemptField::YearTo, "19o3"});
  d.send(m::ResearchAttemptField{0, AttemptField::Found, "[[Census of 1921]]"});
  // Death goes in before Birth, and the saved list is expected in that same order, so the kinds
  // keep the order of choosing.
  d.send(m::ResearchAttemptKind{0, SearchKind::Death});
  d.send(m::ResearchAttemptKind{0, SearchKind::Birth});
  d.send(m::ResearchAddAttempt{});
  // A new attempt starts with today's date, so the date must be blanked before the row counts as
  // empty.
  d.send(m::ResearchAttemptField{1, AttemptField::Date, " "});  // left empty: dropped
  d.send(m::SaveResearch{});

  EXPECT_FALSE(log().draft);
  EXPECT_FALSE(log().pristine_draft);
  EXPECT_EQ(log().open_note, "@Q2@");
  // The counter holds the last number drawn: it stands at 1 for the vault's @Q1@, and this save
  // moves it to 2.
  EXPECT_EQ(load_counters(vault).research, 2u);
  EXPECT_EQ(status_text(), lookup_text("msg.saved"));
  // The file is read next, so the save must have finished its write by the time send returns.
  EXPECT_FALSE(vault_write_in_flight(vault));

  ASSERT_TRUE(fs::exists(vault / "Research" / "Q2.md"));
  const FamilyTree tree = reread();
  ASSERT_TRUE(tree.research_notes.contains("@Q2@"));
  const ResearchNote& note = tree.research_notes.at("@Q2@");
  EXPECT_EQ(note, ws().tree->research_notes.at("@Q2@")) << "the graph holds what the note says";
  EXPECT_EQ(note.title, "Jan's emigration");
  EXPECT_FALSE(note.conclusion);
  EXPECT_EQ(note.people, std::vector<std::string>{"@I16@"});
  ASSERT_EQ(note.log.size(), 1u);
  EXPECT_EQ(note.log[0].text, "Wrote to the archive");
  EXPECT_FALSE(note.log[0].date);
  ASSERT_EQ(note.searches.size(), 1u);
  const SearchAttempt& attempt = note.searches[0];
  EXPECT_EQ(attempt.portal, "Geneteka");
  EXPECT_EQ(attempt.kinds, (std::vector<SearchKind>{SearchKind::Death, SearchKind::Birth}));
  EXPECT_EQ(attempt.year_from, 1899);
  EXPECT_FALSE(attempt.year_to);
  const auto* found = std::get_if<SearchAttemptFound>(&attempt.outcome);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->target, CitationTarget(SourceId{"S3"})) << "the title names the one census source";

  // With two sources of that title the found text stays as typed.
  Source twin;
  twin.id = "@S8@";
  twin.title = "Census of 1921";
  // Only the tree in memory gets the twin; there is no note for it on disk. That is enough, as the
  // title is matched against the loaded tree.
  d.app().tree_mut().sources.emplace(twin.id, twin);
  d.send(m::NewResearch{});
  d.send(m::ResearchField{ResearchFormField::Question, "Which census?"});
  d.send(m::ResearchAddAttempt{});
  d.send(m::ResearchAttemptField{0, AttemptField::Found, "Census of 1921"});
  d.send(m::SaveResearch{});
  // A question without a title is saved too, and its number follows on from the @Q2@ saved above.
  EXPECT_EQ(log().open_note, "@Q3@");
  const auto& searches = ws().tree->research_notes.at("@Q3@").searches;
  ASSERT_EQ(searches.size(), 1u);
  // std::get throws if the attempt was stored as anything but a find. The expected target is the
  // text alternative, not a SourceId, because the title fits two sources.
  EXPECT_EQ(std::get<SearchAttemptFound>(searches[0].outcome).target, CitationTarget(std::string("Census of 1921")));
}

TEST_F(ResearchLog, EditingASolvedQuestionRewritesItsNoteUnderTheSameId) {
  d.send(m::OpenResearchNote{"@Q1@"});
  EXPECT_EQ(log().open_note, "@Q1@");
  d.send(m::EditResearchNote{"@Q1@"});
  ASSERT_TRUE(log().draft);
  // Opening the editor takes the note off the screen; the save below puts it back. The draft and
  // the open note are not shown together here.
  EXPECT_FALSE(log().open_note);
  EXPECT_EQ(draft().attempts.size(), 1u);
  // The stored year returns as text, since the form edits strings; an attempt that found nothing
  // gives an empty field and no placeholder.
  EXPECT_EQ(draft().attempts[0].year_from, "1898");
  EXPECT_EQ(draft().attempts[0].found, "");
  d.send(m::ResearchSetStatus{ResearchStatus::Solved});
  d.send(m::ResearchField{ResearchFormField::Conclusion, "Found in the 1900 register."});
  d.send(m::SaveResearch{});

  EXPECT_EQ(log().open_note, "@Q1@");
  EXPECT_EQ(load_counters(vault).research, 1u) << "no id was drawn";
  const std::string text = slurp(vault / "Research" / "Q1.md");
  EXPECT_NE(text.find("status: solved"), std::string::npos) << text;
  const FamilyTree tree = reread();
  // A size of one shows that the save replaced the question and left no second note beside it.
  EXPECT_EQ(tree.research_notes.size(), 1u);
  const ResearchNote& note = tree.research_notes.at("@Q1@");
  EXPECT_EQ(note.status, ResearchStatus::Solved);
  EXPECT_EQ(note.conclusion, "Found in the 1900 register.");
  // The attempt and the log entry were not touched in the editor, so they must survive the way
  // from note to draft and back.
  EXPECT_EQ(note.searches.size(), 1u);
  EXPECT_EQ(note.log.size(), 1u);

  // The list's filter and scope are the dispatcher's to store.
  d.send(m::ResearchStatusFilter{ResearchStatus::Solved});
  d.send(m::ResearchScope{ListScope::All});
  d.send(m::ResearchSearch{"zofia"});
  EXPECT_EQ(log().status_filter, ResearchStatus::Solved);
  EXPECT_EQ(log().scope, ListScope::All);
  EXPECT_EQ(log().search, "zofia");
  d.send(m::ResearchStatusFilter{std::nullopt});
  EXPECT_FALSE(log().status_filter);
}

TEST_F(ResearchLog, DeletionAsksKeepsASafetyNetCopyAndForgetsTheQuestion) {
  const fs::path note = vault / "Research" / "Q1.md";
  // Read before the deletion, because the text is compared in full with the safety copy once the
  // note itself is gone.
  const std::string before = slurp(note);
  // Set by hand so that the deletion has an open note to close; otherwise the later check on
  // open_note would prove nothing.
  log().open_note = "@Q1@";
  // What the opening reported (the copy reminder, say) is not the deletion's.
  d.app().status.reset();
  // This message only puts up the question. The file and the graph entry go when ConfirmAccept is
  // sent.
  d.send(m::DeleteResearch{"@Q1@"});
  ASSERT_TRUE(ws().overlay);
  const auto& confirm = std::get<ConfirmOverlay>(*ws().overlay);
  EXPECT_EQ(confirm.title, lookup_text("research_log.delete"));
  EXPECT_EQ(confirm.body, lookup_text("msg.delete_confirm_research") + " — Zofia's birth parents");
  d.send(m::ConfirmAccept{});

  EXPECT_FALSE(fs::exists(note));
  EXPECT_EQ(slurp(safety_net_session_path(vault) / "Research" / "Q1.md"), before);
  EXPECT_FALSE(ws().tree->research_notes.contains("@Q1@"));
  EXPECT_FALSE(log().open_note);
  EXPECT_FALSE(d.app().status);
  EXPECT_TRUE(reread().research_notes.empty());

  // A note the graph does not know is deleted all the same.
  spit(vault / "Research" / "Q9.md", "---\ntype: research\ntitle: Stray\n---\n");
  // The confirmed form skips the question. The stray file was written after the vault was loaded,
  // so the graph has no entry for it, and the deletion must work from the id alone.
  d.send(m::DeleteResearchConfirmed{"@Q9@"});
  EXPECT_FALSE(fs::exists(vault / "Research" / "Q9.md"));

  // An unknown question is named by the untitled text.
  d.send(m::DeleteResearch{"@Q5@"});
  EXPECT_EQ(std::get<ConfirmOverlay>(*ws().overlay).body,
            lookup_text("msg.delete_confirm_research") + " — " + lookup_text("research_log.untitled"));
}

TEST_F(ResearchLog, ANoteThatCannotBeWrittenIsReportedAndTheEditorComesBack) {
  // A plain file standing where the folder belongs makes the write below it fail, whatever
  // permissions the test process has.
  fs::remove_all(vault / "Research");
  spit(vault / "Research", "not a folder");
  d.send(m::NewResearch{});
  d.send(m::ResearchField{ResearchFormField::Title, " Lost "});
  d.send(m::SaveResearch{});
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  // Only the start is compared, as the text after "IO error: " depends on the system. The message
  // names the trimmed title.
  EXPECT_TRUE(status_text().starts_with("Failed to write the note “Lost”: IO error: ")) << status_text();
  // The id is drawn and the note is in the graph even though the write failed, so @Q2@ is both
  // open and present in the tree while the editor is back.
  EXPECT_EQ(log().open_note, "@Q2@");
  ASSERT_TRUE(log().draft) << "a failed write brings the editor back with the draft";
  // The draft that returns is the typed one with its spaces, not one rebuilt from the trimmed
  // note.
  EXPECT_EQ(log().draft->title, " Lost ");
  EXPECT_TRUE(ws().tree->research_notes.contains("@Q2@"));
}

TEST_F(ResearchLog, WritesAreRefusedWhileAnImportRuns) {
  // Only the flag is set; no import is running. Opening and filling a draft still work under it,
  // while saving and deleting are held back.
  d.app().import_progress.busy = true;
  d.send(m::NewResearch{});
  d.send(m::ResearchField{ResearchFormField::Title, "During import"});
  d.send(m::SaveResearch{});
  EXPECT_EQ(status_text(), lookup_text("status.import_busy"));
  EXPECT_TRUE(log().draft) << "the draft waits";
  EXPECT_FALSE(fs::exists(vault / "Research" / "Q2.md"));
  // The refusal comes before an id is drawn, so the counter stays at 1 and no number is lost.
  EXPECT_EQ(load_counters(vault).research, 1u);
  d.send(m::DeleteResearchConfirmed{"@Q1@"});
  EXPECT_TRUE(fs::exists(vault / "Research" / "Q1.md"));
  EXPECT_TRUE(ws().tree->research_notes.contains("@Q1@"));
}

TEST_F(ResearchLog, ListEditsIgnoreStalePositionsAndWorkOnlyOnADraft) {
  // With no draft open, row and field messages must do nothing, and above all must not create a
  // draft.
  d.send(m::ResearchAddLog{});
  d.send(m::ResearchField{ResearchFormField::Title, "no draft"});
  EXPECT_FALSE(log().draft);

  d.send(m::NewResearch{});
  d.send(m::ResearchAddLog{});
  d.send(m::ResearchAddLog{});
  d.send(m::ResearchRemoveLog{2});
  EXPECT_EQ(draft().log.size(), 2u) << "a position equal to the count is past the end";
  d.send(m::ResearchRemoveLog{1});
  EXPECT_EQ(draft().log.size(), 1u);
  d.send(m::ResearchLogText{5, "stale"});
  EXPECT_EQ(draft().log[0].text, "");

  d.send(m::ResearchAddPerson{"@I1@"});
  d.send(m::ResearchAddPerson{"@I2@"});
  d.send(m::ResearchPeopleSearch{"an"});
  d.send(m::ResearchAddPerson{"@I1@"});
  EXPECT_EQ(draft().people, (std::vector<std::string>{"@I1@", "@I2@"}));
  EXPECT_EQ(draft().people_search, "") << "only the search text changes";
  // Removal goes by position and not by id: 0 takes out @I1@ and leaves @I2@.
  d.send(m::ResearchRemovePerson{0});
  EXPECT_EQ(draft().people, std::vector<std::string>{"@I2@"});

  d.send(m::ResearchAddAttempt{});
  d.send(m::ResearchAttemptKind{0, SearchKind::Birth});
  // The same kind sent twice is a toggle: the first puts Birth in, the second takes it out.
  d.send(m::ResearchAttemptKind{0, SearchKind::Birth});
  EXPECT_TRUE(draft().attempts[0].kinds.empty());
  // One attempt exists, so 1 is already past the end, for a field edit as well as for a removal.
  d.send(m::ResearchAttemptField{1, AttemptField::Note, "stale"});
  d.send(m::ResearchRemoveAttempt{1});
  EXPECT_EQ(draft().attempts.size(), 1u);
  d.send(m::ResearchRemoveAttempt{0});
  EXPECT_TRUE(draft().attempts.empty());
}

TEST_F(ResearchLog, CancelReturnsToAnEditedQuestionAndClosesANewOne) {
  d.send(m::NewResearch{});
  d.send(m::CancelResearchEdit{});
  EXPECT_FALSE(log().draft);
  EXPECT_FALSE(log().open_note);

  d.send(m::EditResearchNote{"@Q1@"});
  // The change lives in the draft alone; after the cancel the graph's note must still have its old
  // title.
  d.send(m::ResearchField{ResearchFormField::Title, "changed"});
  d.send(m::CancelResearchEdit{});
  EXPECT_FALSE(log().draft);
  EXPECT_FALSE(log().pristine_draft);
  EXPECT_EQ(log().open_note, "@Q1@");
  EXPECT_EQ(ws().tree->research_notes.at("@Q1@").title, "Zofia's birth parents");

  // With no draft left, the same message steps back once more and closes the open note.
  d.send(m::CancelResearchEdit{});
  EXPECT_FALSE(log().open_note);
  // An id the graph does not know neither opens a note nor starts a draft.
  d.send(m::OpenResearchNote{"@Q7@"});
  d.send(m::EditResearchNote{"@Q7@"});
  EXPECT_FALSE(log().open_note);
  EXPECT_FALSE(log().draft);
}

// --- Conversions, alone --------------------------------------------------------------

TEST(ResearchRows, YearsAndEmptyAttempts) {
  // Outer blanks are trimmed, one sign is allowed and digits must follow. 2147483647 is the
  // largest year taken; one more gives no year and does not wrap round. An inner blank, as in "1
  // 850", also gives none.
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> years = {
      {"1850", 1850},        {" +20 ", 20},       {"-5", -5},       {"", std::nullopt},
      {"+", std::nullopt},   {"-", std::nullopt}, {"+-5", std::nullopt}, {"19o3", std::nullopt},
      {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"-2147483648", INT32_MIN},
      {"99999999999999999999999", std::nullopt},  {"1 850", std::nullopt},
  };
  for (const auto& [text, year] : years) {
    AttemptRowDraft row;
    row.year_from = text;
    EXPECT_EQ(search_attempt_from_row(row).year_from, year) << text;
  }

  AttemptRowDraft kind_only;
  // A kind on its own is carried over, and with the found field empty the outcome is negative.
  kind_only.kinds = {SearchKind::Marriage};
  const SearchAttempt kept = search_attempt_from_row(kind_only);
  EXPECT_EQ(kept.kinds, kind_only.kinds);
  EXPECT_TRUE(std::holds_alternative<SearchAttemptNegative>(kept.outcome));

  AttemptRowDraft found_id;
  // A typed id needs no source list: " @S5@ " is trimmed, loses its @ signs and becomes SourceId
  // "S5".
  found_id.found = " @S5@ ";
  const SearchAttempt with_id = search_attempt_from_row(found_id);
  const auto* found = std::get_if<SearchAttemptFound>(&with_id.outcome);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->target, CitationTarget(SourceId{"S5"}));

  const LogEntry entry = log_entry_from_row(LogRowDraft{"  ", " looked ", {}});
  EXPECT_FALSE(entry.date);
  EXPECT_EQ(entry.text, "looked");
}

TEST(ResearchRows, ADraftOfAStoredQuestionShowsFoundSourcesByTitleOnlyForAnExactKey) {
  std::unordered_map<std::string, Source> sources;
  Source census;
  census.id = "@S3@";
  census.title = "Census of 1921";
  sources.emplace(census.id, census);

  ResearchNote note;
  note.id = "@Q4@";
  note.title = "T";
  note.conclusion = std::nullopt;
  // The three targets are a text equal to a key of the map, a SourceId without the @ signs, and
  // free text. Only the first is looked up and shown by its title.
  for (CitationTarget target : {CitationTarget(std::string("@S3@")), CitationTarget(SourceId{"S3"}),
                                CitationTarget(std::string("Parish book 1820"))}) {
    SearchAttempt attempt;
    attempt.outcome = SearchAttemptFound{target};
    note.searches.push_back(attempt);
  }
  note.searches.push_back(SearchAttempt{});  // nothing found
  const ResearchDraft draft = ResearchDraft::from_note(note, sources);
  ASSERT_EQ(draft.attempts.size(), 4u);
  EXPECT_EQ(draft.attempts[0].found, "Census of 1921");
  EXPECT_EQ(draft.attempts[1].found, "S3") << "the bare id is no key of the vault's sources";
  EXPECT_EQ(draft.attempts[2].found, "Parish book 1820");
  EXPECT_EQ(draft.attempts[3].found, "");
  EXPECT_EQ(draft.conclusion, "");
  EXPECT_EQ(draft.people_search, "");
}

}  // namespace
}  // namespace corvane::ui
