/*
 * Checks how changes made to a vault since its last commit are found and when they are put down to
 * the program itself. The parser of git's status listing is tested on plain strings; the other
 * tests start from a repository with one commit, edit files and scan. A scan joins two things: the
 * list of changed files and the label from the own-work note, which it removes as it reads. Edits
 * therefore have to come before the note, and the note before the scan.
 */
#include "vault/drift.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "git_test_support.hpp"
#include "vault/git_commit.hpp"

namespace corvane::drift_test {
namespace {

using namespace corvane::testing_git;
using namespace std::string_literals;

TEST(PorcelainZ, PathsAsGitWroteThem) {
  struct Case {
    std::string listing;
    std::vector<std::string> paths;
  };
  // A record is two status letters, a space and the path, ended by a NUL byte. The s suffix
  // matters: without it the string would stop at its first NUL and the later records would be
  // lost.
  const Case cases[] = {
      {"", {}},
      {" M Persons/Zażółć.md\0"s, {"Persons/Zażółć.md"}},
      // Quotes, backslashes and spaces at the ends are part of the name.
      {"?? He said \"hi\".md\0 M a\\b.md\0?? x .md \0"s, {"He said \"hi\".md", "a\\b.md", "x .md "}},
      // A rename lists the new name, then the old one: only the new counts.
      {"R  new.md\0old.md\0 M z.md\0"s, {"new.md", "z.md"}},
      {"RM b.md\0a.md\0C  c.md\0b.md\0"s, {"b.md", "c.md"}},
      // Short records are skipped; duplicates go; the order is by bytes.
      {"M\0 M b.md\0 M a.md\0 M b.md\0"s, {"a.md", "b.md"}},
      {" M no-terminator.md"s, {"no-terminator.md"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_porcelain_z(c.listing), c.paths) << c.listing;
}

class Drift : public TempVault {
 protected:
  void SetUp() override {
    // The base fixture has to run first, as it sets up the folder the repository goes into.
    TempVault::SetUp();
    ASSERT_TRUE(ensure_git_repo(vault_));
    put(vault_ / "Persons" / "Ann.md", "a\n");
    // Committed here so that a later edit of it shows as a change to a tracked file.
    put(vault_ / "map.geojson", "{}\n");
    auto made = git_commit_vault(vault_, "first");
    ASSERT_TRUE(made && *made);
  }
  std::vector<std::string> changed() {
    auto r = vault_changed_files(vault_);
    // The streamed text is evaluated only when the check fails, so the error is not read from a
    // successful result.
    EXPECT_TRUE(r) << r.error().display();
    return r ? *r : std::vector<std::string>{};
  }
};

TEST_F(Drift, WhatCountsAsAChange) {
  EXPECT_EQ(changed(), std::vector<std::string>{});
  put(vault_ / "Persons" / "Zażółć.md", "z\n");
  put(vault_ / "He said \"hi\".md", "h\n");
  put(vault_ / "queries" / "q.md", "q\n");
  put(vault_ / ".cache" / "c.md", "c\n");
  put(vault_ / "notes" / "graph" / "g.md", "g\n");
  put(vault_ / "other.txt", "o\n");
  put(vault_ / "map.geojson", "{\"changed\": 1}\n");
  // New notes and the edited map count; the queries, graph and hidden folders and other.txt do
  // not. The order is by bytes, which puts the capitals H and P before the small m.
  EXPECT_EQ(changed(), (std::vector<std::string>{"He said \"hi\".md", "Persons/Zażółć.md", "map.geojson"}));
}

TEST_F(Drift, ARenameCountsUnderItsNewName) {
  raw_git(vault_, {"mv", "Persons/Ann.md", "Persons/Anna.md"});
  EXPECT_EQ(changed(), std::vector<std::string>{"Persons/Anna.md"});
}

TEST_F(Drift, NoRepositoryOrNoCommitIsNoChange) {
  const fs::path bare = fresh_dir("drift-plain");
  put(bare / "a.md", "a\n");
  auto none = vault_changed_files(bare);
  // Both states give a successful empty list, not an error, although a.md lies in the folder.
  // First there is no repository, then one without a commit to compare with.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  ASSERT_TRUE(ensure_git_repo(bare));
  auto unborn = vault_changed_files(bare);
  ASSERT_TRUE(unborn);
  EXPECT_TRUE(unborn->empty());
  fs::remove_all(bare);
}

TEST_F(Drift, OwnWorkNoteExplainsTheProgramsWritesAndIsConsumed) {
  put(vault_ / "Persons" / "Ann.md", "edited\n");
  put(vault_ / "Persons" / "Ben.md", "b\n");
  // Written after both edits, since a file changed later than the note would void it. The blanks
  // around the label are trimmed by the time the scan returns it.
  write_own_work_note(vault_, "  Saved in the app \n");
  const fs::path note = vault_ / ".git" / "CORVANE_OWN_WORK";
  ASSERT_TRUE(fs::exists(note));
  DriftScan scan = scan_vault_drift(vault_);
  ASSERT_TRUE(scan.changed);
  EXPECT_EQ(*scan.changed, (std::vector<std::string>{"Persons/Ann.md", "Persons/Ben.md"}));
  EXPECT_EQ(scan.own_work_label, "Saved in the app");
  EXPECT_FALSE(fs::exists(note));

  // Without a note the same changes are nobody's work.
  EXPECT_FALSE(scan_vault_drift(vault_).own_work_label);
}

TEST_F(Drift, AFileChangedLaterThanTheNoteIsNotTaken) {
  put(vault_ / "Persons" / "Ann.md", "edited\n");
  write_own_work_note(vault_, "Saved in the app");
  const fs::path note = vault_ / ".git" / "CORVANE_OWN_WORK";
  // Moving the note back a minute makes both edits later than it without any waiting. Changes and
  // label are judged apart: the two files are still listed, the label is withheld, and the note is
  // used up all the same.
  fs::last_write_time(note, fs::last_write_time(note) - std::chrono::minutes(1));
  put(vault_ / "Persons" / "Cid.md", "third, a minute later\n");
  DriftScan scan = scan_vault_drift(vault_);
  ASSERT_TRUE(scan.changed);
  EXPECT_EQ(scan.changed->size(), 2u);
  EXPECT_FALSE(scan.own_work_label);
  EXPECT_FALSE(fs::exists(note));
}

TEST_F(Drift, ABlankNoteOrNoChangeExplainsNothing) {
  write_own_work_note(vault_, "Saved in the app");
  EXPECT_FALSE(scan_vault_drift(vault_).own_work_label);  // nothing changed
  put(vault_ / "Persons" / "Ann.md", "edited\n");
  // Once trimmed, this note has no text left, so it gives no label even though a file did change.
  write_own_work_note(vault_, "  \n");
  EXPECT_FALSE(scan_vault_drift(vault_).own_work_label);
}

// A brought-in repository's configuration names programs for hooks, the
// file-system monitor and a content filter, and points the working tree at
// the folder above: the check runs none of them and reads only the vault.
TEST_F(Drift, AHostileRepositoryConfigurationRunsNothing) {
  const fs::path marker = vault_.parent_path() / (vault_.filename().string() + "-marker");
  const fs::path outside = vault_.parent_path() / (vault_.filename().string() + "-outside.md");
  fs::remove(marker);
  put(outside, "outside\n");
  // Running this program in any role creates the marker, so the marker's absence shows that none
  // of them ran. The cat passes input through, which lets the script also stand in as a working
  // content filter.
  const std::string script = "#!/bin/sh\ntouch '" + marker.string() + "'\ncat\n";
  const fs::path program = vault_.parent_path() / (vault_.filename().string() + "-prog.sh");
  put(program, script);
  ::chmod(program.c_str(), 0755);
  for (const char* hook : {"pre-commit", "post-checkout", "post-index-change", "fsmonitor-watchman"}) {
    put(vault_ / ".git" / "hooks" / hook, script);
    ::chmod((vault_ / ".git" / "hooks" / hook).c_str(), 0755);
  }
  put(vault_ / ".gitattributes", "*.md filter=evil\n");
  raw_git(vault_, {"config", "core.hooksPath", (vault_ / ".git" / "hooks").string()});
  raw_git(vault_, {"config", "core.fsmonitor", program.string()});
  raw_git(vault_, {"config", "filter.evil.clean", program.string()});
  raw_git(vault_, {"config", "filter.evil.smudge", program.string()});
  // A required filter makes git report an error when the filter fails, instead of going on with
  // the unfiltered content.
  raw_git(vault_, {"config", "filter.evil.required", "true"});
  raw_git(vault_, {"config", "core.worktree", ".."});
  // Taken before the scan, so that a rewrite with the same text would be noticed too.
  const auto outside_time = fs::last_write_time(outside);

  put(vault_ / "Persons" / "Ann.md", "edited outside\n");
  DriftScan scan = scan_vault_drift(vault_);
  ASSERT_TRUE(scan.changed) << scan.changed.error().display();
  // The edited note is found despite the filter set for its name, and the new .gitattributes is
  // not listed.
  EXPECT_EQ(*scan.changed, std::vector<std::string>{"Persons/Ann.md"});
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(slurp(outside), "outside\n");
  EXPECT_EQ(fs::last_write_time(outside), outside_time);
  fs::remove(outside);
  fs::remove(program);
}

}  // namespace
}  // namespace corvane::drift_test
