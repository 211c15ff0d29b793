/*
 * Tests the vault watch at three levels: the batch handler fed by hand, the debounced platform
 * watch on real folders, and the whole watcher with its event channel. The handler compares each
 * note's last-write time with its snapshot, reads changed notes through a replaceable reader and
 * sends update or removal records to the receiver. Tests on real folders wait with time limits,
 * and several write an end note so that unwanted records show up before its own. In the unseeded
 * tests the order of start, change, listing and seeding decides which records are due.
 */
#include "vault/watcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "git_test_support.hpp"
#include "logging.hpp"

namespace corvane::watcher_test {
namespace {

using namespace std::chrono_literals;
using testing_git::fresh_dir;
using testing_git::put;
namespace fs = std::filesystem;

// The handler tests stand in a reader whose "notes" are research notes
// titled with the file's text: "skip..." is not an accepted note;
// "broken..." fails to read.
std::expected<ChangedNotePtr, NoteReadError> stub_reader(const fs::path& path) {
  std::string text = testing_git::slurp(path);
  if (text.starts_with("broken"))
    return std::unexpected(NoteReadError{NoteReadError::Kind::Yaml, "mapping values are not allowed"});
  // An empty pointer is a read that succeeded on a note not wanted here: the handler sends no
  // record and logs nothing, whereas the error above becomes a warning.
  if (text.starts_with("skip")) return ChangedNotePtr{};
  ResearchNote note;
  note.title = text;
  return std::make_shared<const ChangedNote>(ChangedNote{std::move(note)});
}

// Turns a record into one line, so that whole batches can be compared as lists and a failure
// prints readable text. It expects the research notes the stub reader makes; std::get would throw
// on another kind of record.
std::string describe(const WatchEvent& e) {
  if (const auto* u = std::get_if<WatchUpdated>(&e))
    return "updated " + u->relative_path + " [" + u->file_stem + "] " +
           (u->note ? std::get<ResearchNote>(u->note->record).title : std::string("(place note)"));
  return "removed " + std::get<WatchRemoved>(e).relative_path;
}

// Takes what is already queued without waiting. That is enough for the handler tests, where the
// records are in the channel by the time handle_watch_batch returns.
std::vector<std::string> drain(WatchReceiver& rx) {
  std::vector<std::string> out;
  while (auto e = rx.try_receive()) out.push_back(describe(*e));
  return out;
}

class WatchHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = fresh_dir("watch");
    put(vault_ / "Persons" / "Ann.md", "ann");
  }
  void TearDown() override { fs::remove_all(vault_); }

  // The snapshot of last-write times is taken here, so it knows Ann.md from SetUp, while notes
  // written after this call are new to the handler. The sender moves into the state and the
  // receiver stays in the fixture, where a test can drop it.
  WatchHandlerState make_state() {
    auto [tx, rx] = make_watch_channel();
    rx_.emplace(std::move(rx));
    return make_watch_handler_state(vault_, std::move(tx), stub_reader);
  }
  // A rewrite soon after the first write can leave the same last-write time on a coarse clock, and
  // the handler would then skip the note. Moving the time forward makes sure the change is seen.
  void bump_time(const fs::path& p, int seconds = 5) {
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
  }

  fs::path vault_;
  std::optional<WatchReceiver> rx_;
};

TEST_F(WatchHandler, OnlyNotesOutsideSkippedFoldersAreRead) {
  auto state = make_state();
  // Four of these twelve give a record. The ending must be .md in lower case; Persons/.md has no
  // extension by the rules of std::filesystem, while .draft.md has one and the stem .draft. Names
  // of skipped folders count at any depth. A note directly in the vault's Places folder is
  // reported without being read, but a Places folder further down gives nothing.
  const char* paths[] = {"root.md",          "Persons/Bob.MD",     "Persons/x.markdown",
                         "Persons/.md",      "Persons/.draft.md",  ".git/x.md",
                         "a/.obsidian/b.md", "queries/q.md",       "deep/graph/g.md",
                         "Places/London.md", "Sources/Places/x.md", "Sources/S1.md"};
  std::vector<fs::path> batch;
  for (const char* p : paths) {
    put(vault_ / p, std::string("text of ") + p);
    batch.push_back(vault_ / p);
  }
  // Records come out in the order of the paths in the batch, so the list is compared unsorted.
  handle_watch_batch(state, batch);
  EXPECT_EQ(drain(*rx_), (std::vector<std::string>{
                             "updated root.md [root] text of root.md",
                             "updated Persons/.draft.md [.draft] text of Persons/.draft.md",
                             "updated Places/London.md [London] (place note)",
                             "updated Sources/S1.md [S1] text of Sources/S1.md",
                         }));
}

TEST_F(WatchHandler, PathOutsideTheVaultHasNoRelativePath) {
  auto state = make_state();
  const fs::path outside = fresh_dir("outside");
  put(outside / ".hidden" / "o.md", "outside");
  // Folder names are tested on the path relative to the vault. There is none here, so .hidden does
  // not stop the read, and the empty path leaves two spaces in the expected line.
  handle_watch_batch(state, std::vector<fs::path>{outside / ".hidden" / "o.md"});
  EXPECT_EQ(drain(*rx_), std::vector<std::string>{"updated  [o] outside"});
  fs::remove_all(outside);
}

TEST_F(WatchHandler, UnchangedTimeIsSkippedAndANewTimeReadsAgain) {
  auto state = make_state();
  const fs::path ann = vault_ / "Persons" / "Ann.md";
  handle_watch_batch(state, std::vector<fs::path>{ann});  // as in the start snapshot
  EXPECT_TRUE(drain(*rx_).empty());
  put(ann, "ann 2");
  bump_time(ann);
  // The folder in this batch gives no record of its own. Ann.md is read because its time moved,
  // and the new time enters the snapshot, so the next batch with the same path is skipped.
  handle_watch_batch(state, std::vector<fs::path>{ann, ann.parent_path()});
  auto events = drain(*rx_);
  ASSERT_EQ(events, std::vector<std::string>{"updated Persons/Ann.md [Ann] ann 2"});
  handle_watch_batch(state, std::vector<fs::path>{ann});
  EXPECT_TRUE(drain(*rx_).empty());
}

TEST_F(WatchHandler, UpdatedCarriesTheLastWriteTime) {
  auto state = make_state();
  const fs::path bob = vault_ / "Bob.md";
  put(bob, "bob");
  handle_watch_batch(state, std::vector<fs::path>{bob});
  auto e = rx_->try_receive();
  ASSERT_TRUE(e);
  const auto& u = std::get<WatchUpdated>(*e);
  ASSERT_TRUE(u.modified);
  EXPECT_EQ(*u.modified, fs::last_write_time(bob));
  // The snapshot is keyed by the native path string and holds the same time as the record, which
  // is how a later batch for an unchanged note is recognised.
  EXPECT_EQ(state.snapshot.at(bob.native()), *u.modified);
}

TEST_F(WatchHandler, RemovedEvenWhenNeverSeen) {
  auto state = make_state();
  fs::remove(vault_ / "Persons" / "Ann.md");
  // Ann.md is in the snapshot and ghost.md never existed, yet both give a removal, because what
  // counts is that the path is absent on disk. The entry for Ann.md must go too, or a note put
  // back with its old time would be taken for unchanged.
  handle_watch_batch(state, std::vector<fs::path>{vault_ / "Persons" / "Ann.md", vault_ / "ghost.md"});
  EXPECT_EQ(drain(*rx_), (std::vector<std::string>{"removed Persons/Ann.md", "removed ghost.md"}));
  EXPECT_TRUE(state.snapshot.empty());
}

TEST_F(WatchHandler, ReadFailuresAreLoggedAndRetriedAfterTheNextChange) {
  auto state = make_state();
  const fs::path p = vault_ / "Persons" / "Cy.md";
  put(p, "broken front matter");
  log::Capture capture;
  // The time is stored although the read fails. The same path in the next batch is therefore not
  // read again, and the warning is not repeated until the file gets a new time.
  handle_watch_batch(state, std::vector<fs::path>{p});
  EXPECT_TRUE(drain(*rx_).empty());
  EXPECT_EQ(capture.count(log::Level::Warn, "watcher: failed to read " + p.string() +
                                                ": YAML error: mapping values are not allowed"),
            1u);
  handle_watch_batch(state, std::vector<fs::path>{p});  // same time: not read again
  EXPECT_EQ(capture.count(log::Level::Warn), 1u);
  put(p, "repaired");
  bump_time(p);
  handle_watch_batch(state, std::vector<fs::path>{p});
  EXPECT_EQ(drain(*rx_), std::vector<std::string>{"updated Persons/Cy.md [Cy] repaired"});

  // Not a note this reading accepts: nothing, and no log line.
  put(vault_ / "family.md", "skip: a family note");
  handle_watch_batch(state, std::vector<fs::path>{vault_ / "family.md"});
  EXPECT_TRUE(drain(*rx_).empty());
  EXPECT_EQ(capture.count(log::Level::Warn), 1u);
}

TEST_F(WatchHandler, WatchErrorsAreLogged) {
  auto state = make_state();
  log::Capture capture;
  // A batch holds either paths or an error, so trouble in the watch takes the same way into the
  // handler. It ends as a warning and not as a record.
  handle_watch_batch(state, platform::FileWatchError{"queue overflowed"});
  EXPECT_EQ(capture.count(log::Level::Warn, "watcher error: queue overflowed"), 1u);
}

TEST_F(WatchHandler, ReceiverGoneDiscardsRecords) {
  auto state = make_state();
  // The state still holds the sender when the receiver goes. The handler must cope with a record
  // that has nowhere to go, and it stores the note's time all the same.
  rx_.reset();
  put(vault_ / "x.md", "x");
  handle_watch_batch(state, std::vector<fs::path>{vault_ / "x.md"});  // no crash, nothing kept
  EXPECT_TRUE(state.snapshot.contains((vault_ / "x.md").native()));
}

TEST(NoteReadErrorDisplay, Texts) {
  EXPECT_EQ((NoteReadError{NoteReadError::Kind::Io, "stream did not contain valid UTF-8"}).display(),
            "IO error: stream did not contain valid UTF-8");
  EXPECT_EQ((NoteReadError{NoteReadError::Kind::Yaml, "bad"}).display(), "YAML error: bad");
}

// --- With the real watch -----------------------------------------------------

TEST(DebouncedWatch, ThreeQuickWritesGiveOneBatch) {
  const fs::path dir = fresh_dir("debounce");
  // The callback fills the list while the test sleeps or polls, so both sides take the lock. The
  // mutex and the list are declared before the watch and so outlive it, even when an assertion
  // returns early.
  std::mutex m;
  std::vector<std::vector<fs::path>> batches;
  auto watch = platform::DebouncedFileWatch::start(dir, {}, [&](platform::FileWatchBatch b) {
    std::lock_guard lock(m);
    if (auto* paths = std::get_if<std::vector<fs::path>>(&b)) batches.push_back(*paths);
  });
  ASSERT_TRUE(watch) << watch.error().display();
  const fs::path note = dir / "a.md";
  const auto started = std::chrono::steady_clock::now();
  put(note, "one");
  std::this_thread::sleep_for(40ms);
  put(note, "one two");
  std::this_thread::sleep_for(40ms);
  put(note, "one two three");
  // The writes are joined only if the pauses between them stay short. On a stalled machine two
  // batches would be right as well, so the test is skipped rather than failed.
  if (std::chrono::steady_clock::now() - started > 150ms) {
    watch->reset();
    fs::remove_all(dir);
    GTEST_SKIP() << "the machine was too busy to make three writes within 150 ms";
  }
  // Polls for up to two seconds, 100 times 20 ms. The sleep comes before the lock, and the lock
  // ends with each round, so the callback can get in.
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(20ms);
    std::lock_guard lock(m);
    if (!batches.empty()) break;
  }
  std::this_thread::sleep_for(600ms);  // room for a second batch, were there one
  std::lock_guard lock(m);
  ASSERT_EQ(batches.size(), 1u);
  // The three writes give the path once, not three times.
  EXPECT_EQ(batches[0], std::vector<fs::path>{note});
  watch->reset();
  fs::remove_all(dir);
}

// Folders nested at any depth are watched from the start, beside folders
// of notes only, which are not listed; a folder made in one of those later
// is watched too.
TEST(DebouncedWatch, NestedFoldersAndFoldersMadeLaterAreWatched) {
  const fs::path dir = fresh_dir("nested");
  fs::create_directories(dir / "Persons");
  for (int i = 0; i < 20; ++i) put(dir / "Persons" / ("I" + std::to_string(i) + ".md"), "x");
  fs::create_directories(dir / "Sources" / "Parish" / "Books");
  put(dir / "Sources" / "Parish" / "Books" / "S1.md", "x");
  std::mutex m;
  // Batches are run together here, since the test asks only whether a path was reported and not in
  // which batch.
  std::vector<fs::path> seen;
  auto watch = platform::DebouncedFileWatch::start(dir, {std::chrono::milliseconds(30), std::chrono::milliseconds(200)},
                                                   [&](platform::FileWatchBatch b) {
                                                     std::lock_guard lock(m);
                                                     if (auto* paths = std::get_if<std::vector<fs::path>>(&b))
                                                       seen.insert(seen.end(), paths->begin(), paths->end());
                                                   });
  ASSERT_TRUE(watch) << watch.error().display();
  // Waits up to five seconds, 250 times 20 ms. Nothing is taken out of the list, so an earlier
  // report would satisfy a later wait; that is why each step uses a path of its own. The inner
  // block frees the lock before the sleep, or the callback could add nothing meanwhile.
  auto wait_for = [&](const fs::path& path) {
    for (int i = 0; i < 250; ++i) {
      {
        std::lock_guard lock(m);
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  put(dir / "Sources" / "Parish" / "Books" / "S1.md", "changed");
  EXPECT_TRUE(wait_for(dir / "Sources" / "Parish" / "Books" / "S1.md"));
  put(dir / "Persons" / "I3.md", "changed");
  EXPECT_TRUE(wait_for(dir / "Persons" / "I3.md"));
  fs::create_directories(dir / "Persons" / "Branch");
  // An assertion, because the next write tests a folder made later only once the watch has noticed
  // that folder.
  ASSERT_TRUE(wait_for(dir / "Persons" / "Branch"));
  put(dir / "Persons" / "Branch" / "I30.md", "new");
  EXPECT_TRUE(wait_for(dir / "Persons" / "Branch" / "I30.md"));
  watch->reset();
  fs::remove_all(dir);
}

TEST(DebouncedWatch, MissingRootIsAnError) {
  // The failure comes back as an error value from the start itself, so the callback can stay
  // empty.
  auto watch = platform::DebouncedFileWatch::start(fs::temp_directory_path() / "corvane-no-such-folder-x",
                                                   {}, [](platform::FileWatchBatch) {});
  ASSERT_FALSE(watch);
  EXPECT_TRUE(watch.error().display().starts_with("cannot watch ")) << watch.error().display();
}

class VaultWatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = fresh_dir("vaultwatch");
    put(vault_ / "Persons" / "Ann.md", "ann");
    // These folders exist before the watch starts, so the test of ignored folders also covers ones
    // the watch meets at its start.
    for (const char* f : {".git/objects", "queries", "graph", "Places", ".corvane-backup/run"})
      fs::create_directories(vault_ / f);
    auto w = start_vault_watcher(vault_, stub_reader);
    ASSERT_TRUE(w) << w.error().display();
    watch_.emplace(std::move(*w));
  }
  void TearDown() override {
    // The watch ends before the folder is deleted, so the deletion is not itself watched.
    watch_.reset();
    fs::remove_all(vault_);
  }
  // Events until `last` has arrived (or five seconds passed).
  std::vector<std::string> events_until(const std::string& last) {
    std::vector<std::string> out;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
      auto e = watch_->events.receive_for(100ms);
      // An empty result means only that nothing came within 100 ms, so the loop goes on to the
      // deadline. If the awaited record stays away, the caller still gets what did arrive, and the
      // failed comparison shows it.
      if (!e) continue;
      out.push_back(describe(*e));
      if (out.back() == last) break;
    }
    return out;
  }

  fs::path vault_;
  std::optional<VaultWatch> watch_;
};

TEST_F(VaultWatcher, SeveralQuickWritesGiveOneUpdate) {
  const fs::path p = vault_ / "Persons" / "Bob.md";
  const auto started = std::chrono::steady_clock::now();
  put(p, "b");
  std::this_thread::sleep_for(30ms);
  put(p, "bo");
  std::this_thread::sleep_for(30ms);
  put(p, "bob");
  if (std::chrono::steady_clock::now() - started > 150ms)
    GTEST_SKIP() << "the machine was too busy to make three writes within 150 ms";
  EXPECT_EQ(events_until("updated Persons/Bob.md [Bob] bob"),
            std::vector<std::string>{"updated Persons/Bob.md [Bob] bob"});
  // A second record for Bob.md would be queued ahead of this note's and show up in the list below.
  put(vault_ / "end.md", "end");
  EXPECT_EQ(events_until("updated end.md [end] end"),
            std::vector<std::string>{"updated end.md [end] end"});
}

TEST_F(VaultWatcher, RenameGivesRemovalAndUpdate) {
  // The renamed note keeps its last-write time, but Anne.md is a path the snapshot does not hold,
  // so it is read as new.
  fs::rename(vault_ / "Persons" / "Ann.md", vault_ / "Persons" / "Anne.md");
  std::vector<std::string> events;
  const auto until = std::chrono::steady_clock::now() + 5s;
  // The removal and the update may come in either order, so the loop waits for both and the list
  // is sorted before it is compared. Upper-case P sorts before lower-case e, which puts end.md
  // last.
  while (events.size() < 2 && std::chrono::steady_clock::now() < until)
    if (auto e = watch_->events.receive_for(100ms)) events.push_back(describe(*e));
  put(vault_ / "end.md", "end");
  for (auto& e : events_until("updated end.md [end] end")) events.push_back(e);
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"removed Persons/Ann.md",
                                              "updated Persons/Anne.md [Anne] ann",
                                              "updated end.md [end] end"}));
}

TEST_F(VaultWatcher, NothingUnderIgnoredFolders) {
  // Places/old/London.md lies a folder below Places and is ignored, unlike Places/London.md at the
  // end of this test. The text file is left out for its ending alone.
  for (const char* f : {".git/objects/x.md", "queries/q.md", "graph/g.md", "Places/old/London.md",
                        ".corvane-backup/run/Ann.md", "Persons/.hidden/h.md", "notes.txt"})
    put(vault_ / f, "ignored");
  // A folder made after the watch began is watched too.
  put(vault_ / "Sources" / "new" / "S1.md", "source");
  EXPECT_EQ(events_until("updated Sources/new/S1.md [S1] source"),
            std::vector<std::string>{"updated Sources/new/S1.md [S1] source"});
  // A late record from one of the ignored files would come before this one and spoil the
  // comparison.
  put(vault_ / "last.md", "last");
  EXPECT_EQ(events_until("updated last.md [last] last"),
            std::vector<std::string>{"updated last.md [last] last"});
  // A place note is reported by its path, for the window to read.
  put(vault_ / "Places" / "London.md", "place");
  EXPECT_EQ(events_until("updated Places/London.md [London] (place note)"),
            std::vector<std::string>{"updated Places/London.md [London] (place note)"});
}

TEST_F(VaultWatcher, DroppingTheHandleClosesTheChannelAfterItsRecords) {
  put(vault_ / "a.md", "a");
  const auto until = std::chrono::steady_clock::now() + 5s;
  std::optional<WatchEvent> first;
  while (!first && std::chrono::steady_clock::now() < until) first = watch_->events.receive_for(100ms);
  // The first record shows that the channel works before it is taken apart; its text does not
  // matter here.
  ASSERT_TRUE(first);
  put(vault_ / "b.md", "b");
  std::this_thread::sleep_for(1s);  // b's record is sent by now
  // The receiver is moved out first, so that it outlives the watch. Dropping the handle ends the
  // sending side, but a record already queued must still be there to take.
  WatchReceiver rx = std::move(watch_->events);
  { VaultWatchHandle drop = std::move(watch_->handle); }
  watch_.reset();
  auto second = rx.receive_for(5s);
  ASSERT_TRUE(second);
  EXPECT_EQ(describe(*second), "updated b.md [b] b");
  // No record comes back on a time-out and on a closed channel alike, so closed() is asked to tell
  // the two apart.
  EXPECT_FALSE(rx.receive_for(5s));
  EXPECT_TRUE(rx.closed());
}

}  // namespace
}  // namespace corvane::watcher_test

// --- With the real watch and the note reader ---------------------------------

namespace corvane::watcher_test {
namespace {

// One line per record: its kind, id, the fields the reading fills in.
std::string summary(const WatchEvent& e) {
  const auto* u = std::get_if<WatchUpdated>(&e);
  if (!u) return "removed " + std::get<WatchRemoved>(e).relative_path;
  std::string what;
  // The note pointer is followed without a test. That holds as long as the tests using this
  // function write no notes into Places, whose records carry no note.
  if (const auto* p = std::get_if<Person>(&u->note->record))
    what = "person " + p->id + " " + p->name.given.value_or("?") + " / " + p->notes.value_or("");
  else if (const auto* s = std::get_if<Source>(&u->note->record))
    what = "source " + s->id + " " + s->title;
  else
    what = "research " + std::get<ResearchNote>(u->note->record).id + " " +
           std::get<ResearchNote>(u->note->record).title;
  return u->relative_path + ": " + what;
}

class WatchedNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = fresh_dir("watchnotes");
    put(vault_ / "Persons" / "I5.md", "---\ntype: person\ngedcom_id: '@I5@'\ngiven: Ewa\n---\n\nKept the mill.\n");
    auto w = start_vault_watcher(vault_);  // the note reader's own reading
    ASSERT_TRUE(w) << w.error().display();
    watch_.emplace(std::move(*w));
  }
  void TearDown() override {
    watch_.reset();
    fs::remove_all(vault_);
  }
  // Records until `count` have arrived (or five seconds passed), sorted.
  std::vector<std::string> records(std::size_t count) {
    std::vector<std::string> out;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (out.size() < count && std::chrono::steady_clock::now() < until)
      if (auto e = watch_->events.receive_for(100ms)) out.push_back(summary(*e));
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path vault_;
  std::optional<VaultWatch> watch_;
};

TEST_F(WatchedNotes, ChangedNotesArriveAsTheirRecords) {
  log::Capture capture;
  const fs::path broken = vault_ / "Persons" / "I40.md";
  // tags is plain text where the reader wants a list, so this note fails with a YAML error.
  put(broken, "---\ntype: person\ngedcom_id: '@I40@'\ntags: family-lore\n---\n");
  // This family note and the note without front matter give neither a record nor a warning. The
  // total of one warning further down holds them to that.
  put(vault_ / "Families" / "F1.md", "---\ntype: family\n---\n");
  put(vault_ / "Persons" / "plain.md", "no front matter\n");
  // The changed note comes in by a rename, with a last-write time surely
  // apart from the one the watch started with.
  const fs::path edited = vault_.parent_path() / (vault_.filename().string() + "-I5.md");
  // The note is finished beside the vault and then renamed into it, so the watch meets the new
  // text and the new time in one step. Written in place, it could be read between the write and
  // the time change and be reported twice.
  put(edited, "---\ntype: person\ngedcom_id: '@I5@'\ngiven: Ewa Maria\n---\n\nRan the mill.\n");
  fs::last_write_time(edited, fs::last_write_time(vault_ / "Persons" / "I5.md") + 5s);
  fs::rename(edited, vault_ / "Persons" / "I5.md");
  // Without an id, and without a title: the ids and the title the load gives.
  put(vault_ / "Sources" / "Parish book.md", "---\ntype: source\ntitle: Parish book of Lipowiec\n---\n");
  put(vault_ / "Research" / "Who was Ewa.md", "---\ntype: research\nquestion: Whose daughter?\n---\n");
  // The missing ids are made from the file stems, so Parish book becomes @S_Parish book@, and the
  // research note takes its stem as title too. The body of the person note arrives without its
  // blank line and line end.
  EXPECT_EQ(records(3), (std::vector<std::string>{
                            "Persons/I5.md: person @I5@ Ewa Maria / Ran the mill.",
                            "Research/Who was Ewa.md: research @Q_Who was Ewa@ Who was Ewa",
                            "Sources/Parish book.md: source @S_Parish book@ Parish book of Lipowiec",
                        }));

  // Written after those records arrived, so the batches before it are done.
  put(vault_ / "end.md", "---\ntype: research\ntitle: End\ngedcom_id: '@Q9@'\n---\n");
  EXPECT_EQ(records(1), std::vector<std::string>{"end.md: research @Q9@ End"});
  EXPECT_EQ(capture.count(log::Level::Warn, "watcher: failed to read " + broken.string() + ": YAML error: "), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn), 1u);

  // With tags as a list the same note reads. Nothing follows the slash in its line because the
  // note has no body.
  put(broken, "---\ntype: person\ngedcom_id: '@I40@'\ngiven: Adam\ntags:\n- family-lore\n---\n");
  EXPECT_EQ(records(1), std::vector<std::string>{"Persons/I40.md: person @I40@ Adam / "});
}

// A watch started before the notes' times are taken (as the opening's read
// takes them), told them afterwards. Changes between the start and the
// times are in the times already and give nothing; changes after the times,
// whether their batches came before the times were told or after, give
// their records; notes left alone give nothing.
TEST(UnseededVaultWatch, ReportsExactlyTheChangesAfterItsTimesWereTaken) {
  const fs::path vault = fresh_dir("unseeded");
  for (const char* n : {"Same", "Early", "Late", "Gone", "After"}) put(vault / "Persons" / (std::string(n) + ".md"), n);
  const platform::DebounceTiming quick{50ms, 300ms};
  auto started = start_unseeded_vault_watcher(vault, stub_reader, quick);
  ASSERT_TRUE(started) << started.error().display();
  // The watch goes into an optional so that it can be ended first. The seeder is held apart
  // because it is used once more after that.
  std::optional<VaultWatch> watch(std::move(started->watch));
  VaultWatchSeeder seeder = started->seeder;
  // The old time is read before the write, and the new one is set five seconds past it, so the
  // change shows however coarse the clock is.
  auto bump = [](const fs::path& p, std::string_view text) {
    const auto before = fs::last_write_time(p);
    put(p, text);
    fs::last_write_time(p, before + 5s);
  };
  // Changed after the start, before the times are taken: the times hold it.
  bump(vault / "Persons" / "Early.md", "early 2");
  NoteTimeList times;  // as the opening's read lists them
  // The two lists run in parallel: a path and its time share one index, so they must be filled in
  // pairs.
  for (const NoteFileTime& note : list_vault_note_times(vault)) {
    times.paths.push_back(note.path.native());
    times.modified.push_back(note.modified);
  }
  // After the times are taken: the moment a read's look is over.
  bump(vault / "Persons" / "Late.md", "late 2");
  fs::remove(vault / "Persons" / "Gone.md");
  put(vault / "Persons" / "New.md", "new");
  // Longer than both timing values, 50 and 300 ms, so an empty channel below means the batches are
  // held and not merely late.
  std::this_thread::sleep_for(400ms);  // their batches come while the watch waits for the times
  std::vector<std::string> got = drain(watch->events);
  // The message is evaluated only when the check fails, and then the list has a first element.
  EXPECT_TRUE(got.empty()) << got.front();

  seeder.seed(times);
  got = drain(watch->events);  // the held batches are handled as the times are told
  std::sort(got.begin(), got.end());
  // Early.md has the time that was listed, so its held batch gives nothing. Late.md is five
  // seconds past its listed time, New.md is not in the list, and Gone.md is no longer on disk.
  EXPECT_EQ(got, (std::vector<std::string>{"removed Persons/Gone.md", "updated Persons/Late.md [Late] late 2",
                                           "updated Persons/New.md [New] new"}));

  // From then on, batches are handled as they come; told again, nothing.
  seeder.seed(std::vector<NoteFileTime>{});
  bump(vault / "Persons" / "After.md", "after 2");
  std::vector<std::string> later;
  for (auto until = std::chrono::steady_clock::now() + 5s; later.empty() && std::chrono::steady_clock::now() < until;)
    if (auto e = watch->events.receive_for(100ms)) later.push_back(describe(*e));
  EXPECT_EQ(later, std::vector<std::string>{"updated Persons/After.md [After] after 2"});
  // Leaves room for a second record. The bump touches the file twice, once for the text and once
  // for the time, and the two must end in one record.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(drain(watch->events).empty());

  // Told once the watch is gone: nothing happens.
  watch.reset();
  seeder.seed(NoteTimeList{});
  fs::remove_all(vault);
}

// Told the times with no batch held, the watch takes them in only when the
// first batch comes: a note touched without a new time gives nothing then,
// a note changed gives its record.
TEST(UnseededVaultWatch, TimesToldBeforeAnyBatchAreTheKnownOnes) {
  const fs::path vault = fresh_dir("unseeded-quiet");
  for (const char* n : {"Kept", "Changed"}) put(vault / (std::string(n) + ".md"), n);
  auto started = start_unseeded_vault_watcher(vault, stub_reader, {50ms, 300ms});
  ASSERT_TRUE(started) << started.error().display();
  NoteTimeList times;
  for (const NoteFileTime& note : list_vault_note_times(vault)) {
    times.paths.push_back(note.path.native());
    times.modified.push_back(note.modified);
  }
  // Both notes have to be in the list. One left out would count as new, and Kept.md would then
  // give a record for its changed permissions.
  ASSERT_EQ(times.size(), 2u);
  started->seeder.seed(std::move(times));
  fs::permissions(vault / "Kept.md", fs::perms::owner_exec, fs::perm_options::add);  // a notice, the same time
  const auto before = fs::last_write_time(vault / "Changed.md");
  put(vault / "Changed.md", "changed 2");
  fs::last_write_time(vault / "Changed.md", before + 5s);
  std::vector<std::string> got;
  for (auto until = std::chrono::steady_clock::now() + 5s; got.empty() && std::chrono::steady_clock::now() < until;)
    if (auto e = started->watch.events.receive_for(100ms)) got.push_back(describe(*e));
  // The loop above ends at the first record. This pause and the drain after it catch a record for
  // Kept.md that comes later.
  std::this_thread::sleep_for(300ms);
  for (auto& more : drain(started->watch.events)) got.push_back(more);
  EXPECT_EQ(got, std::vector<std::string>{"updated Changed.md [Changed] changed 2"});
  fs::remove_all(vault);
}

}  // namespace
}  // namespace corvane::watcher_test
