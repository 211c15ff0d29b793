// An import and a merge from the window, on a real git vault: every file
// they write (notes, photos, counters, the ignore file) is in their own
// commit, and the reopen after each finds nothing left to commit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/edit_form.hpp"
#include "gui/background/import_jobs.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "vault_ops/imports_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

std::string porcelain(const fs::path& vault) {
  auto out = platform::run_process("git", {"-C", vault.string(), "status", "--porcelain", "--untracked-files=all"});
  return out && out->exit_code == 0 ? out->stdout_text : std::string("(git failed)");
}

template <class T>
bool handled_one(const std::vector<Message>& handled) {
  for (const Message& m : handled)
    if (m.get_if<T>()) return true;
  return false;
}

TEST(ImportCleanTree, AnImportAndAMergeBackCommitEveryFileTheyWrote) {
  testing::GitVaultImport at;
  ASSERT_NO_FATAL_FAILURE(at.open());
  testing::Driver& d = at.d;
  const fs::path& vault = at.vault;
  const fs::path& bundle = at.bundle;

  d.tasks().dialog_answers.push_back({bundle});
  std::vector<Message> imported = d.send(m::OpenImport{"gedcom"});
  ASSERT_TRUE(handled_one<m::DataImported>(imported));
  ASSERT_TRUE(handled_one<m::VaultLoaded>(imported));
  EXPECT_EQ(porcelain(vault), "");
  EXPECT_EQ(testing::git_subjects(vault), "Import GEDCOM\n");

  d.tasks().dialog_answers.push_back({bundle});
  d.send(m::OpenMergeImport{"gedcom"});
  std::vector<Message> merged = d.send(m::ConfirmAccept{});
  ASSERT_TRUE(handled_one<m::MergeImportDone>(merged));
  EXPECT_EQ(porcelain(vault), "");
  // The reopen after either had nothing of the counters left to commit.
  EXPECT_EQ(testing::git_subjects(vault).find(lookup_text("history.commit_counters")), std::string::npos)
      << testing::git_subjects(vault);
}

}  // namespace
}  // namespace corvane::ui
