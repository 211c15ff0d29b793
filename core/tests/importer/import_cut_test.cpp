// A fresh import cut off while it writes its new notes (each created in
// place under the pass's journal), in a real child process: killed half
// way through a note, or failing there. Whatever the cut, the next open
// finds no note of the import, whole or short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "platform/process.hpp"
#include "vault/journal.hpp"

namespace corvane::import_cut_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Twelve persons in three families, two sources cited by some.
std::string cut_gedcom() {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int i = 1; i <= 12; ++i) {
    text += fmt::format("0 @I{}@ INDI\n1 NAME Person{} /Cutfamily/\n1 BIRT\n2 DATE {} MAR 18{:02}\n", i, i, i, 10 + i);
    if (i % 3 == 0) text += "2 SOUR @S1@\n";
    if (i % 4 == 0) text += "2 SOUR @S2@\n";
  }
  for (int f = 0; f < 3; ++f)
    text += fmt::format("0 @F{}@ FAM\n1 HUSB @I{}@\n1 WIFE @I{}@\n1 CHIL @I{}@\n1 CHIL @I{}@\n", f + 1, 4 * f + 1,
                        4 * f + 2, 4 * f + 3, 4 * f + 4);
  text += "0 @S1@ SOUR\n1 TITL Parish book\n0 @S2@ SOUR\n1 TITL Census of 1851\n0 TRLR\n";
  return text;
}

// The vault's notes (dot folders left out), relative path -> bytes.
std::map<std::string, std::string> cut_notes(const fs::path& vault) {
  std::map<std::string, std::string> notes;
  std::error_code ec;
  if (!fs::is_directory(vault, ec)) return notes;
  for (auto it = fs::recursive_directory_iterator(vault); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && name.starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && name.ends_with(".md"))
      notes[it->path().lexically_relative(vault).generic_string()] = slurp(it->path());
  }
  return notes;
}

}  // namespace

// Outside the unnamed namespace: the test's own class derives from it.
class ImportCut : public corvane::testing::ImportFolderTest {};

// Run only as the child of the test below.
TEST(ImportCutChild, FreshImport) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  const char* file = std::getenv("CORVANE_TEST_CHILD_GEDCOM");
  if (!vault || !file) GTEST_SKIP() << "run by ImportCut.NoNoteOfACutImportIsLeftForTheNextOpen";
  auto report = replace_import(file, vault, ImportMode::Fresh, {});
  EXPECT_FALSE(report.has_value()) << "the cut never came";
  if (!report) fmt::print("{}\n", report.error().message);
}

TEST_F(ImportCut, NoNoteOfACutImportIsLeftForTheNextOpen) {
  const fs::path gedcom = base_ / "in" / "cut.ged";
  spit(gedcom, cut_gedcom());
  // The whole import, for the notes it writes.
  ASSERT_TRUE(replace_import(gedcom, base_ / "whole", ImportMode::Fresh, {}));
  const auto whole = cut_notes(base_ / "whole");
  ASSERT_EQ(whole.size(), 14u);  // 12 persons, 2 sources
  // The person notes are the ones created in place: cut the first, the
  // third, a middle one and the last.
  std::size_t written = 0;
  for (const auto& [rel, bytes] : whole) written += rel.starts_with("Persons/") ? 1 : 0;
  ASSERT_EQ(written, 12u);

  struct Row {
    std::string cut;
    bool killed;
  };
  const std::vector<Row> rows = {{"kill:1", true},  {"kill:3", true},  {fmt::format("kill:{}", written), true},
                                 {"fail:1", false}, {"fail:9", false}, {fmt::format("fail:{}", written), false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cut);
    const fs::path vault = base_ / ("vault-" + row.cut.substr(0, 4) + row.cut.substr(5));
    platform::ProcessOptions options;
    options.env = {{"CORVANE_TEST_CHILD_VAULT", vault.string()},
                   {"CORVANE_TEST_CHILD_GEDCOM", gedcom.string()},
                   {"CORVANE_TEST_CUT_NEW_FILE", row.cut}};
    auto out = platform::run_process(fs::read_symlink("/proc/self/exe").string(),
                                     {"--gtest_filter=ImportCutChild.FreshImport"}, options);
    ASSERT_TRUE(out.has_value());
    if (row.killed) {
      ASSERT_FALSE(out->exit_code.has_value()) << out->stdout_text;
      // The kill came inside a note: one is there short, and every other
      // note there is whole.
      const auto left = cut_notes(vault);
      ASSERT_FALSE(left.empty());
      std::size_t short_notes = 0;
      for (const auto& [rel, bytes] : left) {
        ASSERT_TRUE(whole.contains(rel)) << rel;
        if (bytes != whole.at(rel)) {
          ++short_notes;
          EXPECT_LT(bytes.size(), whole.at(rel).size()) << rel;
          EXPECT_TRUE(whole.at(rel).starts_with(bytes)) << rel;
        }
      }
      EXPECT_EQ(short_notes, 1u);
      EXPECT_TRUE(fs::exists(pass_journal_path(vault)));
    } else {
      EXPECT_EQ(out->exit_code, 0) << out->stdout_text;
      EXPECT_NE(out->stdout_text.find("cut by a test"), std::string::npos) << out->stdout_text;
    }
    // The next open: the pass undone, no note of it read or left.
    if (fs::exists(vault)) {
      auto loaded = read_family_tree(vault);
      ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
      EXPECT_TRUE(loaded->persons.empty());
      EXPECT_TRUE(loaded->sources.empty());
      EXPECT_TRUE(loaded->unreadable_notes.empty());
      EXPECT_FALSE(fs::exists(pass_journal_path(vault)));
    }
    EXPECT_EQ(cut_notes(vault), (std::map<std::string, std::string>{}));
  }
}

}  // namespace corvane::import_cut_test
