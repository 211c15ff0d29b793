/*
 * Exercises guarded note writing and removal on real files in a temporary vault folder. A test
 * opens a VaultWriteSession on the folder, passes a renderer and the state the note was loaded in,
 * and then reads both the NoteWriteOutcome and the disk. The outcome sorts results into written,
 * unchanged, skipped, removed, already absent, failed and conflicting, and the report functions
 * draw paths, errors and failure lists from it. Two rules run through the tests: the session begun
 * last wins, and a note changed from outside since it was loaded is neither overwritten nor
 * removed.
 */
#include "edit/note_writes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "test_support.hpp"
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace note_writes_test {

namespace fs = std::filesystem;
using namespace corvane;




// Notes these tests create: nothing loaded to compare with.
const LoadedNoteState kNew = LoadedNoteState::unchecked();

// The text is captured by value, so the renderer stays valid after the parameter is gone. Going
// through write_note_if_changed is what lets a repeated text end up as unchanged instead of
// written.
NoteRenderer text_renderer(std::string text) {
  return [text](const NoteWriterContext& context, std::string_view rel) {
    return write_note_if_changed(context.root / fs::path(std::string(rel)), text, context.skip_flush);
  };
}

// Fails without touching the disk, so the handling of an IO error can be tested on a healthy file
// system.
NoteRenderer failing_renderer() {
  return [](const NoteWriterContext&, std::string_view) {
    return NoteWriteResult{std::unexpected(NoteWriteError{NoteWriteError::Kind::Io, "disk full"})};
  };
}

// Gives each test a vault folder of its own. The process id and the test name are both part of the
// folder name, so tests run side by side in several processes do not share files. The folder is
// also cleared before use, in case an earlier run ended before its TearDown.
class NoteWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("corvane-notewrites-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};


TEST_F(NoteWritesTest, LaterSessionWinsAndSameSessionMayRewrite) {
  auto early = VaultWriteSession::unregistered(root_);
  auto late = VaultWriteSession::unregistered(root_);
  NoteWriteOutcome late_out, early_out;
  // The later session writes first and the earlier one second, which shows that the order in which
  // sessions began decides, not the order of the calls. With kNew there is no loaded state to
  // compare, so the second write can only be skipped, not reported as a conflict.
  write_note_guarded(late, "Persons/A.md", "@I1@", "A", text_renderer("late\n"), late_out, kNew);
  write_note_guarded(early, "Persons/A.md", "@I1@", "A", text_renderer("early\n"), early_out, kNew);
  EXPECT_EQ(corvane::testing::slurp(root_ / "Persons/A.md"), "late\n");
  EXPECT_EQ(early_out.skipped, std::vector<std::string>{"Persons/A.md"});
  EXPECT_TRUE(early_out.written.empty());

  // One session writing one note twice performs both writes; a backslash
  // spelling of the path is the same note.
  write_note_guarded(late, "Persons\\..\\Persons/A.md", "@I1@", "A", text_renderer("x\n"), late_out, kNew);
  EXPECT_EQ(late_out.failed.size(), 1u);  // ".." is refused outright
  write_note_guarded(late, "Persons/A.md", "@I1@", "A", text_renderer("again\n"), late_out, kNew);
  EXPECT_EQ(corvane::testing::slurp(root_ / "Persons/A.md"), "again\n");
  // One outcome gathers the results of several calls: the first text and "again" count as written,
  // the refused path between them does not.
  ASSERT_EQ(late_out.written.size(), 2u);
  EXPECT_EQ(late_out.written[1], (WrittenNote{"@I1@", "A", "Persons/A.md"}));

  // The same bytes again: unchanged, not staged.
  write_note_guarded(late, "Persons/A.md", "@I1@", "A", text_renderer("again\n"), late_out, kNew);
  EXPECT_EQ(late_out.unchanged.size(), 1u);
  // A note written twice is listed twice, while the unchanged third attempt adds no path.
  EXPECT_EQ(note_write_report_paths(late_out), (std::vector<std::string>{"Persons/A.md", "Persons/A.md"}));
}

TEST_F(NoteWritesTest, FailuresAreLabelledAndCounted) {
  auto session = VaultWriteSession::unregistered(root_);
  NoteWriteOutcome out;
  // The label of a failure falls back when the title is blank: to the path if there is one (@I8@
  // is reported as Persons/B.md), otherwise to the id, as for @I7@ here. A title with text, such
  // as Carl, is used as it is.
  write_note_guarded(session, "", "@I7@", "  ", text_renderer("x"), out, kNew);
  write_note_guarded(session, "Persons/B.md", "@I8@", " \t", failing_renderer(), out, kNew);
  write_note_guarded(session, "Persons/C.md", "@I9@", "Carl", failing_renderer(), out, kNew);
  ASSERT_EQ(out.failed.size(), 3u);
  EXPECT_EQ(out.failed[0], (NoteWriteFailure{"@I7@", "empty note path (rel unresolved at submission)"}));
  EXPECT_EQ(out.failed[1], (NoteWriteFailure{"Persons/B.md", "IO error: disk full"}));
  EXPECT_EQ(out.failed[2].label, "Carl");

  // With a single failure the error carries the bare message, without the label in front.
  NoteWriteOutcome single;
  single.failed.push_back(out.failed[1]);
  auto error = note_write_report_error(single);
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(error.error().message, "IO error: disk full");

  std::vector<NoteWriteFailure> four(4, NoteWriteFailure{"L", "m"});
  // Up to three failures are spelled out and the rest only counted, so the fourth turns into
  // "(+1)". An empty list gives no summary at all, not an empty string.
  EXPECT_EQ(summarize_write_failures(std::vector<NoteWriteFailure>(four.begin(), four.begin() + 3)),
            "L: m; L: m; L: m");
  EXPECT_EQ(summarize_write_failures(four), "L: m; L: m; L: m; (+1)");
  EXPECT_EQ(summarize_write_failures({}), std::nullopt);
}

// A note the user made read-only (its folder still writable) is refused
// as the system refuses a write, and stays as it was, read-only; also for
// an administrator, whom the system would let write.
TEST_F(NoteWritesTest, AReadOnlyNoteIsRefusedAndLeftAsItIs) {
  const fs::path note = root_ / "Persons/I1.md";
  corvane::testing::spit(note, "mine\n");
  fs::permissions(note, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The mode is read back after the change, so the later comparison is with what the file really
  // had, whatever the umask left when it was created.
  const fs::perms mode = fs::status(note).permissions();
  auto session = VaultWriteSession::unregistered(root_);
  NoteWriteOutcome out;
  // Both writes share one session and one outcome: the refusal of the first note must not keep the
  // second from being saved.
  write_note_guarded(session, "Persons/I1.md", "@I1@", "Ann", text_renderer("saved\n"), out, kNew);
  write_note_guarded(session, "Persons/I2.md", "@I2@", "Bob", text_renderer("saved\n"), out, kNew);
  ASSERT_EQ(out.failed.size(), 1u);
  EXPECT_EQ(out.failed[0], (NoteWriteFailure{"Ann", "IO error: cannot write " + note.string() + ": Permission denied"}));
  EXPECT_EQ(corvane::testing::slurp(note), "mine\n");
  EXPECT_EQ(fs::status(note).permissions(), mode);
  EXPECT_EQ(corvane::testing::slurp(root_ / "Persons/I2.md"), "saved\n");
  // The same bytes ask for no write, so nothing is refused.
  NoteWriteOutcome same;
  write_note_guarded(session, "Persons/I1.md", "@I1@", "Ann", text_renderer("mine\n"), same, kNew);
  EXPECT_TRUE(same.failed.empty());
  EXPECT_EQ(same.unchanged.size(), 1u);
  fs::permissions(note, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(NoteWritesTest, UnsafePathsAreRefused) {
  // A sibling of the vault that the link "Linked" leads to. A write that followed the link would
  // leave a file here, which the emptiness check after the loop would catch.
  fs::path outside = root_.parent_path() / (root_.filename().string() + "-outside");
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, root_ / "Linked");
  auto session = VaultWriteSession::unregistered(root_);
  // The paths cover upward steps, absolute and drive-letter forms, an empty and a "." segment, a
  // linked folder and a path that ends in a slash. Each must fail for writing and for removal
  // alike, with exactly one entry in failed.
  for (std::string rel : {"../x.md", "/tmp/x.md", "Persons//x.md", "./x.md", "C:/x.md", "Persons/../../x.md",
                          "Linked/x.md", "Persons/"}) {
    NoteWriteOutcome out;
    write_note_guarded(session, rel, "id", "label", text_renderer("x"), out, kNew);
    EXPECT_EQ(out.failed.size(), 1u) << rel;
    EXPECT_TRUE(out.written.empty()) << rel;
    NoteWriteOutcome removal;
    remove_vault_note_file(session, rel, removal, kNew);
    EXPECT_EQ(removal.failed.size(), 1u) << rel;
  }
  EXPECT_TRUE(fs::is_empty(outside));
  fs::remove_all(outside);
}

TEST_F(NoteWritesTest, RemovalSortsResults) {
  corvane::testing::spit(root_ / "Persons/D.md", "d");
  auto session = VaultWriteSession::unregistered(root_);
  NoteWriteOutcome out;
  // The first removal brings a stamp that matches the file, so it goes through. The second expects
  // no file and finds none, which counts as already absent and not as a failure; its path is still
  // part of the report.
  remove_vault_note_file(session, "Persons/D.md", out, LoadedNoteState::of_file(root_ / "Persons/D.md"));
  remove_vault_note_file(session, "Persons/E.md", out, LoadedNoteState::absent());
  EXPECT_EQ(out.removed, std::vector<std::string>{"Persons/D.md"});
  EXPECT_EQ(out.already_absent, std::vector<std::string>{"Persons/E.md"});
  EXPECT_EQ(note_write_report_paths(out), (std::vector<std::string>{"Persons/D.md", "Persons/E.md"}));
  EXPECT_FALSE(fs::exists(root_ / "Persons/D.md"));
}

TEST_F(NoteWritesTest, OutsideEditAfterLoadIsAConflict) {
  fs::path note = root_ / "Persons/F.md";
  corvane::testing::spit(note, "as loaded\n");
  LoadedNoteState loaded = LoadedNoteState::of_file(note);

  // Someone edits the note in another program after it was loaded.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The new text differs in length and, after the pause, in time from the stamp taken above, so
  // the change shows in more than the bytes alone.
  corvane::testing::spit(note, "edited outside, longer text\n");

  auto session = VaultWriteSession::unregistered(root_);
  NoteWriteOutcome out;
  write_note_guarded(session, "Persons/F.md", "@I5@", "Fay", text_renderer("ours\n"), out, loaded);
  EXPECT_EQ(corvane::testing::slurp(note), "edited outside, longer text\n");
  EXPECT_TRUE(out.written.empty());
  ASSERT_EQ(out.conflicts.size(), 1u);
  EXPECT_EQ(out.conflicts[0].rel_path, "Persons/F.md");
  // A conflict wrote nothing, so it adds no path to the report, yet it still turns the report into
  // an error that names the note.
  EXPECT_TRUE(note_write_report_paths(out).empty());
  auto error = note_write_report_error(out);
  ASSERT_FALSE(error.has_value());
  EXPECT_NE(error.error().message.find("Persons/F.md"), std::string::npos);

  // Removal is held back the same way.
  NoteWriteOutcome removal;
  remove_vault_note_file(session, "Persons/F.md", removal, loaded);
  EXPECT_EQ(removal.conflicts.size(), 1u);
  EXPECT_TRUE(fs::exists(note));

  // A note deleted outside after load is not brought back in silence.
  fs::remove(note);
  NoteWriteOutcome recreate;
  // The stamp says the file existed, so its absence now is itself a change from outside. With kNew
  // in place of the stamp nothing would be compared.
  write_note_guarded(session, "Persons/F.md", "@I5@", "Fay", text_renderer("ours\n"), recreate, loaded);
  EXPECT_EQ(recreate.conflicts.size(), 1u);
  EXPECT_FALSE(fs::exists(note));
}

TEST_F(NoteWritesTest, OwnEarlierWriteIsNotAConflict) {
  fs::path note = root_ / "Persons/G.md";
  corvane::testing::spit(note, "as loaded\n");
  LoadedNoteState loaded = LoadedNoteState::of_file(note);
  auto first = VaultWriteSession::unregistered(root_);
  NoteWriteOutcome out;
  write_note_guarded(first, "Persons/G.md", "@I6@", "G", text_renderer("first save\n"), out, loaded);
  // A later save still holding the stamp from the load.
  auto second = VaultWriteSession::unregistered(root_);
  // The stamp no longer fits the disk, since the first save replaced the text. It must pass all
  // the same, because that change was made by an earlier write session and not by another program.
  write_note_guarded(second, "Persons/G.md", "@I6@", "G", text_renderer("second save\n"), out, loaded);
  EXPECT_TRUE(out.conflicts.empty());
  EXPECT_EQ(out.written.size(), 2u);
  EXPECT_EQ(corvane::testing::slurp(note), "second save\n");

  // A new note expected absent, created meanwhile by someone else.
  corvane::testing::spit(root_ / "Persons/H.md", "someone else's\n");
  NoteWriteOutcome fresh;
  // absent() is a claim that no file exists, and it is checked: the file found here makes a
  // conflict. kNew makes no such claim, which is why other tests can write over a note with it.
  write_note_guarded(second, "Persons/H.md", "@I9@", "H", text_renderer("ours\n"), fresh, LoadedNoteState::absent());
  EXPECT_EQ(fresh.conflicts.size(), 1u);
  EXPECT_EQ(corvane::testing::slurp(root_ / "Persons/H.md"), "someone else's\n");
}

TEST_F(NoteWritesTest, EightThreadsLatestSessionWinsNoTornFiles) {
  // Sessions compete for shared notes from several threads. In the end each note must hold the
  // complete text of the latest session that wrote it, with no mixture of two texts and no helper
  // file left behind.
  constexpr int kThreads = 8;
  constexpr int kNotes = 12;
  std::vector<VaultWriteSession> sessions;
  // All sessions begin here, one after another and before any thread starts, so session t+1 is
  // later than session t however the threads are scheduled.
  for (int i = 0; i < kThreads; ++i) sessions.push_back(VaultWriteSession::unregistered(root_));
  // Thread t writes notes t .. t+5 (mod kNotes): every note is shared by several sessions.
  auto notes_of = [](int t) {
    std::vector<int> out;
    // The numbers wrap round: thread 7 takes notes 7 to 11 and then 0.
    for (int k = 0; k < 6; ++k) out.push_back((t + k) % kNotes);
    return out;
  };
  auto body_of = [](int t) {
    // Each line names its thread, so a file pieced together from two bodies cannot equal either.
    // At 256 KiB or more, the writes also have time to overlap.
    std::string line = "session " + std::to_string(t) + " ";
    std::string body;
    while (body.size() < 256 * 1024) body += line + "\n";
    return body;
  };
  // Holds every thread until all have built their text, so that the writes start together.
  std::barrier start(kThreads);
  // One outcome per thread, sized before the threads start: no two threads touch the same element,
  // and the vector does not grow under them.
  std::vector<NoteWriteOutcome> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto order = notes_of(t);
      // Seeded with the thread number, so the threads visit their notes in different orders.
      std::mt19937 rng(static_cast<unsigned>(t));
      std::shuffle(order.begin(), order.end(), rng);
      std::string body = body_of(t);
      start.arrive_and_wait();
      for (int n : order) {
        write_note_guarded(sessions[t], "Persons/N" + std::to_string(n) + ".md", "id", "label", text_renderer(body),
                           outcomes[t], kNew);
      }
    });
  }
  for (auto& th : threads) th.join();

  for (int n = 0; n < kNotes; ++n) {
    // The last match is the highest t and so the latest session. Note 0 is written by threads 0
    // and 7, so 7 must win; note 3 is written by threads 0 to 3, so 3 wins.
    int winner = -1;
    for (int t = 0; t < kThreads; ++t) {
      auto ns = notes_of(t);
      if (std::find(ns.begin(), ns.end(), n) != ns.end()) winner = t;  // sessions begun in t order
    }
    ASSERT_GE(winner, 0);
    EXPECT_EQ(corvane::testing::slurp(root_ / ("Persons/N" + std::to_string(n) + ".md")), body_of(winner)) << n;
  }
  // Each of the 8 * 6 = 48 calls must end in exactly one of these lists. Skipped is a proper
  // result here: a later session had already written the note.
  std::size_t total = 0;
  for (const auto& out : outcomes) {
    EXPECT_TRUE(out.failed.empty());
    total += out.written.size() + out.unchanged.size() + out.skipped.size();
  }
  EXPECT_EQ(total, static_cast<std::size_t>(kThreads * 6));
  for (const auto& entry : fs::directory_iterator(root_ / "Persons"))
    EXPECT_EQ(entry.path().extension(), ".md") << "left behind: " << entry.path();
}

// Two processes append lines to one note, each from the state it read: a
// write of either that the other overtook after the check is a conflict,
// never a silent overwrite, so every line arrives exactly once.
TEST_F(NoteWritesTest, TwoProcessesAppendingToOneNoteLoseNoLine) {
  constexpr int kProcesses = 2;
  constexpr int kAppends = 300;
  const std::string rel = "Research/Log.md";
  const fs::path note = root_ / rel;
  corvane::testing::spit(note, "");
  EXPECT_TRUE(corvane::testing::run_in_child_processes(kProcesses, [&](int p) {
    // The counter moves only after a successful write, so a conflict repeats the same line with
    // freshly read text. That is what makes 300 lines per process certain once the loop ends.
    for (int i = 0; i < kAppends;) {
      // The stamp before the text: a change between the two reads as a conflict.
      LoadedNoteState loaded = LoadedNoteState::of_file(note);
      std::string text = corvane::testing::slurp(note) + fmt::format("process {} line {}\n", p, i);
      auto session = VaultWriteSession::unregistered(root_);
      NoteWriteOutcome out;
      write_note_guarded(session, rel, "@Q1@", "Log", text_renderer(text), out, loaded);
      // Anything but a write or a conflict (a refused write) fails the test;
      // after a conflict the process reads the note again and retries.
      if (out.written.size() == 1) {
        ++i;
      } else if (out.conflicts.size() != 1) {
        return 1;
      }
    }
    return 0;
  }));
  // Every line holds its process and counter and is therefore unique. A lost line makes the map
  // smaller than 600, and a line added twice shows as a count above 1.
  std::map<std::string, int> seen;
  std::istringstream lines(corvane::testing::slurp(note));
  for (std::string line; std::getline(lines, line);) ++seen[line];
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kAppends));
  for (const auto& [line, times] : seen) EXPECT_EQ(times, 1) << line;
}

TEST_F(NoteWritesTest, PlaceNotes) {
  auto session = VaultWriteSession::unregistered(root_);
  PlaceNote place;
  place.id = "L12";
  place.name = "Kraków";
  place.aliases = {" Cracow ", "Kraków", ""};
  place.lat = 50.06;
  auto out = write_note_batch_places(session, place, kNew);
  ASSERT_EQ(out.written.size(), 1u);
  EXPECT_EQ(out.written[0].rel_path, "Places/L12.md");
  std::string text = corvane::testing::slurp(root_ / "Places/L12.md");
  EXPECT_EQ(text.find("source:"), std::string::npos);
  EXPECT_TRUE(text.ends_with("---\n\n# Kraków\n")) << text;
  EXPECT_NE(text.find("Cracow"), std::string::npos);

  // Rendering the same place again must give the same bytes, or this would be a write and not
  // unchanged.
  auto again = write_note_batch_places(session, place, kNew);
  EXPECT_EQ(again.unchanged.size(), 1u);

  // Without an id and a name the file name falls back to Place.md.
  PlaceNote nameless;
  auto third = write_note_batch_places(session, nameless, kNew);
  ASSERT_EQ(third.written.size(), 1u);
  EXPECT_EQ(third.written[0].rel_path, "Places/Place.md");
}

// When a piece already ends in punctuation, the first character of the separator is left out: "A."
// joined with ". " gives "A. B", and "Why?" with "; " gives "Why? B". Empty pieces at the front
// leave no separator, but one in the middle keeps both of its own, hence "A, , B".
TEST(JoinCitationParts, Cases) {
  struct Case {
    std::vector<std::string> pieces;
    std::string sep;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {{}, ", ", ""},
           {{"A", "B"}, ". ", "A. B"},
           {{"A.", "B"}, ". ", "A. B"},
           {{"", "", "A"}, ", ", "A"},
           {{"A", "", "B"}, ", ", "A, , B"},
           {{"Łódź", "B"}, "; ", "Łódź; B"},
           {{"Why?", "B"}, "; ", "Why? B"},
       }) {
    EXPECT_EQ(join_citation_parts(c.pieces, c.sep), c.expected);
  }
}

TEST_F(NoteWritesTest, ResearchNoteIsWrittenWithLinksAndUnknownIdsWriteNothing) {
  FamilyTree tree;
  Person anna = Person::create("@I1@");
  anna.name.given = "Anna";
  tree.persons.emplace(anna.id, anna);
  Source book;
  book.id = "@S2@";
  book.title = "Parish book";
  tree.sources.emplace(book.id, book);
  ResearchNote note;
  note.id = "@Q3@";
  note.title = "Where was Anna born?";
  note.people = {"@I1@"};
  SearchAttempt found;
  found.portal = "Archive";
  // The search names its source only by id, so the title in the expected link [[S2|Parish book]]
  // has to be looked up in the tree.
  found.outcome = SearchAttemptFound{parse_citation_target("@S2@")};
  note.searches.push_back(found);
  tree.research_notes.emplace(note.id, note);

  auto session = VaultWriteSession::unregistered(root_);
  NoteWriteOutcome out = write_note_batch_research(session, tree, "@Q3@", kNew);
  ASSERT_EQ(out.written.size(), 1u);
  // The file name is the id without its "@" signs: @Q3@ becomes Q3.md.
  EXPECT_EQ(out.written[0], (WrittenNote{"@Q3@", "Where was Anna born?", "Research/Q3.md"}));
  const std::string text = corvane::testing::slurp(root_ / "Research/Q3.md");
  EXPECT_NE(text.find("[[I1|Anna]]"), std::string::npos) << text;
  EXPECT_NE(text.find("[[S2|Parish book]]"), std::string::npos) << text;

  // An id the tree does not hold gives an empty outcome, not a failure, and creates no file.
  EXPECT_EQ(write_note_batch_research(session, tree, "@Q9@", kNew), NoteWriteOutcome{});
  EXPECT_FALSE(fs::exists(root_ / "Research/Q9.md"));
}

TEST_F(NoteWritesTest, FailureListHoldsFailuresThenConflicts) {
  NoteWriteOutcome out;
  out.failed.push_back(NoteWriteFailure{"Carl", "IO error: disk full"});
  // The title is blank, so the label of this conflict falls back to the path.
  out.conflicts.push_back(WrittenNote{"@S1@", " ", "Sources/S1.md"});
  out.skipped.push_back("Sources/S2.md");  // a later session's write: not a failure
  const auto failures = note_write_failures(out);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0], (NoteWriteFailure{"Carl", "IO error: disk full"}));
  EXPECT_EQ(failures[1].label, "Sources/S1.md");
  EXPECT_NE(failures[1].message.find("was changed on disk"), std::string::npos);
  EXPECT_TRUE(note_write_failures(NoteWriteOutcome{}).empty());
}

}  // namespace note_writes_test
