/*
 * Builds a demo vault from the embedded sample and checks when a build happens, when it is skipped
 * and what a failed one leaves behind. The sample pairs raw bytes with a conversion function, so
 * one test can run the real importer and the other swap in a conversion that fails.
 */
#include "vault/demo_vault.hpp"

#include <gtest/gtest.h>

#include "assets.hpp"
#include "git_test_support.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "places/rewrite_places.hpp"

namespace corvane::demo_vault_test {
namespace {

using namespace corvane::testing_git;

DemoSample sample() {
  DemoSample s;
  s.bytes = std::string(assets::embedded_asset("sample/sample.ged").value_or(""));
  const ImporterEntry* row = importer_by_id("gedcom");
  // Conversion has two stages, bytes to text and text to tree, and either may fail with its own
  // message. The lambda holds only a pointer to the importer's row, so the row must outlive the
  // sample.
  s.convert = [row](std::string_view bytes) -> std::expected<FamilyTree, std::string> {
    auto text = row->read(bytes);
    if (!text) return std::unexpected(text.error().message);
    auto outcome = row->convert(*text);
    if (!outcome) return std::unexpected(outcome.error().message);
    return std::move(outcome->tree);
  };
  return s;
}

TEST_F(TempVault, DemoVaultIsBuiltOnceAndRebuiltOnlyWithoutItsPersonsFolder) {
  const fs::path demo = vault_ / "Corvane Archives" / "Demo vault";
  auto built = build_demo_vault(demo, sample(), make_rewrite_place_steps());
  ASSERT_TRUE(built) << built.error();
  EXPECT_TRUE(built->built);
  EXPECT_EQ(built->persons, 13u);
  EXPECT_EQ(built->families, 5u);
  EXPECT_EQ(raw_git(demo, {"log", "--format=%s"}), "Create demo vault\n");
  auto tree = read_family_tree(demo);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->persons.size(), 13u);
  EXPECT_EQ(tree->families.size(), 5u);

  // Built: left as it is, whatever changed in it.
  put(demo / "Persons" / "mine.md", "kept\n");
  auto again = build_demo_vault(demo, sample(), make_rewrite_place_steps());
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->built);
  EXPECT_EQ(slurp(demo / "Persons" / "mine.md"), "kept\n");

  // A file where the Persons folder belongs is no demo: built again, the
  // file kept aside.
  const fs::path other = vault_ / "other";
  put(other / "Persons", "a file\n");
  // Only a folder named Persons marks a vault as built; a plain file of that name does not.
  EXPECT_FALSE(demo_vault_built(other));
  auto rebuilt = build_demo_vault(other, sample(), nullptr);
  ASSERT_TRUE(rebuilt) << rebuilt.error();
  EXPECT_TRUE(rebuilt->built);
  EXPECT_TRUE(demo_vault_built(other));
  EXPECT_EQ(slurp(other / "Persons.bad"), "a file\n");
}

TEST_F(TempVault, DemoFailuresAreTexts) {
  DemoSample broken = sample();
  broken.convert = [](std::string_view) -> std::expected<FamilyTree, std::string> {
    return std::unexpected(std::string("not a GEDCOM file"));
  };
  // The readme is kept even though the conversion fails, while the path that climbs out of the
  // vault is never written. Without a Persons folder the result still counts as not built.
  broken.extra_files = {{"../escape.txt", "x"}, {"readme.txt", "hello"}};
  auto built = build_demo_vault(vault_ / "demo", broken, nullptr);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), "not a GEDCOM file");
  EXPECT_EQ(slurp(vault_ / "demo" / "readme.txt"), "hello");
  EXPECT_FALSE(fs::exists(vault_ / "escape.txt"));
  EXPECT_FALSE(demo_vault_built(vault_ / "demo"));
}

}  // namespace
}  // namespace corvane::demo_vault_test
