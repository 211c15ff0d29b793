/*
 * Checks how git's text output is turned into records, and how the log, diff and status calls
 * behave on a repository. The GitHistoryParsing tests feed fixed strings to the parsers. The
 * GitHistory tests write files, commit them and compare what the calls return, so order matters: a
 * file put after the last commit is a work-tree change, one put before it is history.
 */
#include "vault/git_history.hpp"

#include <gtest/gtest.h>

#include "git_test_support.hpp"
#include "vault/git_commit.hpp"

namespace corvane::git_history_test {
namespace {

using namespace corvane::testing_git;

TEST(GitHistoryParsing, NameStatusLines) {
  struct Case {
    std::string line;
    std::optional<DiffEntry> entry;
  };
  // An R line needs both paths: R087 with old.md and new.md gives new.md first and old.md as the
  // earlier name, the score dropped, while R100 with one path gives nothing. T and U become
  // Modified, a field past a D line's path is ignored, and quotes around a name are kept.
  const Case cases[] = {
      {"A\tPersons/Ann.md", DiffEntry{"Persons/Ann.md", std::nullopt, DiffStatus::Added}},
      {"M\ta.md", DiffEntry{"a.md", std::nullopt, DiffStatus::Modified}},
      {"D\ta.md\textra", DiffEntry{"a.md", std::nullopt, DiffStatus::Deleted}},
      {"T\ta.md", DiffEntry{"a.md", std::nullopt, DiffStatus::Modified}},
      {"U\ta.md", DiffEntry{"a.md", std::nullopt, DiffStatus::Modified}},
      {"R087\told.md\tnew.md", DiffEntry{"new.md", "old.md", DiffStatus::Renamed}},
      {"R100\told.md", std::nullopt},
      {"M", std::nullopt},
      {"\ta.md", std::nullopt},
      {"A\t\"quoted name.md\"", DiffEntry{"\"quoted name.md\"", std::nullopt, DiffStatus::Added}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_name_status_line(c.line), c.entry) << c.line;
}

TEST(GitHistoryParsing, LogLines) {
  EXPECT_EQ(parse_log_line("abc1234\x1FSnapshot 1.2.0\x1F" "2026-01-02 10:00:00 +0100"),
            (GitCommit{"abc1234", "Snapshot 1.2.0", "2026-01-02 10:00:00 +0100"}));
  // Only the first two separators split, so the third stays inside the last field. The literals
  // are broken up because a, b and c are hex digits and would otherwise be read as part of the
  // \x1F escape.
  EXPECT_EQ(parse_log_line("abc\x1F" "a\x1F" "b\x1F" "c"), (GitCommit{"abc", "a", "b\x1F" "c"}));
  EXPECT_EQ(parse_log_line("\x1F\x1F"), (GitCommit{"", "", ""}));
  EXPECT_EQ(parse_log_line("abc\x1Fonly two"), std::nullopt);
}

TEST(GitHistoryParsing, PorcelainPaths) {
  // A carriage return at the line's end is dropped, a rename yields the name after the last arrow
  // (a -> b -> c.md gives c.md), and lines with an empty path add nothing.
  EXPECT_EQ(parse_porcelain_paths(" M Persons/Ann.md\r\n?? new.md\nR  old.md -> new name.md\n"
                                  "?? \n M \n\n"
                                  "A  a -> b -> c.md\n"),
            (std::vector<std::string>{"Persons/Ann.md", "new.md", "new name.md", "c.md"}));
  // A fourth byte inside a multi-byte character is not a path start.
  EXPECT_TRUE(parse_porcelain_paths("??\xC3\xA9x\n").empty());
  EXPECT_EQ(parse_porcelain_paths("?? \xC3\xA9.md\n"), (std::vector<std::string>{"\xC3\xA9.md"}));
}

class GitHistory : public TempVault {
 protected:
  void SetUp() override {
    TempVault::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // repository.
    ASSERT_TRUE(ensure_git_repo(vault_));
  }
};

TEST_F(GitHistory, LogNewestFirstAndEmptyWithoutCommits) {
  // Having no commits yet is a success with an empty list, not an error.
  auto empty = git_log_entries(vault_);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  put(vault_ / "a.md", "1\n");
  ASSERT_TRUE(git_commit_vault(vault_, "first"));
  put(vault_ / "a.md", "2\n");
  ASSERT_TRUE(git_commit_vault(vault_, "second \xC3\xA9"));
  auto log = git_log_entries(vault_);
  ASSERT_TRUE(log);
  ASSERT_EQ(log->size(), 2u);
  EXPECT_EQ((*log)[0].subject, "second \xC3\xA9");
  EXPECT_EQ((*log)[1].subject, "first");
  EXPECT_GE((*log)[0].hash.size(), 4u);
  EXPECT_TRUE(git_revision_is_safe((*log)[0].hash));
  EXPECT_EQ((*log)[0].date.size(), 25u);  // 2026-12-16 19:20:00 +0000
}

TEST_F(GitHistory, DiffAgainstHeadListsAnAddedNote) {
  put(vault_ / "Persons" / "Bob.md", "b\n");
  put(vault_ / "Persons" / "Ann.md", "a\n");
  put(vault_ / "gone.md", "g\n");
  ASSERT_TRUE(git_commit_vault(vault_, "base"));
  put(vault_ / "Persons" / "Bob.md", "b2\n");
  put(vault_ / "Persons" / "Bea.md", "new\n");
  put(vault_ / "Persons" / "\xC3\x89mile.md", "new\n");
  fs::remove(vault_ / "gone.md");
  put(vault_ / "notes.txt", "not history\n");

  // Without a second revision the comparison is with the files on disk, and untracked notes such
  // as Bea.md count as Added. Ann.md is unchanged, so it is not listed.
  auto entries = git_diff_name_status(vault_, "HEAD", std::nullopt);
  ASSERT_TRUE(entries) << entries.error().display();
  // Paths come in byte order, untracked ones merged among the tracked: 'e' before 'o', the byte
  // 0xC3 after both, and 'P' before 'g'.
  const std::vector<DiffEntry> expected = {
      {"Persons/Bea.md", std::nullopt, DiffStatus::Added},
      {"Persons/Bob.md", std::nullopt, DiffStatus::Modified},
      {"Persons/\xC3\x89mile.md", std::nullopt, DiffStatus::Added},
      {"gone.md", std::nullopt, DiffStatus::Deleted},
  };
  EXPECT_EQ(*entries, expected);

  // From the empty tree every committed file counts as added: the notes
  // and the set-up's ignore file.
  auto from_nothing = git_diff_name_status(vault_, kGitEmptyTree, std::string_view("HEAD"));
  ASSERT_TRUE(from_nothing);
  EXPECT_EQ(from_nothing->size(), 4u);

  // A revision that starts like an option gives Io, while a well-formed hash that names nothing
  // gives Exited.
  auto bad = git_diff_name_status(vault_, "--output=/tmp/x", std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, GitErrorKind::Io);
  auto missing = git_diff_name_status(vault_, "abcdef12", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, GitErrorKind::Exited);
}

TEST_F(GitHistory, TwoRevisionsKeepGitOrderAndIgnoreUntracked) {
  put(vault_ / "b.md", "b\n");
  put(vault_ / "old.md", "a long enough text to be recognised as a rename\n");
  ASSERT_TRUE(git_commit_vault(vault_, "one"));
  fs::rename(vault_ / "old.md", vault_ / "renamed.md");
  put(vault_ / "b.md", "b2\n");
  ASSERT_TRUE(git_commit_vault(vault_, "two"));
  put(vault_ / "untracked.md", "u\n");
  auto entries = git_diff_name_status(vault_, "HEAD~1", std::string_view("HEAD"));
  ASSERT_TRUE(entries) << entries.error().display();
  const std::vector<DiffEntry> expected = {
      {"b.md", std::nullopt, DiffStatus::Modified},
      {"renamed.md", "old.md", DiffStatus::Renamed},
  };
  EXPECT_EQ(*entries, expected);
}

TEST_F(GitHistory, FileDiffs) {
  put(vault_ / "a.md", "one\n");
  ASSERT_TRUE(git_commit_vault(vault_, "base"));
  auto unchanged = git_file_diff(vault_, "HEAD", std::nullopt, "a.md", std::nullopt);
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(*unchanged, "");

  put(vault_ / "a.md", "two\n");
  auto changed = git_file_diff(vault_, "HEAD", std::nullopt, "a.md", std::nullopt);
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->find("-one\n+two\n"), std::string::npos) << *changed;

  put(vault_ / "new.md", "fresh\nnote\n");
  // new.md was never added to git, yet it diffs as a whole new file instead of coming back empty
  // like an unchanged one.
  auto added = git_file_diff(vault_, "HEAD", std::nullopt, "new.md", std::nullopt);
  ASSERT_TRUE(added) << added.error().display();
  EXPECT_NE(added->find("+fresh\n+note\n"), std::string::npos) << *added;
  EXPECT_NE(added->find("new file mode"), std::string::npos) << *added;

  // A path that looks like an option is still a path.
  put(vault_ / "--help.md", "h\n");
  auto odd = git_file_diff(vault_, "HEAD", std::nullopt, "--help.md", std::nullopt);
  ASSERT_TRUE(odd) << odd.error().display();
  EXPECT_NE(odd->find("+h\n"), std::string::npos);
}

TEST_F(GitHistory, StatusListingOfTheDriftCheck) {
  put(vault_ / "a.md", "1\n");
  ASSERT_TRUE(git_commit_vault(vault_, "base"));
  put(vault_ / "a.md", "2\n");
  put(vault_ / "sub" / "b.md", "b\n");
  put(vault_ / ".hidden" / "c.md", "c\n");
  put(vault_ / "vocab.toml", "v = 1\n");
  auto listing = git_vault_status_listing(vault_);
  ASSERT_TRUE(listing);
  // The untracked folder is listed by file as sub/b.md, not folded into sub/, and the hidden
  // folder's note is left out while vocab.toml is kept.
  EXPECT_EQ(parse_porcelain_paths(*listing),
            (std::vector<std::string>{"a.md", "sub/b.md", "vocab.toml"}));
}

}  // namespace
}  // namespace corvane::git_history_test
