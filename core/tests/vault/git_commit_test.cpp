#include "vault/git_commit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "git_test_support.hpp"
#include "vault/git_blob_stream.hpp"
#include "logging.hpp"

namespace corvane::git_commit_test {
namespace {

using namespace corvane::testing_git;

class GitCommitting : public TempVault {
 protected:
  void SetUp() override {
    TempVault::SetUp();
    ASSERT_TRUE(ensure_git_repo(vault_));
  }
  std::string tracked() { return raw_git(vault_, {"ls-files"}); }
  int commit_count() {
    auto out = platform::run_process("git", {"-C", vault_.string(), "rev-list", "--count", "HEAD"});
    if (!out || out->exit_code != 0) return 0;
    return std::stoi(out->stdout_text);
  }
};

// The window's snapshot job and a pass's commit of its files run on two
// threads of one process: they wait for each other, and neither fails on
// the other's index lock.
TEST_F(GitCommitting, CommitsOfOneProcessOnTwoThreadsNeverMeetOnTheIndexLock) {
  put(vault_ / "Persons" / "Ann.md", "a\n");
  ASSERT_TRUE(git_commit_vault(vault_, "first").has_value());
  constexpr int kRounds = 6;
  std::vector<std::string> failures;
  std::mutex failed;
  auto note = [&](std::string text) {
    std::lock_guard guard(failed);
    failures.push_back(std::move(text));
  };
  {
    std::jthread whole([&] {
      for (int i = 0; i < kRounds; ++i) {
        put(vault_ / "Persons" / fmt::format("W{}.md", i), "w\n");
        if (auto made = git_commit_vault(vault_, fmt::format("whole {}", i)); !made) note(made.error().display());
      }
    });
    std::jthread files([&] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string rel = fmt::format("Sources/F{}.md", i);
        put(vault_ / rel, "f\n");
        if (auto made = git_commit_files(vault_, {rel}, fmt::format("files {}", i)); !made)
          note(made.error().display());
      }
    });
  }
  EXPECT_TRUE(failures.empty()) << fmt::format("{}", fmt::join(failures, "\n"));
  EXPECT_EQ(raw_git(vault_, {"status", "--porcelain", "--untracked-files=no"}), "");
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_NE(tracked().find(fmt::format("Persons/W{}.md", i)), std::string::npos) << i;
    EXPECT_NE(tracked().find(fmt::format("Sources/F{}.md", i)), std::string::npos) << i;
  }
}

// A save that copies a photo in, or cuts a portrait from one, writes into
// the media folder beside the note that links it: the commit holds both.
TEST_F(GitCommitting, TheMediaASaveWroteGoWithItsCommit) {
  put(vault_ / "Persons" / "Ann.md", "a\n");
  ASSERT_TRUE(git_commit_vault(vault_, "first").has_value());
  put(vault_ / "Persons" / "Ann.md", "a\n![[Media/ann.jpg]]\n");
  put(vault_ / "Media" / "ann.jpg", "jpeg bytes");
  put(vault_ / "Media" / "portraits" / "I1_ann.jpg", "crop bytes");
  auto made = git_commit_vault(vault_, "Saved in the app");
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_TRUE(*made);
  EXPECT_EQ(tracked(), ".gitignore\nMedia/ann.jpg\nMedia/portraits/I1_ann.jpg\nPersons/Ann.md\n");
  EXPECT_EQ(raw_git(vault_, {"status", "--porcelain"}), "");
}

TEST(GitNotePathspecs, FixedList) {
  EXPECT_EQ(vault_note_pathspecs(),
            (std::vector<std::string>{":(glob)**/*.md", ":(exclude,glob)**/.*/**",
                                      ":(exclude,glob)**/graph/**",
                                      ":(exclude,glob)**/queries/**"}));
}

// A held file is found by any spelling of its path that names the same
// file lexically, and by no other.
TEST(GitBlobStreamPaths, HeldFilesAreFoundByEverySpellingOfTheirPath) {
  GitBlobStream blobs;
  blobs.add("v/Persons/x.md", "x\n");
  blobs.add("w/a/../b.md", "b\n");
  blobs.add("/abs/.hidden/..x.md", "h\n");
  struct Case {
    std::string path;
    bool held;
  };
  const std::vector<Case> cases = {
      {"v/Persons/x.md", true},       {"v/./Persons/x.md", true},   {"v//Persons/x.md", true},
      {"v/Persons/../Persons/x.md", true}, {"./v/Persons/x.md", true}, {"v/Persons/y.md", false},
      {"w/b.md", true},               {"w/a/../b.md", true},       {"w/a/b.md", false},
      {"/abs/.hidden/..x.md", true},  {"/abs/.hidden/./..x.md", true}, {"/abs/..x.md", false},
  };
  for (const Case& c : cases) EXPECT_EQ(blobs.holds(c.path), c.held) << c.path;
  EXPECT_EQ(blobs.size(), 3u);
}

// Each held file gives back the bytes it was last given, whatever their
// size and however many came before: blobs that fill the stream's texts
// exactly, run past them, are larger than one, are empty, or replace a
// file's earlier bytes.
TEST(GitBlobStreamBytes, EveryFileGivesBackItsLastBytes) {
  GitBlobStream blobs;
  std::map<std::string, std::string> expected;
  std::vector<std::string> order;
  auto add = [&](const std::string& file, std::string bytes) {
    blobs.add(file, bytes);
    if (!expected.contains(file)) order.push_back(file);
    expected[file] = std::move(bytes);
  };
  std::size_t n = 0;
  auto pattern = [](std::size_t size, std::size_t seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return bytes;
  };
  // 4 MiB in blobs of 1 KiB, then one byte more; a blob of 5 MiB; empty
  // ones; a file written again after the texts have moved on.
  for (std::size_t i = 0; i < 4096; ++i, ++n) add(fmt::format("v/P/I{}.md", n), pattern(1024, n));
  add("v/P/edge.md", "x");
  add("v/P/big.md", pattern(std::size_t{5} << 20, 3));
  add("v/P/empty.md", "");
  for (std::size_t i = 0; i < 3000; ++i, ++n) add(fmt::format("v/P/I{}.md", n), pattern(1500 + i % 7, n));
  add("v/P/I5.md", "again\n");
  add("v/P/edge.md", pattern(std::size_t{4} << 20, 9));

  ASSERT_EQ(blobs.size(), order.size());
  const std::vector<std::string_view> views = blobs.blobs();
  ASSERT_EQ(views.size(), order.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const GitBlobStream::Held& held = blobs.held()[i];
    EXPECT_EQ(held.file, order[i]);
    EXPECT_TRUE(blobs.bytes_of(held) == expected[order[i]]) << order[i];
    EXPECT_TRUE(views[i] == expected[order[i]]) << order[i];
    total += expected[order[i]].size();
  }
  const std::string text = blobs.fast_import_text();
  EXPECT_NE(text.find("blob\ndata 6\nagain\n"), std::string::npos);
  EXPECT_GT(text.size(), total);
}

TEST_F(GitCommitting, WholeVaultCommitTakesNotesAndSettingsFilesOnly) {
  put(vault_ / "root.md", "r\n");
  put(vault_ / "Persons" / "Ann.md", "a\n");
  put(vault_ / "Persons" / "deep" / "x.md", "x\n");
  put(vault_ / ".hidden" / "h.md", "h\n");
  put(vault_ / "notes" / "graph" / "g.md", "g\n");
  put(vault_ / "queries" / "q.md", "q\n");
  put(vault_ / "calendar.toml", "c = 1\n");
  put(vault_ / "vocab.toml", "v = 1\n");
  fs::create_directories(vault_ / "map.geojson");  // a folder of that name is left alone
  put(vault_ / "map.geojson" / "inner.txt", "i\n");
  put(vault_ / "other.txt", "o\n");

  auto made = git_commit_vault(vault_, "autosave 1.0.1");
  ASSERT_TRUE(made) << made.error().display();
  EXPECT_TRUE(*made);
  EXPECT_EQ(tracked(), ".gitignore\nPersons/Ann.md\nPersons/deep/x.md\ncalendar.toml\nroot.md\nvocab.toml\n");
  EXPECT_EQ(raw_git(vault_, {"log", "-1", "--format=%s"}), "autosave 1.0.1\n");

  // Changes that history does not cover leave nothing to commit.
  put(vault_ / ".hidden" / "h.md", "changed\n");
  put(vault_ / "queries" / "q.md", "changed\n");
  put(vault_ / "other.txt", "changed\n");
  auto again = git_commit_vault(vault_, "nothing");
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  EXPECT_EQ(commit_count(), 1);
}

TEST_F(GitCommitting, VaultWithoutNotesRunsNoGitAndDropsTheOwnWorkNote) {
  write_own_work_note(vault_, "pending edit");
  ASSERT_TRUE(fs::exists(vault_ / ".git" / "CORVANE_OWN_WORK"));
  put(vault_ / "calendar.toml", "c = 1\n");
  auto made = git_commit_vault(vault_, "x");
  ASSERT_TRUE(made);
  EXPECT_FALSE(*made);
  EXPECT_FALSE(fs::exists(vault_ / ".git" / "CORVANE_OWN_WORK"));
  EXPECT_EQ(tracked(), "");
}

TEST_F(GitCommitting, OwnWorkNote) {
  write_own_work_note(vault_, "Edit Ann\n");
  EXPECT_EQ(slurp(vault_ / ".git" / "CORVANE_OWN_WORK"), "Edit Ann\n");
  write_own_work_note(vault_, "Edit Bob");
  EXPECT_EQ(slurp(vault_ / ".git" / "CORVANE_OWN_WORK"), "Edit Bob");
  write_own_work_note(vault_, std::nullopt);
  EXPECT_FALSE(fs::exists(vault_ / ".git" / "CORVANE_OWN_WORK"));
  write_own_work_note(vault_, std::nullopt);  // already gone: no warning

  put(vault_ / "a.md", "a\n");
  write_own_work_note(vault_, "Edit A");
  ASSERT_TRUE(git_commit_vault(vault_, "Edit A"));
  EXPECT_FALSE(fs::exists(vault_ / ".git" / "CORVANE_OWN_WORK"));

  fs::path plain = fresh_dir("plain");
  log::Capture capture;
  write_own_work_note(plain, "x");
  EXPECT_TRUE(fs::is_empty(plain));
  EXPECT_EQ(capture.count(log::Level::Warn), 0u);
  fs::remove_all(plain);
}

TEST_F(GitCommitting, FileListCommit) {
  put(vault_ / "a.md", "a\n");
  put(vault_ / "b.md", "b\n");
  ASSERT_TRUE(git_commit_files(vault_, {"a.md", "b.md"}, "two notes"));
  EXPECT_EQ(tracked(), "a.md\nb.md\n");

  // A tracked note deleted from disk is staged as a deletion; a file that
  // never existed gives a debug line and no error.
  fs::remove(vault_ / "a.md");
  put(vault_ / "c.md", "c\n");
  log::Capture capture;
  auto r = git_commit_files(vault_, {"a.md", "never.md", "c.md"}, "changes");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(tracked(), "b.md\nc.md\n");
  EXPECT_EQ(capture.count(log::Level::Debug, "git add never.md (absent, never tracked): git exited"), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn), 0u);
  EXPECT_EQ(commit_count(), 2);
}

TEST_F(GitCommitting, FileListCommitGoesOnPastAFileThatCannotBeAdded) {
  put(vault_ / "one.md", "1\n");
  put(vault_ / "places.json", "{}\n");  // ignored: git refuses to add it
  put(vault_ / "three.md", "3\n");
  log::Capture capture;
  auto r = git_commit_files(vault_, {"one.md", "places.json", "three.md"}, "batch");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, GitErrorKind::Exited);
  EXPECT_EQ(capture.count(log::Level::Warn, "git add places.json: git exited 1:"), 1u);
  EXPECT_EQ(tracked(), "one.md\nthree.md\n");
  EXPECT_EQ(commit_count(), 1);
}

TEST_F(GitCommitting, CommitAndRevert) {
  put(vault_ / "a.md", "first\n");
  // Without any commit there is nothing to return to.
  auto none = git_commit_and_revert(vault_, "drift");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_EQ(commit_count(), 0);

  ASSERT_TRUE(git_commit_vault(vault_, "base"));
  auto unchanged = git_commit_and_revert(vault_, "drift");
  ASSERT_TRUE(unchanged);
  EXPECT_FALSE(*unchanged);
  EXPECT_EQ(commit_count(), 1);

  put(vault_ / "a.md", "outside edit\n");
  put(vault_ / "new.md", "new\n");
  auto done = git_commit_and_revert(vault_, "set aside");
  ASSERT_TRUE(done) << done.error().display();
  EXPECT_TRUE(*done);
  EXPECT_EQ(commit_count(), 3);
  EXPECT_EQ(slurp(vault_ / "a.md"), "first\n");
  EXPECT_FALSE(fs::exists(vault_ / "new.md"));
  EXPECT_EQ(raw_git(vault_, {"log", "-1", "--skip=1", "--format=%s"}), "set aside\n");
  EXPECT_EQ(raw_git(vault_, {"show", "HEAD~1:a.md"}), "outside edit\n");
}

// A first commit of many notes (a new vault after an import): its blobs go
// into one pack, and the commit is the one a plain add and commit make of
// the same files, down to the tree, message and author; later commits store
// their new blobs as before.
// Packed ahead, a text of the stream is given back once it is no longer
// filled and each of its blobs is held: not before, while one of them is
// still only kept (its file not yet written). A file given back is held no
// more; one written again afterwards is held with its new bytes.
TEST(GitBlobStreamBytes, PackedAheadTextsAreGivenBackOnceAllTheirBlobsAreHeld) {
  GitBlobStream blobs;
  blobs.pack_ahead();
  const std::string mib(std::size_t{1} << 20, 'm');
  auto file = [](int i) { return fmt::format("v/P/I{}.md", i); };
  // The first text: four blobs of 1 MiB, the last one kept but not held.
  std::vector<GitBlobStream::Kept> kept;
  for (int i = 0; i < 4; ++i) kept.push_back(*blobs.keep(mib));
  for (int i = 0; i < 3; ++i) blobs.hold(file(i), kept[i], std::nullopt);
  // The second text begins: the first still waits for its last blob.
  kept.push_back(*blobs.keep(mib));
  blobs.hold(file(4), kept[4], std::nullopt);
  ASSERT_NE(kept[0].chunk, kept[4].chunk);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(blobs.holds(file(i)));
    EXPECT_TRUE(blobs.bytes_of(blobs.held()[i]) == mib);
  }
  blobs.hold(file(3), kept[3], std::nullopt);
  ASSERT_EQ(blobs.held().size(), 5u);
  for (const GitBlobStream::Held& held : blobs.held()) {
    if (held.file == file(4)) continue;
    EXPECT_FALSE(blobs.holds(held.file)) << held.file;
    EXPECT_TRUE(blobs.bytes_of(held).empty()) << held.file;
    EXPECT_TRUE(held.entry);  // what the first commit's pack takes
  }
  EXPECT_TRUE(blobs.holds(file(4)));  // its text is still being filled
  EXPECT_EQ(blobs.blobs().size(), 1u);
  blobs.add(file(0), "again\n");
  EXPECT_TRUE(blobs.holds(file(0)));
  EXPECT_EQ(blobs.bytes_of(blobs.held()[0]), "again\n");  // file(0) keeps its place
  // Without packing ahead every text stays.
  GitBlobStream plain;
  for (int i = 0; i < 9; ++i) plain.add(file(i), mib);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(plain.holds(file(i)));
}

TEST_F(GitCommitting, FirstCommitOfManyNotesStoresItsBlobsInOnePackWithTheSameHistory) {
  const fs::path plain = fresh_dir("plain-vault");
  for (const fs::path& root : {vault_, plain}) {
    for (std::size_t i = 0; i < kOnePackFirstCommitNotes + 10; ++i)
      put(root / "Persons" / fmt::format("I{}.md", i), fmt::format("---\ngedcom_id: '@I{}@'\n---\n", i));
    put(root / "Persons" / "same.md", "---\ngedcom_id: '@I1@'\n---\n");  // a blob twice
    put(root / "root.md", "r\n");
    put(root / "calendar.toml", "c = 1\n");
    put(root / "queries" / "q.md", "q\n");
    put(root / ".hidden" / "h.md", "h\n");
    fs::create_symlink("root.md", root / "link.md");
  }
  ASSERT_TRUE(ensure_git_repo(plain));
  std::vector<std::string> add = {"add", "--"};
  for (auto& pathspec : vault_note_pathspecs()) add.push_back(pathspec);
  add.push_back("calendar.toml");
  add.push_back(".gitignore");  // the set-up's
  raw_git(plain, add);
  raw_git(plain, {"commit", "--no-verify", "-q", "-m", "Import GEDCOM"});

  auto made = git_commit_vault(vault_, "Import GEDCOM");
  ASSERT_TRUE(made) << made.error().display();
  ASSERT_TRUE(*made);
  EXPECT_EQ(raw_git(vault_, {"rev-parse", "HEAD^{tree}"}), raw_git(plain, {"rev-parse", "HEAD^{tree}"}));
  const std::vector<std::string> show = {"log", "--format=%an <%ae>%n%cn <%ce>%n%B"};
  EXPECT_EQ(raw_git(vault_, show), raw_git(plain, show));
  EXPECT_EQ(raw_git(vault_, {"status", "--porcelain", "--untracked-files=no"}), "");
  // Loose: the commit, its two trees and the link's blob, where the plain
  // add wrote a file for each of the 214 blobs.
  auto loose = [this] { return std::stoi(raw_git(vault_, {"count-objects"})); };
  EXPECT_EQ(loose(), 4);
  EXPECT_GT(std::stoi(raw_git(plain, {"count-objects"})), static_cast<int>(kOnePackFirstCommitNotes));
  EXPECT_EQ(raw_git(vault_, {"fsck", "--no-progress"}), "");

  put(vault_ / "Persons" / "I3.md", "changed\n");
  auto next = git_commit_vault(vault_, "Edit");
  ASSERT_TRUE(next && *next);
  EXPECT_EQ(loose(), 4 + 4);  // the blob, two trees, the commit
  EXPECT_EQ(commit_count(), 2);
  std::error_code ec;
  fs::remove_all(plain, ec);
}

// A later pass that changes many notes packs their objects itself, at
// once, and leaves git no upkeep to start in the background; a small one
// leaves its few objects loose.
TEST_F(GitCommitting, ALargeLaterPassPacksItsObjectsInTheForeground) {
  put(vault_ / "root.md", "r\n");
  ASSERT_TRUE(git_commit_vault(vault_, "First"));
  auto loose = [this] { return std::stoi(raw_git(vault_, {"count-objects"})); };
  const int before = loose();
  put(vault_ / "root.md", "r2\n");
  ASSERT_TRUE(git_commit_vault(vault_, "Small"));
  EXPECT_EQ(loose(), before + 3);  // the blob, the tree, the commit

  for (std::size_t i = 0; i < 1100; ++i)
    put(vault_ / "Persons" / fmt::format("I{}.md", i), fmt::format("---\ngedcom_id: '@I{}@'\n---\n", i));
  auto made = git_commit_vault(vault_, "Import");
  ASSERT_TRUE(made && *made);
  EXPECT_EQ(loose(), 0);
  EXPECT_FALSE(fs::exists(vault_ / ".git" / "gc.pid"));
  EXPECT_EQ(raw_git(vault_, {"status", "--porcelain", "--untracked-files=no"}), "");
  EXPECT_EQ(raw_git(vault_, {"fsck", "--no-progress"}), "");
  EXPECT_EQ(commit_count(), 3);
}

// A later pass that names the many notes it wrote stores their blobs in
// one pack before the add: nothing is left to repack, and the history is
// the same.
TEST_F(GitCommitting, ALaterPassOfManyWrittenNotesStoresThemInOnePack) {
  put(vault_ / "root.md", "r\n");
  ASSERT_TRUE(git_commit_vault(vault_, "First"));
  std::vector<fs::path> written;
  for (std::size_t i = 0; i < kOnePackFirstCommitNotes + 10; ++i) {
    written.push_back(vault_ / "Persons" / fmt::format("I{}.md", i));
    put(written.back(), fmt::format("---\ngedcom_id: '@I{}@'\n---\n", i));
  }
  written.push_back(vault_ / "root.md");  // unchanged: already stored
  auto loose = [this] { return std::stoi(raw_git(vault_, {"count-objects"})); };
  const int before = loose();
  auto made = git_commit_vault(vault_, "Import", &written);
  ASSERT_TRUE(made && *made);
  EXPECT_EQ(loose(), before + 3);  // two trees and the commit
  EXPECT_EQ(raw_git(vault_, {"status", "--porcelain", "--untracked-files=no"}), "");
  const std::string listed = raw_git(vault_, {"ls-files", "Persons"});
  EXPECT_EQ(static_cast<std::size_t>(std::count(listed.begin(), listed.end(), '\n')), kOnePackFirstCommitNotes + 10);
  EXPECT_EQ(raw_git(vault_, {"fsck", "--no-progress"}), "");
  EXPECT_EQ(commit_count(), 2);
}

}  // namespace
}  // namespace corvane::git_commit_test
