// Record capture end to end on a copy of the example vault: the address in
// the link field, the source note written at once, the citation in the
// person's unsaved edit, and the archive search logged for a person.
#include "gui/handlers/record_capture.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "capture/geneteka_region.hpp"
#include "dates/gedcom_value.hpp"
#include "edit/draft.hpp"
#include "i18n/locale.hpp"
#include "support/citations.hpp"
#include "gui/app/today.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::source_dir;
using corvane::testing::spit;

// Ends with an ampersand so that a case can append its own parameters directly.
const std::string kGeneteka = "https://geneteka.genealodzy.pl/index.php?op=gt&lang=pol&";

// The born line is a whole line with its newline, or empty to leave the field out. The id is given
// bare and gets its @ signs here.
std::string person(std::string_view id, std::string_view given, std::string_view born_line) {
  return fmt::format("---\ntype: person\ngiven: {}\nmarried_name: Kos\n{}gedcom_id: '@{}@'\n---\n", given, born_line,
                     id);
}

// The id goes in twice, in the title and in the gedcom_id. Each question names I33, which is what
// ties it to Ewa.
std::string question(std::string_view id, std::string_view status) {
  return fmt::format("---\ntype: research\ntitle: Question {}\nstatus: {}\npeople:\n- '[[I33|Ewa Kos]]'\n"
                     "gedcom_id: '@{}@'\n---\n",
                     id, status, id);
}

// The example vault with three more persons: Adam (no birth date), Maria
// (born about 1849) and Ewa (born 1901, named on questions Q9 and Q10,
// open, and Q100, solved).
struct CaptureVault : ::testing::Test {
  // Filled in by the set-up callback, since the scratch home does not exist before the driver
  // makes it.
  fs::path vault;
  std::unique_ptr<testing::Driver> d;

  void SetUp() override {
    // Everything the App is to read at start-up is written in this callback, so it has to be done
    // before start() opens the vault.
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.root() / "Wrona family";
      fs::copy(source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
      spit(vault / "Persons" / "I31.md", person("I31", "Adam", ""));
      spit(vault / "Persons" / "I32.md", person("I32", "Maria", "born: abt 1849\n"));
      spit(vault / "Persons" / "I33.md", person("I33", "Ewa", "born: '1901'\n"));
      spit(vault / "Research" / "Q9.md", question("Q9", "open"));
      spit(vault / "Research" / "Q10.md", question("Q10", "open"));
      spit(vault / "Research" / "Q100.md", question("Q100", "solved"));
      // Lists the copied folder as a known vault, so that start() opens it, and turns off the
      // update check and automatic commits, which could otherwise interfere with the status line
      // or the files.
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = false\n[[vaults]]\nid = \"w\"\nname = \"Wrona\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
  }
  App& app() { return d->app(); }
  VaultWorkspace& ws() { return *d->app().workspace(); }
  // Gives a readable word when no status is set, so that failure messages can print it in any
  // state.
  std::string shown() const { return d->app().status ? d->app().status->text : "<none>"; }
  // Null means that the person has no edit open. The pointer leads into edit_states, so it is of
  // no use once that entry is removed.
  const PersonDraft* draft_of(const std::string& id) {
    auto it = ws().edit_states.find(id);
    return it == ws().edit_states.end() ? nullptr : &it->second.draft;
  }
  // Two steps as in the window: the address goes into the field first, and recording then reads it
  // from there.
  void capture(const std::string& url, const std::string& person_id) {
    d->send(m::CaptureUrlInput{url});
    d->send(m::CaptureRecord{person_id});
  }
};

using testing::cites;

TEST_F(CaptureVault, ABirthRecordOfOneYearFillsAnEmptyBirthDateAndCitesTheNewSource) {
  capture(kGeneteka + "bdm=B&w=14wm&from_date=1850&to_date=1850&search_lastname=Kos", "@I31@");

  // The counters held source 3: the new source is S4, in the graph and on disk.
  ASSERT_TRUE(ws().tree->sources.contains("@S4@")) << shown();
  // The tree is keyed by the id with its @ signs, while the helpers in this file take it bare.
  const Source& s = ws().tree->sources.at("@S4@");
  EXPECT_EQ(s.id, "@S4@");
  EXPECT_EQ(s.title, "Geneteka: births, warmińsko-mazurskie, 1850, Kos");
  // Searches every source note by content, so the test does not depend on how the new file is
  // named.
  bool on_disk = false;
  for (const auto& entry : fs::directory_iterator(vault / "Sources"))
    on_disk = on_disk || slurp(entry.path()).find("warmińsko-mazurskie, 1850, Kos") != std::string::npos;
  EXPECT_TRUE(on_disk);

  const PersonDraft* draft = draft_of("@I31@");
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->birth_date, "1850");
  // The citation belongs to the birth, so the person's general citations stay empty.
  EXPECT_EQ(draft->birth_citations, std::vector<SourceCitation>{cites("S4")});
  EXPECT_TRUE(draft->citations.empty());
  EXPECT_EQ(ws().selected_person, "@I31@");
  // The field is emptied after a successful capture; the failing cases further down keep the text.
  EXPECT_TRUE(ws().sources.capture_url.empty());
  EXPECT_EQ(shown(), "Source created: Geneteka: births, warmińsko-mazurskie, 1850, Kos");
  // The person's own note waits for the form's save.
  EXPECT_EQ(slurp(vault / "Persons" / "I31.md"), person("I31", "Adam", ""));
}

TEST_F(CaptureVault, TheDateIsFilledOnlyForOneYearAndOnlyWhenEmpty) {
  struct Case {
    std::string query;
    std::string person_id;
    std::string birth, death;  // "kept": as the person's note gives it
    bool on_birth, on_death, on_person;
  };
  // A span from 1850 to 1852 is cited but gives no date, while a single bound counts as one year.
  // Maria already has a birth date, so she gets the citation and keeps her date. With bdm=D the
  // date and citation go to the death, and with bdm=S the citation goes to the person as a whole.
  const Case cases[] = {
      {"bdm=B&from_date=1850&to_date=1852", "@I31@", "", "", true, false, false},
      {"bdm=B&to_date=1850", "@I31@", "1850", "", true, false, false},
      {"bdm=B&from_date=1850", "@I32@", "kept", "", true, false, false},
      {"bdm=D&from_date=1910&to_date=1910", "@I31@", "", "1910", false, true, false},
      {"bdm=S&from_date=1870&to_date=1870", "@I31@", "", "", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Throws away the unsaved edit of the previous case. Otherwise the 1850 filled in for Adam
    // would still be there, and citations would add up.
    ws().edit_states.clear();
    // The expected date is taken from the tree and not written out, because the draft may show it
    // in another form than the note.
    const std::string kept = PersonDraft::from_person(ws().tree->persons.at(c.person_id), *ws().tree).birth_date;
    // Makes sure that a case expecting a kept date really has one to keep.
    ASSERT_FALSE(c.birth == "kept" && kept.empty());
    capture(kGeneteka + c.query, c.person_id);
    const PersonDraft* draft = draft_of(c.person_id);
    ASSERT_TRUE(draft) << shown();
    EXPECT_EQ(draft->birth_date, c.birth == "kept" ? kept : c.birth);
    EXPECT_EQ(draft->death_date, c.death);
    EXPECT_EQ(draft->birth_citations.size(), c.on_birth ? 1u : 0u);
    EXPECT_EQ(draft->death_citations.size(), c.on_death ? 1u : 0u);
    EXPECT_EQ(draft->citations.size(), c.on_person ? 1u : 0u);
  }
}

TEST_F(CaptureVault, AnUnknownAddressOrAMissingPersonKeepsTheTextAndDrawsNoId) {
  // Taken before the attempts, so that an id drawn and then thrown away would show up as a changed
  // counter file.
  const std::string counters = slurp(vault / "counters.toml");
  const std::size_t sources = ws().tree->sources.size();

  capture("https://example.org/record/1", "@I31@");
  EXPECT_EQ(shown(), lookup_text("capture.invalid_url"));
  EXPECT_TRUE(app().status->is_error());
  EXPECT_EQ(ws().sources.capture_url, "https://example.org/record/1");

  // Cleared so that the next check can tell that a missing person is passed over without any line,
  // unlike an unknown address.
  app().status.reset();
  capture(kGeneteka + "bdm=B", "@I999@");
  EXPECT_FALSE(app().status);
  EXPECT_EQ(ws().sources.capture_url, kGeneteka + "bdm=B");

  EXPECT_EQ(ws().tree->sources.size(), sources);
  EXPECT_EQ(slurp(vault / "counters.toml"), counters);
  // Neither attempt may leave an edit behind, not even an empty one.
  EXPECT_TRUE(ws().edit_states.empty());
}

TEST_F(CaptureVault, DuringAnImportTheCaptureIsRefused) {
  const std::size_t sources = ws().tree->sources.size();
  // Set directly, with no import running; the guard looks at this flag.
  app().import_progress.busy = true;
  capture(kGeneteka + "bdm=B&from_date=1850", "@I31@");
  EXPECT_EQ(shown(), lookup_text("status.import_busy"));
  EXPECT_EQ(ws().tree->sources.size(), sources);
  // Refusal comes before anything is written, so neither a source nor an edit is begun.
  EXPECT_FALSE(draft_of("@I31@"));
  app().import_progress.busy = false;
}

TEST_F(CaptureVault, CaptureSourceOpensANewDraftFromTheAddress) {
  d->send(m::CaptureUrlInput{"https://szukajwarchiwach.gov.pl/jednostka/-/jednostka/123"});
  // Set so that the check below can show that the open source makes way for the new draft.
  ws().sources.open_source = "@S1@";
  d->send(m::CaptureSource{});
  ASSERT_TRUE(ws().sources.draft);
  // An empty id marks a source that is not stored yet, unlike CaptureRecord, which creates its
  // source at once.
  EXPECT_EQ(ws().sources.draft->id, "");
  EXPECT_EQ(ws().sources.draft->title, "Szukaj w Archiwach: jednostka 123");
  EXPECT_EQ(ws().sources.draft->call_number, "jednostka 123");
  EXPECT_EQ(ws().sources.draft->author, "");
  // The untouched copy starts out equal to the draft, so a later difference between them means the
  // user changed something.
  EXPECT_EQ(ws().sources.pristine_draft, ws().sources.draft);
  EXPECT_FALSE(ws().sources.open_source);
  EXPECT_TRUE(ws().sources.capture_url.empty());

  d->send(m::SourceField{SourceFormField::Author, " Jan "});
  // Typed text is kept as it is, spaces included.
  EXPECT_EQ(ws().sources.draft->author, " Jan ");
  d->send(m::ViewSource{"@S2@"});
  EXPECT_FALSE(ws().sources.draft);
  EXPECT_FALSE(ws().sources.pristine_draft);
  EXPECT_EQ(ws().sources.open_source, "@S2@");
  // With no draft open, a field message must be ignored and must not create one.
  d->send(m::SourceField{SourceFormField::Title, "dropped"});
  EXPECT_FALSE(ws().sources.draft);
}

TEST_F(CaptureVault, PickingTheActiveCategoryAgainClearsTheFilter) {
  // The steps share one state and run in this order, since the third depends on the second: Civil
  // replaces Parish, and Civil again clears the filter.
  const std::pair<std::optional<std::string>, std::optional<std::string>> steps[] = {
      {"Parish", "Parish"}, {"Civil", "Civil"}, {"Civil", std::nullopt}, {"", ""}, {std::nullopt, std::nullopt},
  };
  for (const auto& [given, after] : steps) {
    d->send(m::SourcesCategory{given});
    EXPECT_EQ(ws().sources.category_filter, after);
  }
}

TEST_F(CaptureVault, LoggingAGenetekaSearchGoesToTheOpenQuestionWithTheSmallestId) {
  // The region is set through a free function and not in the App, so it is put back to nothing at
  // the end of the test.
  set_geneteka_voivodeship(std::string("14wm"));
  d->send(m::LogArchiveSearch{"@I33@", "Geneteka"});
  const auto& draft = ws().research_log.draft;
  ASSERT_TRUE(draft);
  // Q100 is solved and drops out. Of the two open ones Q10 wins because ids compare as text, where
  // the 1 of @Q10@ comes before the 9 of @Q9@.
  EXPECT_EQ(draft->id, "@Q10@");
  ASSERT_EQ(draft->attempts.size(), 1u);
  const AttemptRowDraft& a = draft->attempts.back();
  {
    const CivilDate today = local_today(*d->app().clock);
    EXPECT_EQ(a.date, fmt::format("{:04}-{:02}-{:02}", today.year, today.month, today.day))
        << "the local day of the App's clock";
  }
  EXPECT_EQ(a.portal, "Geneteka");
  EXPECT_EQ(a.place, "warmińsko-mazurskie");
  // Two years either side of the birth in 1901: 1899 to 1903.
  EXPECT_EQ(a.year_from, "1899");
  EXPECT_EQ(a.year_to, "1903");
  EXPECT_EQ(a.found, "");
  EXPECT_EQ(a.note, "Ewa Kos");
  EXPECT_TRUE(a.kinds.empty());
  ASSERT_TRUE(ws().research_log.pristine_draft);
  // The untouched copy lacks the new row, so the logged search counts as an unsaved change to the
  // question.
  EXPECT_TRUE(ws().research_log.pristine_draft->attempts.empty());

  // Another portal records no region; a person without a question and a
  // birth year starts a new one with empty years.
  d->send(m::LogArchiveSearch{"@I31@", "FamilySearch"});
  ASSERT_TRUE(ws().research_log.draft);
  const ResearchDraft& fresh = *ws().research_log.draft;
  EXPECT_EQ(fresh.id, "");
  EXPECT_EQ(fresh.title, "Searches: Adam Kos");
  // The new question names the person it was started for, so a later search can find it through
  // its people.
  EXPECT_EQ(fresh.people, std::vector<std::string>{"@I31@"});
  EXPECT_EQ(fresh.status, ResearchStatus::Open);
  ASSERT_EQ(fresh.attempts.size(), 1u);
  EXPECT_EQ(fresh.attempts[0].place, "");
  EXPECT_EQ(fresh.attempts[0].year_from, "");
  EXPECT_EQ(fresh.attempts[0].year_to, "");

  set_geneteka_voivodeship(std::nullopt);
}

TEST_F(CaptureVault, TheDeleteQuestionNamesTheRecordAfterAnEmDash) {
  // The App returns a task, which the driver has to run before the overlay is looked at. The
  // second argument is a text key and the third the record's own name.
  d->run(app().confirm_delete_named("Delete?", "msg.delete_confirm_research", "Old question",
                              m::DeleteResearchConfirmed{"@Q9@"}));
  ASSERT_TRUE(ws().overlay);
  const auto* confirm = std::get_if<ConfirmOverlay>(&*ws().overlay);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title, "Delete?");
  // The translated question comes first, then the dash and the name as given.
  EXPECT_EQ(confirm->body, lookup_text("msg.delete_confirm_research") + " \u2014 Old question");
}

}  // namespace
}  // namespace corvane::ui
