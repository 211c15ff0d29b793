// The note-by-note refresh on a small real vault, through the App driver:
// the batch limit, an import, stale events, one reload per batch, the
// relation check, and the search for the record of a removed note.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/vault.hpp"
#include "gui/state/refresh.hpp"
#include "gui/vault_ops/reload.hpp"
#include "load/vault_load.hpp"
#include "notes/changed_note.hpp"
#include "places/gazetteer.hpp"
#include "support/driver.hpp"
#include "support/simulated_messages.hpp"
#include "vault/watcher.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// `more` is pasted in as raw front matter between the given name and the id, so it must end with a
// line break or be empty. person(1, "Anna") yields the id '@I1@'; without `more` the note has no
// relations at all.
std::string person(int n, std::string_view given, std::string_view more = "") {
  return fmt::format("---\ntype: person\ngiven: {}\n{}gedcom_id: '@I{}@'\n---\n", given, more, n);
}

// The relation keys of a child of union 7, whose parents are unknown: the
// union's census and, for an adopted child, the child's kind.
std::string siblings_of_unknown_parents(bool adopted, bool census = true) {
  // The census lines and the child's kind are indented to sit inside the `unknown_parents` entry,
  // not beside it. With `adopted` and `census` both false only the union id is left, so two calls
  // that differ in one flag differ in exactly one relation key.
  return fmt::format("parent_unions:\n- U7\nunknown_parents:\n- union_id: U7\n{}{}",
                     census ? "  events:\n  - kind: census\n    date: '1890'\n" : "",
                     adopted ? "  child_kind: adoptive\n" : "");
}

using testing::count_reloaded;

// Anna alone; Jan and Ewa married with their son Adam; Olga, whose mother's
// link names no note; Lena and her adopted brother Emil, whose parents are
// unknown; a source and a research question; and 70 persons without
// relations for the batch limit.
struct Refresh : ::testing::Test {
  // Declared before `d`, whose set-up lambda assigns it: members are built in declaration order,
  // so the path must already exist whenever that lambda runs.
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Small family";
    spit(vault / "Persons/I1.md", person(1, "Anna"));
    // Jan and Ewa each name the other as spouse under the same union U1, and Adam names both as
    // parents. A change to one of the three can therefore touch the family the others share.
    spit(vault / "Persons/I2.md",
         person(2, "Jan", "sex: male\nmarriages:\n- spouse: '[[I3]]'\n  union_id: U1\n"));
    spit(vault / "Persons/I3.md",
         person(3, "Ewa", "sex: female\nmarriages:\n- spouse: '[[I2]]'\n  union_id: U1\n"));
    spit(vault / "Persons/I4.md", person(4, "Adam", "parents:\n- '[[I2]]'\n- '[[I3]]'\nparent_unions:\n- U1\n"));
    spit(vault / "Persons/I5.md", person(5, "Olga", "parents:\n- '[[Missing mother]]'\n"));
    spit(vault / "Persons/I6.md", person(6, "Lena", siblings_of_unknown_parents(false)));
    spit(vault / "Persons/I7.md", person(7, "Emil", siblings_of_unknown_parents(true)));
    // Ids 10 to 79 make 70 notes, enough to send one event each for the 65 and the 64 changes of
    // the batch limit test without touching a person who has relations.
    for (int n = 10; n < 80; ++n) spit(vault / fmt::format("Persons/I{}.md", n), person(n, fmt::format("P{}", n)));
    spit(vault / "Sources/S1.md", "---\ntype: source\ntitle: Register\ngedcom_id: '@S1@'\n---\n");
    spit(vault / "Research/Q1.md",
         "---\ntype: research\ntitle: Question\nquestion: Who?\nstatus: open\npeople:\n- '[[I1]]'\ngedcom_id: '@Q1@'\n---\n");
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"s\"\nname = \"Small\"\npath = \"{}\"\n",
        vault.string()));
  }};

  // A failed ASSERT here keeps gtest from running the test body, so the helpers below can
  // dereference the workspace without checking it.
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Goes through the workspace on every call, so it shows the tree as it is after a refresh. A
  // reference kept from before a message may belong to a tree that has since been replaced.
  const FamilyTree& tree() { return *ws().tree; }
  std::string given(int n) {
    auto it = tree().persons.find(fmt::format("@I{}@", n));
    return it == tree().persons.end() ? "<none>" : it->second.name.given.value_or("");
  }

  // The event the watcher makes of the note now at `rel`.
  TreeEvent updated(const std::string& rel) {
    // The note is read from disk at this moment, so the test must write or move the file before
    // calling this. The check has two halves: the read must succeed, and the note it returns must
    // not be null.
    auto note = read_changed_note(vault / rel);
    EXPECT_TRUE(note && *note) << rel;
    std::error_code ec;
    // The event carries the file's own write time, which makes it as new as the file and so not
    // one to be dropped. The error code form keeps a failing time query from throwing.
    return WatchUpdated{note ? *note : nullptr, fs::path(rel).stem().string(), rel, fs::last_write_time(vault / rel, ec)};
  }
  // Returns the messages handled because of the batch. Tests pass them to count_reloaded: 0 means
  // the events were applied note by note, 1 that one full read ran.
  std::vector<Message> send(std::vector<TreeEvent> events) {
    return d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
  }
  // The oracle of these tests: whatever way the events were applied, the tree must equal one read
  // from the folder now. It holds only when every change on disk has also been reported, so call
  // it after the events are sent. A failed ASSERT leaves just this helper, not the calling test.
  void expect_as_fresh_read() {
    auto fresh = read_family_tree(vault);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(tree().persons, fresh->persons);
    EXPECT_EQ(tree().families, fresh->families);
    EXPECT_EQ(tree().sources, fresh->sources);
    EXPECT_EQ(tree().research_notes, fresh->research_notes);
    EXPECT_EQ(tree().note_paths, fresh->note_paths);
    EXPECT_EQ(tree().note_titles, fresh->note_titles);
    EXPECT_EQ(tree().source_stems, fresh->source_stems);
    EXPECT_EQ(tree().research_stems, fresh->research_stems);
  }
};

TEST_F(Refresh, SixtyFourEventsApplyNoteByNoteSixtyFiveAreReadInFull) {
  std::vector<TreeEvent> events;
  // 10 up to and including 74 gives 65 events, one more than the limit.
  for (int n = 10; n < 75; ++n) {
    const std::string rel = fmt::format("Persons/I{}.md", n);
    spit(vault / rel, person(n, fmt::format("Q{}", n)));
    events.push_back(updated(rel));
  }
  // 65 events: nothing is applied; a full read starts.
  {
    Message batch = m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{events})};
    // The handler is called directly, not through the driver, so that the task it returns can be
    // held. This lets the test look between the start of the read and its result: the tree still
    // says "P10" until the task is run, then "Q10".
    auto task = reload_own_case(d.app(), batch);
    ASSERT_TRUE(task);
    EXPECT_TRUE(d.app().reload_in_flight);
    EXPECT_EQ(given(10), "P10");
    EXPECT_EQ(count_reloaded(d.run(std::move(*task))), 1u);
    EXPECT_EQ(given(10), "Q10");
  }
  // 64 events: each applied on its own, no read.
  for (int n = 10; n < 74; ++n) spit(vault / fmt::format("Persons/I{}.md", n), person(n, fmt::format("R{}", n)));
  events.clear();
  // 10 to 73 gives 64 events, exactly the limit, which still counts as a small batch. Note 74
  // keeps the "Q74" of the full read, on disk and in the tree.
  for (int n = 10; n < 74; ++n) events.push_back(updated(fmt::format("Persons/I{}.md", n)));
  // Taken before the batch is sent; an equal count afterwards shows that no background job ran,
  // which is stronger than finding no reload result among the messages.
  const std::size_t jobs = d.tasks().jobs_run;
  EXPECT_EQ(count_reloaded(send(std::move(events))), 0u);
  EXPECT_EQ(d.tasks().jobs_run, jobs);
  EXPECT_FALSE(d.app().full_reload_pending);
  EXPECT_EQ(given(10), "R10");
  // The last event of the batch, checked beside the first so that a loop stopping early would be
  // noticed.
  EXPECT_EQ(given(73), "R73");
  expect_as_fresh_read();
}

TEST_F(Refresh, ABatchDuringAnImportIsDropped) {
  spit(vault / "Persons/I1.md", person(1, "Hanna"));
  // Only the busy flag is set, no real import runs. Neither reload flag may be set afterwards, so
  // the batch is not queued for later either: the tree keeps "Anna" although the disk says
  // "Hanna".
  d.app().import_progress.busy = true;
  const Revision data = ws().data_revision;
  send({updated("Persons/I1.md"), WatchRemoved{"Persons/I4.md"}});
  EXPECT_EQ(given(1), "Anna");
  EXPECT_EQ(ws().data_revision, data);
  EXPECT_FALSE(d.app().full_reload_pending);
  EXPECT_FALSE(d.app().reload_in_flight);
}

TEST_F(Refresh, AnEventOlderThanItsFileIsDroppedButStillAsksForTheMigration) {
  spit(vault / "Persons/Anna Lis.md", person(1, "Hanna"));
  TreeEvent event = updated("Persons/Anna Lis.md");
  // Puts the event two seconds behind the file's own write time, as if the file had been written
  // again after the note was read. The content in the event is then out of date and must not reach
  // the tree.
  std::get<WatchUpdated>(event).modified = *std::get<WatchUpdated>(event).modified - std::chrono::seconds(2);
  const Revision data = ws().data_revision, graph = ws().tree_revision;
  // Checked first, because the expectation at the end means something only if this event is what
  // raised the flag.
  ASSERT_FALSE(d.app().migration_pending);
  send({std::move(event)});
  EXPECT_EQ(given(1), "Anna");
  EXPECT_EQ(ws().data_revision, data);
  EXPECT_EQ(ws().tree_revision, graph);
  EXPECT_TRUE(d.app().migration_pending) << "the note is not named after its id";
}

TEST_F(Refresh, AnUnchangedNoteMovesNothingAnEditedOneMovesBothRevisions) {
  const Revision data = ws().data_revision, graph = ws().tree_revision;
  // One note of each kind is reported with the content the tree already holds. Equal records must
  // leave both revisions alone; otherwise everything that depends on a revision would be worked
  // out again for nothing.
  send({updated("Persons/I1.md"), updated("Sources/S1.md"), updated("Research/Q1.md")});
  EXPECT_EQ(ws().data_revision, data);
  EXPECT_EQ(ws().tree_revision, graph);

  // Anna has no family, so changing her name and birth date touches no relation and the edit can
  // be applied without a full read. Her note keeps its file name, so the research question's link
  // to I1 still holds.
  spit(vault / "Persons/I1.md", person(1, "Hanna", "born: '1880'\n"));
  spit(vault / "Sources/S1.md", "---\ntype: source\ntitle: Register of births\ngedcom_id: '@S1@'\n---\n");
  EXPECT_EQ(count_reloaded(send({updated("Persons/I1.md"), updated("Sources/S1.md")})), 0u);
  EXPECT_GT(ws().data_revision, data);
  EXPECT_GT(ws().tree_revision, ws().data_revision) << "the graph revision is taken after the data revision";
  EXPECT_EQ(given(1), "Hanna");
  EXPECT_EQ(tree().sources.at("@S1@").title, "Register of births");
  EXPECT_FALSE(d.app().full_reload_pending);
  expect_as_fresh_read();
}

TEST_F(Refresh, TwoEventsThatAskForAFullReadStartOne) {
  // Both are named by a family.
  fs::remove(vault / "Persons/I2.md");
  fs::remove(vault / "Persons/I4.md");
  const std::size_t jobs = d.tasks().jobs_run;
  EXPECT_EQ(count_reloaded(send({WatchRemoved{"Persons/I2.md"}, WatchRemoved{"Persons/I4.md"}})), 1u);
  // Exactly one job for the two requests. The flag is down again afterwards, so no second read is
  // left waiting for the next tick.
  EXPECT_EQ(d.tasks().jobs_run, jobs + 1);
  EXPECT_FALSE(d.app().full_reload_pending);
  expect_as_fresh_read();
}

TEST_F(Refresh, RemovedNotes) {
  // A person without families is forgotten, title and all; no read.
  fs::remove(vault / "Persons/I1.md");
  fs::remove(vault / "Research/Q1.md");
  // The third path belongs to no record and must be passed over without asking for a read, even
  // between removals that do have one.
  EXPECT_EQ(count_reloaded(send({WatchRemoved{"Persons/I1.md"}, WatchRemoved{"Research/Q1.md"},
                                 WatchRemoved{"Persons/Nobody.md"}})),
            0u);
  EXPECT_FALSE(tree().persons.contains("@I1@"));
  EXPECT_FALSE(tree().note_titles.contains("@I1@"));
  EXPECT_FALSE(tree().research_notes.contains("@Q1@"));
  // A source moved into a subfolder of Sources under its name stays; only its path moves.
  fs::create_directories(vault / "Sources/old");
  // The move happens before the event for the old path is sent, so the search for the removed note
  // can find the file at its new place. The record then survives, and the data revision stays
  // because only the path differs.
  fs::rename(vault / "Sources/S1.md", vault / "Sources/old/S1.md");
  const Revision data = ws().data_revision;
  send({WatchRemoved{"Sources/S1.md"}});
  EXPECT_TRUE(tree().sources.contains("@S1@"));
  EXPECT_EQ(tree().note_paths.at("@S1@"), "Sources/old/S1.md");
  EXPECT_EQ(ws().data_revision, data);
  // ...and its event for the new place then changes nothing more.
  const Revision graph = ws().tree_revision;
  // The move is normally reported as two events. The first has already recorded the new path, so
  // the second finds nothing to change and leaves the graph revision as it was.
  send({updated("Sources/old/S1.md")});
  EXPECT_EQ(ws().tree_revision, graph);
  EXPECT_FALSE(d.app().full_reload_pending);
  expect_as_fresh_read();
}

TEST_F(Refresh, ARenamedSourceComesBackWhicheverEventComesFirst) {
  // Two renames in a row: S1 to Register with the removal first, then Register to Parish register
  // with the update first. The second round starts from the file the first one left, which is why
  // `from` depends on the flag.
  for (bool removed_first : {true, false}) {
    const std::string from = removed_first ? "Sources/S1.md" : "Sources/Register.md";
    const std::string to = removed_first ? "Sources/Register.md" : "Sources/Parish register.md";
    fs::rename(vault / from, vault / to);
    // updated() reads the file under its new name, so this must stand after the rename. The order
    // of the events is swapped later, without another read.
    std::vector<TreeEvent> events{WatchRemoved{from}, updated(to)};
    if (!removed_first) std::swap(events[0], events[1]);
    EXPECT_EQ(count_reloaded(send(std::move(events))), 0u);
    EXPECT_EQ(tree().source_stems.at("@S1@"), fs::path(to).stem().string()) << removed_first;
    expect_as_fresh_read();
  }
}

TEST_F(Refresh, ARenamedPersonNoteIsReadInFull) {
  // Other notes link to the person by the old name.
  fs::rename(vault / "Persons/I3.md", vault / "Persons/Ewa Lis.md");
  EXPECT_EQ(count_reloaded(send({updated("Persons/Ewa Lis.md"), WatchRemoved{"Persons/I3.md"}})), 1u);
  expect_as_fresh_read();
}

// --- The relation check -------------------------------------------------------

TEST_F(Refresh, TheRelationCheck) {
  // `text` is what stands on disk when the check runs and `full_read` the answer expected. The id
  // is given apart from the path because the two need not match: "Missing mother.md" holds person
  // 92.
  struct Case {
    const char* what;
    int id;
    std::string rel;
    std::string text;  // empty: no file
    bool full_read;
  };
  // Relations are compared by meaning, not by text: the same two parents in another order need no
  // read, while one parent fewer does. "Missing mother" has no relations of its own, but Olga's
  // parent link names that stem, so the new note would give Olga a parent.
  const Case cases[] = {
      {"a new note without relations", 90, "Persons/I90.md", person(90, "Nina"), false},
      {"a new note with a parent", 91, "Persons/I91.md", person(91, "Ola", "parents:\n- '[[I1]]'\n"), true},
      {"parents reordered", 4, "Persons/I4.md", person(4, "Adam", "parents:\n- '[[I3]]'\n- '[[I2]]'\nparent_unions:\n- U1\n"), false},
      {"a parent taken away", 4, "Persons/I4.md", person(4, "Adam", "parents:\n- '[[I3]]'\nparent_unions:\n- U1\n"), true},
      {"a note added to the marriage", 2, "Persons/I2.md",
       person(2, "Jan", "sex: male\nmarriages:\n- spouse: '[[I3]]'\n  union_id: U1\n  note: Happy\n"), true},
      {"a name edit beside the marriage", 2, "Persons/I2.md",
       person(2, "Johann", "sex: male\nmarriages:\n- spouse: '[[I3]]'\n  union_id: U1\n"), false},
      {"a name edit beside unknown parents", 7, "Persons/I7.md",
       person(7, "Emilio", siblings_of_unknown_parents(true)), false},
      {"unknown parents' census taken away", 7, "Persons/I7.md",
       person(7, "Emil", siblings_of_unknown_parents(true, false)), true},
      {"an adopted child made a birth child", 7, "Persons/I7.md", person(7, "Emil", siblings_of_unknown_parents(false)),
       true},
      {"the stem an unresolved parent link names", 92, "Persons/Missing mother.md", person(92, "Maria"), true},
      {"a note gone before the check", 1, "Persons/I1.md", "", false},
  };
  // The check is called directly and no event is sent, so the tree stays as loaded for all cases.
  // The file is deleted after each case, the fixture's own notes included; a new case should rely
  // on the loaded tree and its own file, not on other notes still being on disk.
  for (const Case& c : cases) {
    if (!c.text.empty()) spit(vault / c.rel, c.text);
    else fs::remove(vault / c.rel);
    EXPECT_EQ(person_note_needs_full_reload(tree(), vault, fmt::format("@I{}@", c.id), c.rel,
                                            fs::path(c.rel).stem().string()),
              c.full_read)
        << c.what;
    fs::remove(vault / c.rel);
  }
}

TEST(RefreshTitleTable, ASharedTitleGoesToTheSmallestId) {
  FamilyTree tree;
  // Three persons share one title, so four entries give a table of two. Ids compare as strings: at
  // the third character '1' comes before '2', so @I10@ wins over @I2@, although 2 is the smaller
  // number.
  tree.note_titles = {{"@I9@", "Jan Lis"}, {"@I10@", "Jan Lis"}, {"@I2@", "Jan Lis"}, {"@I3@", "Ewa"}};
  const PersonTitleTable table = person_title_table(tree);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at("Jan Lis"), "@I10@") << "byte order: \"@I10@\" < \"@I2@\"";
  EXPECT_EQ(table.at("Ewa"), "@I3@");
}

// --- Finding the record of a removed note --------------------------------------

TEST_F(Refresh, TheRecordOfARemovedPath) {
  // An empty `found` means that the path belongs to no record, which is a normal answer and not an
  // error.
  struct Case {
    const char* rel;
    std::optional<NoteRecordRef> found;
  };
  // The first three paths find one record of each kind. "Sources2/S1.md" guards against matching a
  // folder by its first letters, "Sources/S7.md" has the right folder but no record, and the empty
  // path must find nothing.
  const Case cases[] = {
      {"Sources/S1.md", NoteRecordRef{NoteKind::Source, "@S1@"}},
      {"Research/Q1.md", NoteRecordRef{NoteKind::Research, "@Q1@"}},
      {"Persons/I4.md", NoteRecordRef{NoteKind::Person, "@I4@"}},
      {"Sources2/S1.md", std::nullopt},
      {"Sources/S7.md", std::nullopt},
      {"Persons/Nobody.md", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(find_removed_note_record(tree(), c.rel), c.found) << c.rel;

  // A recorded path of a record that is gone names nothing, even where a
  // folder rule would find one.
  FamilyTree copy = tree();
  // The copy now holds this path twice, under @S1@ and under @S9@, and there is no source @S9@.
  // The answer expected is nothing, not a fall back to @S1@.
  copy.note_paths["@S9@"] = "Sources/S1.md";
  EXPECT_EQ(find_removed_note_record(copy, "Sources/S1.md"), std::nullopt);
}

TEST_F(Refresh, TheMovedNoteSearchPassesOverFilesOfAnotherId) {
  // Three files now bear the stem I1 outside Persons. A/I1.md is passed over because it holds id
  // 9; B and C both hold @I1@, and the answer is B, the first of the two by path. The file name
  // alone is thus not enough: the id inside must match.
  fs::remove(vault / "Persons/I1.md");
  spit(vault / "A/I1.md", person(9, "Not Anna"));
  spit(vault / "B/I1.md", person(1, "Anna"));
  spit(vault / "C/I1.md", person(1, "Anna again"));
  NoteFolderListings listings;
  EXPECT_EQ(find_moved_note(tree(), vault, {NoteKind::Person, "@I1@"}, listings), std::optional<std::string>("B/I1.md"));
  // Sources are looked for in Sources/ only, under the recorded stem too.
  spit(vault / "Other/S1.md", "---\ntype: source\ntitle: Register\ngedcom_id: '@S1@'\n---\n");
  // Neither file may be found yet: Other/S1.md has the right name and id but lies outside Sources,
  // and Kept.md has the right folder and id but a stem that is neither the id's nor the recorded
  // one.
  fs::rename(vault / "Sources/S1.md", vault / "Sources/Kept.md");
  EXPECT_EQ(find_moved_note(tree(), vault, {NoteKind::Source, "@S1@"}, listings), std::nullopt);
  d.app().tree_mut().source_stems["@S1@"] = "Kept";
  // A new listings object, so that nothing gathered by the earlier searches can shape this answer;
  // the only other difference is the recorded stem set just above.
  NoteFolderListings fresh;
  EXPECT_EQ(find_moved_note(tree(), vault, {NoteKind::Source, "@S1@"}, fresh),
            std::optional<std::string>("Sources/Kept.md"));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// Links a load ties by name, and ids two notes hold: after each outside
// change the refreshed tree is what a fresh read of the folder gives.
struct OutsideChange {
  // Becomes the suffix of the test's name, so it must be unique in the list and hold only letters,
  // digits and underscores, as gtest demands.
  const char* name;
  std::vector<std::string> removed;                               // files deleted
  std::vector<std::pair<std::string, std::string>> written;       // files written
};

// The folder starts with links that resolve and links that do not: S1 and I1 exist, S2 and I7 are
// named but have no note. Each change can thus break a link that held or complete one that
// dangled. No SetUp here; the test starts the driver itself.
struct RefreshAgreesWithARead : ::testing::TestWithParam<OutsideChange> {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Linked family";
    spit(vault / "Persons/I1.md", person(1, "Anna", "born_sources:\n- source: '[[S1|Register]]'\n  page: '4'\n"));
    spit(vault / "Persons/I2.md", person(2, "Jan", "born_sources:\n- source: '[[S2|Parish book]]'\n"));
    spit(vault / "Persons/I4.md", person(4, "Ewa"));
    // A second note of @I4@, with another given name, so the tree shows which of the two notes
    // won. The cases below edit the one that loses and delete the one that wins.
    spit(vault / "Persons/Ewa again.md", person(4, "Eva"));
    spit(vault / "Sources/S1.md", "---\ntype: source\ntitle: Register\ngedcom_id: '@S1@'\n---\n");
    spit(vault / "Research/Q1.md",
         "---\ntype: research\ntitle: Question\nquestion: Who?\nstatus: open\npeople:\n- '[[I1]]'\n- '[[I7]]'\n"
         "searches:\n- date: '2020'\n  outcome: found\n  source: '[[S1]]'\n- date: '2021'\n  outcome: found\n"
         "  source: '[[S2]]'\ngedcom_id: '@Q1@'\n---\n");
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"l\"\nname = \"Linked\"\npath = \"{}\"\n",
        vault.string()));
  }};
  const FamilyTree& tree() { return *d.app().workspace()->tree; }
};

TEST_P(RefreshAgreesWithARead, AfterTheChange) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const OutsideChange& change = GetParam();
  // Files are changed first and each event is built from the result, removals before writes. All
  // go out as one batch, so the refresh meets the folder in its final state.
  std::vector<TreeEvent> events;
  for (const auto& rel : change.removed) {
    fs::remove(vault / rel);
    events.push_back(WatchRemoved{rel});
  }
  for (const auto& [rel, text] : change.written) {
    spit(vault / rel, text);
    auto note = read_changed_note(vault / rel);
    ASSERT_TRUE(note && *note) << rel;
    std::error_code ec;
    events.push_back(WatchUpdated{*note, fs::path(rel).stem().string(), rel, fs::last_write_time(vault / rel, ec)});
  }
  d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
  // The test does not count reloads: a change may be applied note by note or by a full read, as
  // long as no request is left waiting and the tree equals a fresh one.
  EXPECT_FALSE(d.app().full_reload_pending);
  auto fresh = read_family_tree(vault);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(tree().persons, fresh->persons);
  EXPECT_EQ(tree().sources, fresh->sources);
  EXPECT_EQ(tree().research_notes, fresh->research_notes);
  // Compared once more note by note, so that a failure names the research note whose people
  // differ.
  for (const auto& [id, note] : fresh->research_notes)
    EXPECT_EQ(tree().research_notes.at(id).people, note.people) << id;
  EXPECT_EQ(tree().note_paths, fresh->note_paths);
  EXPECT_EQ(tree().note_titles, fresh->note_titles);
  EXPECT_EQ(tree().source_stems, fresh->source_stems);
}

// Two examples: writing I7 must complete the link Q1 already has to it, and deleting I4.md must
// hand @I4@ over to "Ewa again.md", turning the given name from "Ewa" to "Eva".
INSTANTIATE_TEST_SUITE_P(
    OutsideChanges, RefreshAgreesWithARead,
    ::testing::Values(
        OutsideChange{"NamedPersonDeleted", {"Persons/I1.md"}, {}},
        OutsideChange{"NamedPersonCreated", {}, {{"Persons/I7.md", person(7, "Olga")}}},
        OutsideChange{"CitedSourceDeleted", {"Sources/S1.md"}, {}},
        OutsideChange{"CitedSourceCreated", {}, {{"Sources/S2.md", "---\ntype: source\ntitle: Parish\ngedcom_id: '@S2@'\n---\n"}}},
        OutsideChange{"SecondNoteOfAnIdWritten", {}, {{"Persons/Anna again.md", person(1, "Hanna")}}},
        OutsideChange{"SecondSourceNoteOfAnIdWritten", {}, {{"Sources/Register copy.md", "---\ntype: source\ntitle: Copy\ngedcom_id: '@S1@'\n---\n"}}},
        OutsideChange{"LosingNoteOfAnIdEdited", {}, {{"Persons/Ewa again.md", person(4, "Evi")}}},
        OutsideChange{"WinningNoteOfAnIdDeleted", {"Persons/I4.md"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// `more` again needs its own closing line break. The id is written bare, as L1, without the @
// signs of person ids, and the name appears both in the front matter and as the heading.
std::string place_note(std::string_view id, std::string_view name, std::string_view more = "") {
  return fmt::format("---\ntype: place\nid: {}\nname: {}\n{}---\n\n# {}\n", id, name, more, name);
}

// Place notes another editor writes while the vault is open: the watcher's
// events put them into the place index as a fresh open of the folder does.
struct RefreshPlaces : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Placed family";
    spit(vault / "Persons/I1.md", person(1, "Anna", "born: '1850'\nborn_place: '[[L1|Lipowiec]]'\n"));
    spit(vault / "Places/L1.md", place_note("L1", "Lipowiec", "lat: 50.02\nlon: 20.11\nsource: manual\n"));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"p\"\nname = \"Placed\"\npath = \"{}\"\n",
        vault.string()));
  }};

  // The events the watcher's handler makes of the files at `rels`.
  std::vector<TreeEvent> watched(const std::vector<std::string>& rels) {
    // Runs the watcher's own handler on the given paths, with no waiting for the system to report
    // changes. The channel is drained until the first empty receive, so the events must be in it
    // by the time handle_watch_batch returns.
    auto [tx, rx] = make_watch_channel();
    WatchHandlerState state = make_watch_handler_state(vault, std::move(tx), read_changed_note, {});
    std::vector<fs::path> paths;
    for (const auto& rel : rels) paths.push_back(vault / rel);
    handle_watch_batch(state, paths);
    std::vector<TreeEvent> events;
    while (auto e = rx.try_receive()) events.push_back(std::move(*e));
    return events;
  }
};

TEST_F(RefreshPlaces, NewAndChangedPlaceNotesJoinTheIndexAsAFreshOpenReadsThem) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  // Good only up to the send: applying the batch may put another index in the workspace, so the
  // test fetches it again afterwards instead of reusing this reference.
  const Gazetteer& before = *d.app().workspace()->place_index;
  ASSERT_FALSE(before.entries.contains("L7"));
  // The file is named after the place while its id is L7, and York is an alias, so this one note
  // has to show up in the entries, the names, the aliases and the paths.
  spit(vault / "Places/Toronto.md",
       place_note("L7", "Toronto", "lat: 43.65\nlon: -79.38\nsource: manual\ncountry: Canada\naliases:\n- York\n"));
  spit(vault / "Places/L1.md", place_note("L1", "Lipowiec", "lat: 50.03\nlon: 20.12\nsource: manual\nregion: Małopolska\n"));
  std::vector<TreeEvent> events = watched({"Places/Toronto.md", "Places/L1.md"});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(count_reloaded(d.send(m::TreeEventsReceived{
                std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})})),
            0u);
  const Gazetteer& index = *d.app().workspace()->place_index;
  const Gazetteer fresh = load_place_index(vault);
  EXPECT_EQ(index.entries, fresh.entries);
  EXPECT_EQ(index.alias_index, fresh.alias_index);
  EXPECT_EQ(index.note_paths, fresh.note_paths);
  EXPECT_EQ(index.name_index, fresh.name_index);
  ASSERT_TRUE(index.entries.contains("L7"));
  // The person's place is unchanged; what is derived from places follows.
  EXPECT_TRUE(d.app().workspace()->tree->persons.contains("@I1@"));
}

TEST_F(RefreshPlaces, ThePlaceIndexsOwnNotesChangeNothingAndARemovedPlaceNoteForgetsNoPerson) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  // Keeps the pointer, not a copy of the contents. Comparing it later asks whether the workspace
  // still holds the very same index object, which equal contents alone would not prove.
  const auto held = d.app().workspace()->place_index;
  // A person not named after its id, titled as a place note is named.
  spit(vault / "Persons/Lipowiec.md", person(2, "Jan"));
  d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{watched({"Persons/Lipowiec.md"})})});
  ASSERT_TRUE(d.app().workspace()->tree->persons.contains("@I2@"));
  std::vector<TreeEvent> events = watched({"Places/L1.md"});
  ASSERT_EQ(events.size(), 1u);
  d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
  EXPECT_EQ(d.app().workspace()->place_index, held) << "an unchanged place note copied the index";
  // The path has the stem Lipowiec, just like the note of person @I2@, but another folder. Looking
  // up the removed record by stem alone would forget Jan.
  d.send(m::TreeEventsReceived{
      std::make_shared<const TreeEventBatch>(TreeEventBatch{{WatchRemoved{"Places/Lipowiec.md"}}})});
  EXPECT_TRUE(d.app().workspace()->tree->persons.contains("@I2@"));
}

}  // namespace
}  // namespace corvane::ui
