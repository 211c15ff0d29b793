#include "load/migrate_notes.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "notes/writer.hpp"

namespace fs = std::filesystem;
using namespace corvane;

namespace {

void put(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}


class MigrateNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = fs::temp_directory_path() / ("corvane-migrate-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(vault_);
    fs::create_directories(vault_);
  }
  void TearDown() override { fs::remove_all(vault_); }
  fs::path vault_;
};

}  // namespace

TEST_F(MigrateNotesTest, RewritesNotesAndRemovesSupersededFiles) {
  FamilyTree t;
  Person p = Person::create("@I1@");
  p.name.given = "Jan";
  p.name.full = "Jan";
  t.persons.emplace(p.id, p);
  ASSERT_TRUE(write_all_notes(t, vault_).has_value());
  std::string current = corvane::testing::slurp(vault_ / "Persons/I1.md");

  // An old copy of Jan's note elsewhere, a family note, and plain Markdown.
  put(vault_ / "Old/Jan.md", "---\ntype: person\ngedcom_id: '@I1@'\ngiven: Jan\n---\n");
  put(vault_ / "Families/F1.md", "---\ntype: family\n---\n");
  put(vault_ / "readme.md", "just text\n");

  MigrationReport report = migrate_vault_notes(vault_);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.records, 1u);
  EXPECT_EQ(report.removed, std::vector<std::string>{"Old/Jan.md"});
  EXPECT_EQ(report.skipped, std::vector<std::string>{"Families/F1.md"});
  EXPECT_FALSE(fs::exists(vault_ / "Old/Jan.md"));
  EXPECT_TRUE(fs::exists(vault_ / "readme.md"));
  EXPECT_EQ(corvane::testing::slurp(vault_ / "Persons/I1.md"), current);

  MigrationReport again = migrate_vault_notes(vault_);
  EXPECT_TRUE(again.removed.empty());
  EXPECT_TRUE(again.errors.empty());
}
