/*
 * Runs the vault's git layer against real repositories in temporary folders and compares what it
 * reports with what is on disk afterwards. Most tests let ensure_git_repo prepare a vault, change
 * files or configuration by hand, then commit, revert or query through the layer under test. The
 * helper raw_git plays the user or an independent observer, so that a result is not judged only by
 * the code that produced it. Two fixtures separate the runs with the ordinary PATH from those that
 * start with an empty one, where each call has to fail cleanly or answer false.
 */
#include "vault/git.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "git_test_support.hpp"
#include "vault/git_commit.hpp"

namespace corvane::git_test {
namespace {

using namespace corvane::testing_git;

class GitSetup : public TempVault {};

TEST(GitErrorDisplay, FixedTexts) {
  struct Case {
    GitError error;
    std::string shown;
  };
  // The display drops white space around the carried text: "  crash \n" is shown as "crash", and
  // both newlines after "bad revision" go. Without an exit code the wording changes to a signal,
  // so nullopt must not be folded into some number.
  const Case cases[] = {
      {GitError::not_found(), "git not found on PATH \u2014 version history disabled"},
      {GitError::io("Permission denied"), "git I/O error: Permission denied"},
      {GitError::exited(128, "fatal: bad revision\n\n"), "git exited 128: fatal: bad revision"},
      {GitError::exited(-1073741819, "  crash \n"), "git exited -1073741819: crash"},
      {GitError::exited(std::nullopt, "killed\n"), "git was terminated by a signal: killed"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.shown);
  // The carried text stays as git wrote it; only the display trims.
  EXPECT_EQ(GitError::exited(1, "oops\n").text, "oops\n");
}

// What passes is HEAD or a run of hex digits in either case, followed by ^ and ~ steps if wanted.
// The check looks at the form alone and needs no repository, so "abcd" passes whether or not such
// an object exists.
TEST(GitRevisionCheck, AcceptsOnlyPlainForms) {
  for (std::string_view ok : {"HEAD", "HEAD^", "HEAD~3", "abcd", "4b825dc642cb6eb9a060e54bf8d69288fbee4904",
                              "0123abc^", "0123abc~1^2", "DEADBEEF"})
    EXPECT_TRUE(git_revision_is_safe(ok)) << ok;
  // Each refused text misses the form in its own way: "abc" is one digit shorter than the accepted
  // "abcd", "-p" would be read by git as an option, "HEAD:notes.md" names a file, and "abcd..HEAD"
  // a range. Branch names such as "main" are refused too, although git would resolve them. The
  // last entry is 64 digits and then a letter that is not hex, so a good beginning must not be
  // enough.
  for (std::string_view bad : {"", "abc", "--output=/tmp/x", "-p", "HEAD:notes.md", "main", "HEAD@{1}",
                               "abcd..HEAD", "head", "abcd efgh", "HEAD^{tree}", "HEADX", "@",
                               "0123456789012345678901234567890123456789012345678901234567890123x"})
    EXPECT_FALSE(git_revision_is_safe(bad)) << bad;
}

TEST_F(GitSetup, NewVaultGetsRepositoryIgnoreFileAndIdentity) {
  ASSERT_TRUE(ensure_git_repo(vault_));
  EXPECT_TRUE(fs::is_directory(vault_ / ".git"));
  EXPECT_EQ(slurp(vault_ / ".gitignore"),
            "graph/\nplaces.json\nplaces.backup.json\n.corvane-backup/\n.DS_Store\nThumbs.db\n"
            "desktop.ini\n");
  // Ties the folder name the program uses to the literal in the ignore text above; changing one
  // without the other would let the backups into history.
  EXPECT_EQ(vault_backup_folder_name(), ".corvane-backup");
  EXPECT_EQ(raw_git(vault_, {"config", "--local", "user.name"}), "Corvane\n");
  EXPECT_EQ(raw_git(vault_, {"config", "--local", "user.email"}),
            "corvane@users.noreply.corvane.invalid\n");
  EXPECT_TRUE(git_config_is_set(vault_, "user.name"));
  EXPECT_FALSE(git_config_is_set(vault_, "user.signingkey"));
}

// In a repository the user made, with an ignore file of their own or none,
// the program's own files (safety-net folders, the settings files' ".bak"
// copies) are kept out of "git add -A" through the repository's exclude
// file; the user's ignore file is never written.
TEST_F(GitSetup, OwnFilesAreExcludedInARepositoryTheUserMade) {
  // With init_by_user false, ensure_git_repo creates the repository itself and also writes its
  // ignore file. With it true, the repository already exists when the call comes, and the user's
  // ignore file, present or absent, has to stay as it was.
  struct Case {
    std::optional<std::string> ignore;
    bool init_by_user;
  } cases[] = {{std::nullopt, true}, {"graph/\nmine.txt", true}, {std::nullopt, false}};
  for (const Case& c : cases) {
    const fs::path vault = fresh_dir("own");
    if (c.ignore) put(vault / ".gitignore", *c.ignore);
    // This folder and the ".bak" names are not in the ignore file a new vault gets, so the third
    // case depends on the exclude file for them as well.
    put(vault / ".corvane-family-backup/1-import/Persons/I1.md", "deleted person");
    put(vault / vault_backup_folder_name() / "2/Persons/I2.md", "older copy");
    put(vault / "vocab.toml.bak", "kept copy");
    put(vault / "vocab.toml.bak.1", "kept copy");
    put(vault / "evidence_gaps.toml.bak", "kept copy");
    // These two are ordinary vault files and must be staged. They show that the exclude patterns
    // do not reach too far: "vocab.toml" stays in while "vocab.toml.bak" stays out.
    put(vault / "vocab.toml", "[events]\n");
    put(vault / "Persons/I1.md", "---\ntype: person\n---\n");
    if (c.init_by_user) raw_git(vault, {"init", "-q"});
    ASSERT_TRUE(ensure_git_repo(vault));
    if (c.init_by_user) {
      EXPECT_EQ(fs::exists(vault / ".gitignore"), c.ignore.has_value());
      if (c.ignore) {
        EXPECT_EQ(slurp(vault / ".gitignore"), *c.ignore);
      }
    }
    // Kept for two uses: it is printed when the staged list is wrong, and compared later to show
    // that a repeated setup does not append its patterns again.
    const std::string exclude = slurp(vault / ".git/info/exclude");
    raw_git(vault, {"add", "-A"});
    // git lists the staged paths in byte order, so ".gitignore" comes before "Persons" and that
    // before "vocab.toml". Only the first case has no ignore file to stage.
    EXPECT_EQ(raw_git(vault, {"diff", "--cached", "--name-only"}),
              c.init_by_user && !c.ignore ? "Persons/I1.md\nvocab.toml\n" : ".gitignore\nPersons/I1.md\nvocab.toml\n")
        << exclude;
    // Asked again, and at a commit, the exclude file stays as it is.
    ASSERT_TRUE(ensure_git_repo(vault));
    ASSERT_TRUE(git_commit_vault(vault, "notes"));
    EXPECT_EQ(slurp(vault / ".git/info/exclude"), exclude);
    if (c.init_by_user && c.ignore) {
      EXPECT_EQ(slurp(vault / ".gitignore"), *c.ignore);
    }
    fs::remove_all(vault);
  }
}

TEST_F(GitSetup, ExistingIgnoreFileIsKeptAndExistingRepositoryGetsNone) {
  put(vault_ / ".gitignore", "mine\n");
  ASSERT_TRUE(ensure_git_repo(vault_));
  EXPECT_EQ(slurp(vault_ / ".gitignore"), "mine\n");

  fs::path other = fresh_dir("vault");
  raw_git(other, {"init", "-q"});
  raw_git(other, {"config", "user.name", "   "});  // blank counts as unset
  raw_git(other, {"config", "user.email", "me@example.org"});
  ASSERT_TRUE(ensure_git_repo(other));
  EXPECT_FALSE(fs::exists(other / ".gitignore"));
  // The two keys are judged one by one: the blank name is replaced while the email already there
  // survives.
  EXPECT_EQ(raw_git(other, {"config", "--local", "user.name"}), "Corvane\n");
  EXPECT_EQ(raw_git(other, {"config", "--local", "user.email"}), "me@example.org\n");
  fs::remove_all(other);
}

// The identity is set where a plain read of each key finds it unset (no
// value, a blank last value, a key without "="), and only there, whatever
// the repository already holds.
TEST_F(GitSetup, IdentityIsSetExactlyWhereAPlainReadFindsItUnset) {
  // Each row is a set of lines appended to the configuration that git init wrote. Rows three and
  // four, for example, differ only in a blank name, which must lead to the same result as no name
  // at all.
  const std::vector<std::vector<std::string>> configs = {
      {},
      {"[user]", "\tname = Me"},
      {"[user]", "\temail = me@example.org"},
      {"[user]", "\tname = \"  \"", "\temail = me@example.org"},  // blank: unset
      {"[user]", "\tname = \"  \"", "\tname = Me"},               // the last value counts
      {"[user]", "\tname", "\temail = me@example.org"},  // no value: unset
      {"[User]", "\tName = Me", "\tEMAIL = me@example.org"},
      {"[user]", "\tnames = Me", "\temails = me@example.org"},  // other keys
  };
  for (const auto& lines : configs) {
    fs::path other = fresh_dir("vault");
    raw_git(other, {"init", "-q"});
    std::string text = slurp(other / ".git" / "config");
    for (const auto& line : lines) text += line + "\n";
    put(other / ".git" / "config", text);
    // Read before the setup runs, because afterwards both keys are set and the difference would be
    // lost. These two answers decide which lines the setup is expected to add.
    const bool had_name = git_config_is_set(other, "user.name");
    const bool had_email = git_config_is_set(other, "user.email");
    ASSERT_TRUE(ensure_git_repo(other));
    const std::string after = slurp(other / ".git" / "config");
    std::string expected = text;
    if (!had_name || !had_email) {
      expected += "[user]\n";
      if (!had_name) expected += "\tname = Corvane\n";
      if (!had_email) expected += "\temail = corvane@users.noreply.corvane.invalid\n";
    }
    const std::string shown = lines.empty() ? std::string("(none)") : lines.back();
    // git puts a new key into the last [user] section it finds.
    if (text.find("[user]") == std::string::npos) {
      // The whole file is compared only for the empty row and the "[User]" row. The first must
      // gain a section with both keys; the second must stay byte for byte the same, since git
      // ignores case in section and key names and finds both values.
      EXPECT_EQ(after, expected) << shown;
    }
    EXPECT_TRUE(git_config_is_set(other, "user.name")) << shown;
    EXPECT_TRUE(git_config_is_set(other, "user.email")) << shown;
    // The search is case-sensitive and includes the line end, so the address, which begins with a
    // small "corvane", cannot be mistaken for the name.
    EXPECT_EQ(after.find("Corvane\n") != std::string::npos, !had_name) << shown;
    EXPECT_EQ(after.find("corvane@users.noreply.corvane.invalid") != std::string::npos, !had_email) << shown;
    fs::remove_all(other);
  }
}

TEST_F(GitSetup, GitFileInsteadOfFolderIsRefused) {
  fs::path elsewhere = fresh_dir("elsewhere");
  raw_git(elsewhere, {"init", "-q"});
  // git itself follows such a pointer file to the other repository, so a plain git call here would
  // read and write somewhere outside the vault.
  put(vault_ / ".git", "gitdir: " + (elsewhere / ".git").string() + "\n");
  auto r = ensure_git_repo(vault_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, GitErrorKind::Io);
  EXPECT_FALSE(git_run(vault_, {"status"}));
  EXPECT_FALSE(git_rev_is_commit(vault_, "HEAD"));
  // The refusal has to come before the identity is written, or it would have landed in the other
  // repository's configuration.
  EXPECT_EQ(raw_git(elsewhere, {"config", "--local", "--list"}).find("user.name"), std::string::npos);
  fs::remove_all(elsewhere);
}

TEST_F(GitSetup, VaultInsideAnotherRepositoryDoesNotUseIt) {
  raw_git(vault_, {"init", "-q"});
  put(vault_ / "outer.md", "x");
  raw_git(vault_, {"add", "outer.md"});
  // The identity is passed for this one commit, as the repository was made by a bare init and has
  // been given none.
  raw_git(vault_, {"-c", "user.name=T", "-c", "user.email=t@e", "commit", "-q", "-m", "outer"});
  fs::path inner = vault_ / "family";
  fs::create_directories(inner);
  // git normally searches upwards for a repository, so from this folder HEAD would resolve to the
  // outer commit. The next check shows that this commit does exist, which gives the false answer
  // its meaning.
  EXPECT_FALSE(git_rev_is_commit(inner, "HEAD"));
  EXPECT_TRUE(git_rev_is_commit(vault_, "HEAD"));
}

TEST_F(GitSetup, RevisionChecks) {
  ASSERT_TRUE(ensure_git_repo(vault_));
  EXPECT_FALSE(git_rev_is_commit(vault_, "HEAD"));  // no commits yet
  put(vault_ / "a.md", "a\n");
  ASSERT_TRUE(git_commit_vault(vault_, "first"));
  EXPECT_TRUE(git_rev_is_commit(vault_, "HEAD"));
  std::string tree = raw_git(vault_, {"rev-parse", "HEAD^{tree}"});
  // Drops the newline git printed. With it left on, the revision could be refused for its form,
  // and the check would say nothing about trees.
  tree.pop_back();
  // A tree's hash has an accepted form and names a real object, so this false answer has to come
  // from the object's type.
  EXPECT_FALSE(git_rev_is_commit(vault_, tree));
  EXPECT_FALSE(git_rev_is_commit(vault_, "HEAD --all"));
  EXPECT_FALSE(git_rev_is_commit(vault_, "HEAD^"));  // the root commit has no parent
}

// A repository copied in from elsewhere may name another working folder;
// history still works on the vault's own files only.
TEST_F(GitSetup, ConfiguredWorkTreeElsewhereIsNotUsed) {
  ASSERT_TRUE(ensure_git_repo(vault_));
  put(vault_ / "a.md", "vault 1\n");
  ASSERT_TRUE(git_commit_vault(vault_, "base"));
  const fs::path elsewhere = fresh_dir("elsewhere");
  put(elsewhere / "a.md", "someone else's file\n");
  put(elsewhere / "b.md", "another\n");
  // Set only after the base commit, so that the commit holds the vault's files and the later steps
  // meet the changed setting.
  raw_git(vault_, {"config", "core.worktree", elsewhere.string()});

  put(vault_ / "a.md", "vault 2\n");
  // Had the configured folder been used, the revert would have overwritten a.md there and left
  // "vault 2" in the vault; the two files in the other folder are checked for that.
  auto reverted = git_commit_and_revert(vault_, "drift");
  ASSERT_TRUE(reverted) << reverted.error().display();
  EXPECT_TRUE(*reverted);
  EXPECT_EQ(slurp(vault_ / "a.md"), "vault 1\n");
  EXPECT_EQ(slurp(elsewhere / "a.md"), "someone else's file\n");
  EXPECT_EQ(slurp(elsewhere / "b.md"), "another\n");
  auto listing = git_output(vault_, {"ls-files"});
  ASSERT_TRUE(listing);
  // b.md exists only in the other folder, so its absence shows that staging did not look there
  // either.
  EXPECT_EQ(*listing, ".gitignore\na.md\n");
  fs::remove_all(elsewhere);
}

// The empty PATH is a member, so it is in force once the fixture is built and before the test body
// starts. Tests can reach the earlier value through it and set another.
class GitWithoutPath : public TempVault {
 protected:
  corvane::testing::ScopedEnv path_{"PATH", ""};
};

TEST_F(GitWithoutPath, EveryOperationReportsNotFound) {
  auto r = ensure_git_repo(vault_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, GitErrorKind::NotFound);
  EXPECT_EQ(r.error().display(), "git not found on PATH \u2014 version history disabled");
  auto out = git_output(vault_, {"status"});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), GitError::not_found());
  EXPECT_FALSE(git_available());
  EXPECT_FALSE(git_rev_is_commit(vault_, "HEAD"));
  EXPECT_FALSE(git_config_is_set(vault_, "user.name"));
  // A setup that cannot find git must stop before it writes the ignore file, leaving the vault
  // without traces of history.
  EXPECT_FALSE(fs::exists(vault_ / ".gitignore"));
}

TEST_F(GitSetup, AvailableAndExitedErrors) {
  EXPECT_TRUE(git_available());
  ASSERT_TRUE(ensure_git_repo(vault_));
  auto r = git_output(vault_, {"rev-parse", "--verify", "no-such-branch"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, GitErrorKind::Exited);
  EXPECT_EQ(r.error().exit_code, 128);
  EXPECT_TRUE(r.error().display().starts_with("git exited 128: fatal:")) << r.error().display();
}

// A vault's own configuration names programs for hooks, the file-system
// monitor, signing and content filters; none of them may run.
TEST_F(GitSetup, VaultConfigurationCannotRunPrograms) {
  ASSERT_TRUE(ensure_git_repo(vault_));
  const fs::path marks = fresh_dir("marks");
  // Makes an executable that leaves a "<its own path>.ran" file when started and then copies its
  // input to its output. As a content filter it would change nothing, so the mark is the evidence
  // that it ran.
  auto script = [&](std::string name) {
    fs::path p = marks / name;
    put(p, fmt::format("#!/bin/sh\ntouch '{}'.ran\ncat\n", p.string()));
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  };
  const fs::path hooks = marks / "hooks";
  for (const char* hook : {"pre-commit", "commit-msg", "post-commit", "prepare-commit-msg",
                           "post-checkout", "reference-transaction", "post-rewrite"}) {
    fs::path h = hooks / hook;
    put(h, fmt::format("#!/bin/sh\ntouch '{}'.ran\n", h.string()));
    fs::permissions(h, fs::perms::owner_all);
    // The same hooks also go into the repository's default folder, so ignoring core.hooksPath
    // alone is not enough. The marks of both sets lie under the marks folder, at different paths,
    // and one walk finds them.
    fs::path h2 = vault_ / ".git" / "hooks" / hook;
    put(h2, fmt::format("#!/bin/sh\ntouch '{}'.ran\n", (marks / hook).string()));
    fs::permissions(h2, fs::perms::owner_all);
  }
  raw_git(vault_, {"config", "core.hooksPath", hooks.string()});
  raw_git(vault_, {"config", "core.fsmonitor", script("fsmonitor")});
  raw_git(vault_, {"config", "commit.gpgSign", "true"});
  raw_git(vault_, {"config", "gpg.program", script("gpg")});
  raw_git(vault_, {"config", "filter.evil.clean", script("clean")});
  raw_git(vault_, {"config", "filter.evil.smudge", script("smudge")});
  // With this setting git treats a filter that fails or is missing as an error, so the commits
  // below must succeed although the driver is not run.
  raw_git(vault_, {"config", "filter.evil.required", "true"});
  // The driver's name contains "=", the character that also parts key from value when a setting is
  // given on git's command line.
  raw_git(vault_, {"config", "filter.ev=il.process", script("process")});
  raw_git(vault_, {"config", "merge.evil.driver", script("merge") + " %O %A %B"});
  raw_git(vault_, {"config", "diff.evil.textconv", script("textconv")});
  // Configured drivers do nothing until an attribute assigns them to files; this line puts the
  // "evil" ones on each .md file.
  put(vault_ / ".git" / "info" / "attributes", "*.md filter=evil merge=evil diff=evil\n");

  put(vault_ / "Persons" / "a.md", "one\n");
  auto first = git_commit_vault(vault_, "first");
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_TRUE(*first);
  put(vault_ / "Persons" / "a.md", "two\n");
  auto diff = git_output(vault_, {"diff", "--no-ext-diff", "--no-textconv", "HEAD"});
  ASSERT_TRUE(diff);
  auto reverted = git_commit_and_revert(vault_, "drift");
  ASSERT_TRUE(reverted) << reverted.error().display();
  EXPECT_TRUE(*reverted);
  EXPECT_EQ(slurp(vault_ / "Persons" / "a.md"), "one\n");
  // The commands run without the look-up of the drivers run none either.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"config", "user.name", "Probe"},
                                             {"config", "--get", "user.name"},
                                             {"rev-parse", "--show-object-format", "--git-path", "index"},
                                             {"var", "-l"},
                                             {"update-ref", "-m", "probe", "refs/heads/probe", "HEAD"},
                                             {"init"}})
    EXPECT_TRUE(git_output(vault_, args)) << args.front();
  // New content gives the last commit something to record, now that the probes have changed the
  // configured name and added a ref.
  put(vault_ / "Persons" / "a.md", "three\n");
  auto after = git_commit_vault(vault_, "after the probes");
  ASSERT_TRUE(after) << after.error().display();

  std::vector<std::string> ran;
  // Runs after the last git command, so one look covers the commits, the diff, the revert and the
  // probes. A failure lists the names of the programs that ran.
  for (const auto& e : fs::recursive_directory_iterator(marks))
    if (e.path().extension() == ".ran") ran.push_back(e.path().filename().string());
  EXPECT_TRUE(ran.empty()) << fmt::format("{}", fmt::join(ran, ", "));
  fs::remove_all(marks);
}

// An empty or relative PATH entry must not pick a program from the vault.
TEST_F(GitWithoutPath, ProgramIsNeverTakenFromTheVault) {
  ASSERT_TRUE(path_.previous());
  // An empty entry and "." both mean the current folder, and they stand before the real path. A
  // lookup honouring them from inside the vault would reach the fake git first.
  path_.set((":.:" + *path_.previous()).c_str());
  const fs::path fake = vault_ / "git";
  put(fake, fmt::format("#!/bin/sh\ntouch '{}.ran'\nexit 0\n", fake.string()));
  fs::permissions(fake, fs::perms::owner_all);
  ASSERT_TRUE(ensure_git_repo(vault_));
  // The fake exits with 0 but creates no repository, so this folder proves that the real git was
  // started; the missing mark proves that the fake was not.
  EXPECT_TRUE(fs::is_directory(vault_ / ".git"));
  EXPECT_FALSE(fs::exists(vault_ / "git.ran"));
  // With nothing but a relative entry left, the result must equal that of an empty PATH.
  path_.set("relative/bin");
  EXPECT_EQ(git_output(vault_, {"status"}).error(), GitError::not_found());
}

}  // namespace
}  // namespace corvane::git_test
