// The tree's SVG export job on real folders: the written document, a
// failed write keeping the older file, the vault refused, the privacy
// view, an empty tree refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "gui/background/tree_export.hpp"
#include "i18n/locale.hpp"
#include "test_support.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Runs the SVG export job in fresh folders and checks both what it reports and what it leaves on
// disk. job_to fills in a job around a two-person tree, and the tests then vary the target, focus,
// reference year or vault root to reach one outcome. The result holds either the written path or
// an error text, so a test asserts which before reading it.
SharedTree family() {
  testing::TreeBuilder b;
  b.person("@OLD@", Sex::Male, "1850", "Old Man");
  b.person("@NEW@", Sex::Female, "2001", "Young Woman");
  b.family("@F@", "@OLD@", std::nullopt, {"@NEW@"});
  return std::make_shared<const FamilyTree>(std::move(b.tree));
}

TreeSvgExportJob job_to(const fs::path& target) {
  TreeSvgExportJob job;
  job.target = target;
  job.focus = "@OLD@";
  job.family = family();
  return job;
}

TEST(TreeExport, WritesTheDocument) {
  const fs::path dir = corvane::testing::fresh_test_dir("tree-export");
  ExportOutcome done = run_tree_svg_export(job_to(dir / "family-tree.svg"));
  ASSERT_TRUE(done.result) << done.result.error();
  EXPECT_EQ(*done.result, path_display_text(dir / "family-tree.svg"));
  const std::string svg = corvane::testing::slurp(dir / "family-tree.svg");
  EXPECT_TRUE(svg.starts_with("<svg xmlns="));
  EXPECT_NE(svg.find(">Young Woman</text>"), std::string::npos);
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "family-tree.svg") << "no temporary file left";
}

TEST(TreeExport, AnonymisedLivingCard) {
  const fs::path dir = corvane::testing::fresh_test_dir("tree-export");
  TreeSvgExportJob job = job_to(dir / "t.svg");
  // In 2026 the woman born in 2001 is 25 with no death recorded, so the living text must stand in
  // for her name; the man born in 1850 would be 176 and keeps his.
  job.reference_year = 2026;
  ASSERT_TRUE(run_tree_svg_export(std::move(job)).result);
  const std::string svg = corvane::testing::slurp(dir / "t.svg");
  EXPECT_EQ(svg.find("Young Woman"), std::string::npos);
  EXPECT_NE(svg.find(">" + lookup_text("privacy.living") + "</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Old Man</text>"), std::string::npos);
}

TEST(TreeExport, FailedWriteReportsAndKeepsWhatWasThere) {
  // A folder in the target's place cannot be replaced by the file.
  const fs::path dir = corvane::testing::fresh_test_dir("tree-export");
  fs::create_directories(dir / "t.svg");
  corvane::testing::spit(dir / "t.svg" / "inner", "older");
  ExportOutcome failed = run_tree_svg_export(job_to(dir / "t.svg"));
  ASSERT_FALSE(failed.result);
  EXPECT_FALSE(failed.result.error().empty());
  EXPECT_EQ(corvane::testing::slurp(dir / "t.svg" / "inner"), "older");
  // The listing is not recursive, so the one entry counted is the folder t.svg itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST(TreeExport, UnwritableFolderKeepsTheOlderFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  const fs::path dir = corvane::testing::fresh_test_dir("tree-export");
  corvane::testing::spit(dir / "t.svg", "older");
  ::chmod(dir.c_str(), 0500);
  // Mode 0500 stops entries being added or renamed but does not shield the contents of t.svg, so
  // an export writing straight into it could lose the older text. The mode is put back before the
  // assertions because a failing ASSERT leaves the test at once.
  ExportOutcome failed = run_tree_svg_export(job_to(dir / "t.svg"));
  ::chmod(dir.c_str(), 0700);
  ASSERT_FALSE(failed.result);
  EXPECT_FALSE(failed.result.error().empty());
  EXPECT_EQ(corvane::testing::slurp(dir / "t.svg"), "older");
}

TEST(TreeExport, RefusesTheVaultAndAnEmptyTree) {
  const fs::path vault = corvane::testing::fresh_test_dir("tree-export-vault");
  // The test never creates sub, so the exact error text tells a refusal by path from a failed
  // write.
  TreeSvgExportJob inside = job_to(vault / "sub" / "t.svg");
  inside.vault_root = vault;
  ExportOutcome refused = run_tree_svg_export(std::move(inside));
  ASSERT_FALSE(refused.result);
  EXPECT_EQ(refused.result.error(), lookup_text("status.export_inside_vault"));

  const fs::path out = corvane::testing::fresh_test_dir("tree-export");
  // No focus, then an id the tree lacks: both give the same error although the tree still holds
  // two people.
  for (std::optional<std::string> focus : {std::optional<std::string>{}, std::optional<std::string>{"@GONE@"}}) {
    TreeSvgExportJob empty = job_to(out / "t.svg");
    empty.focus = focus;
    ExportOutcome nothing = run_tree_svg_export(std::move(empty));
    ASSERT_FALSE(nothing.result);
    EXPECT_EQ(nothing.result.error(), "Nothing to export: the tree is empty or too large to draw.");
    EXPECT_FALSE(fs::exists(out / "t.svg"));
  }
}

}  // namespace
}  // namespace corvane::ui
