#include "load/migrate_notes.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "load/vault_load.hpp"
#include "notes/writer.hpp"
#include "vault/validation.hpp"

namespace migrate_notes_test {

namespace fs = std::filesystem;
using namespace corvane;


using corvane::testing::spit;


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


TEST_F(MigrateNotesTest, RewritesNotesAndRemovesSupersededFiles) {
  FamilyTree t;
  Person p = Person::create("@I1@");
  p.name.given = "Jan";
  p.name.full = "Jan";
  t.persons.emplace(p.id, p);
  ASSERT_TRUE(write_all_notes(t, vault_).has_value());
  std::string current = corvane::testing::slurp(vault_ / "Persons/I1.md");

  // An old copy of Jan's note elsewhere, a family note, and plain Markdown.
  spit(vault_ / "Old/Jan.md", "---\ntype: person\ngedcom_id: '@I1@'\ngiven: Jan\n---\n");
  spit(vault_ / "Families/F1.md", "---\ntype: family\n---\n");
  spit(vault_ / "readme.md", "just text\n");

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

// A person note named by its title moves to its id-named file; the links by
// name in the bodies of person, source and research notes follow it.
TEST_F(MigrateNotesTest, LinksByNameFollowANoteToItsIdNamedFile) {
  spit(vault_ / "Persons/Jan Kowalski.md",
      "---\ntype: person\ngedcom_id: '@I12@'\ngiven: Jan\nsurname: Kowalski\n---\n\nServed in the army.\n");
  spit(vault_ / "Persons/I1.md",
      "---\ntype: person\ngedcom_id: '@I1@'\ngiven: Piotr\n---\n\n"
      "My father [[Jan Kowalski]]. His years: [[Jan Kowalski#Army]]; "
      "[[Jan Kowalski|grandfather]]; [[Nobody Known]].\n");
  spit(vault_ / "Sources/S1.md",
      "---\ntype: source\ntitle: Parish book of Lipowiec\ngedcom_id: '@S1@'\n---\n\nNames [[Jan Kowalski|Jan K.]].\n");
  spit(vault_ / "Research/Q1.md",
      "---\ntype: research\ntitle: Who was Jan\ngedcom_id: '@Q1@'\n---\n\n"
      "See [[Jan Kowalski]] in the [[Parish book of Lipowiec]].\n");
  ASSERT_TRUE(vault_needs_migration(vault_));

  MigrationReport report = migrate_vault_notes(vault_);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.removed, std::vector<std::string>{"Persons/Jan Kowalski.md"});
  EXPECT_EQ(report.links_rewritten, 6u);
  EXPECT_FALSE(fs::exists(vault_ / "Persons/Jan Kowalski.md"));
  EXPECT_NE(corvane::testing::slurp(vault_ / "Persons/I12.md").find("Served in the army."), std::string::npos);

  struct Body {
    const char* rel;
    const char* text;
  };
  const Body bodies[] = {
      {"Persons/I1.md",
       "My father [[I12|Jan Kowalski]]. His years: [[I12#Army|Jan Kowalski#Army]]; "
       "[[I12|grandfather]]; [[Nobody Known]]."},
      {"Sources/S1.md", "Names [[I12|Jan K.]]."},
      {"Research/Q1.md", "See [[I12|Jan Kowalski]] in the [[S1|Parish book of Lipowiec]]."},
  };
  for (const auto& b : bodies) {
    std::string note = corvane::testing::slurp(vault_ / b.rel);
    EXPECT_NE(note.find(b.text), std::string::npos) << b.rel << ":\n" << note;
  }
  EXPECT_FALSE(vault_needs_migration(vault_));

  // The links now name id-named notes: a second pass leaves every note as it is.
  std::vector<std::string> before;
  for (const auto& b : bodies) before.push_back(corvane::testing::slurp(vault_ / b.rel));
  MigrationReport again = migrate_vault_notes(vault_);
  EXPECT_TRUE(again.errors.empty());
  EXPECT_TRUE(again.removed.empty());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(corvane::testing::slurp(vault_ / bodies[i].rel), before[i]) << bodies[i].rel;
}

// Every file of a vault but the safety net, with its bytes.
std::map<std::string, std::string> vault_files(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename().string().starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().filename() != "counters.toml")
      out[it->path().lexically_relative(root).generic_string()] = corvane::testing::slurp(it->path());
  }
  return out;
}

// A person note renamed outside is found by its id like any other: the
// read builds its marriage once, and the migration only names the note
// after its id again, every other note byte for byte as it was (no entry
// written twice, nothing reordered, no link that resolved rewritten).
TEST_F(MigrateNotesTest, ANoteRenamedOutsideIsFoundByItsIdAndOnlyRenamedBack) {
  fs::copy(corvane::testing::source_dir() / "examples/vault", vault_, fs::copy_options::recursive);
  const auto before = vault_files(vault_);
  auto original = read_family_tree(vault_);
  ASSERT_TRUE(original.has_value());
  fs::rename(vault_ / "Persons/I5.md", vault_ / "Persons/Jan Wrona.md");

  auto renamed = read_family_tree(vault_);
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(renamed->families.size(), original->families.size());
  EXPECT_EQ(renamed->persons.at("@I8@").families_as_spouse, original->persons.at("@I8@").families_as_spouse);
  EXPECT_EQ(renamed->persons.at("@I5@").families_as_child, original->persons.at("@I5@").families_as_child);

  // The other notes link to it by its id: no old-format vault, so nothing
  // asks for the migration; run all the same, it names the note back.
  EXPECT_FALSE(vault_needs_migration(vault_));
  MigrationReport report = migrate_vault_notes(vault_);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.removed, std::vector<std::string>{"Persons/Jan Wrona.md"});
  EXPECT_EQ(report.links_rewritten, 0u);
  const auto after = vault_files(vault_);
  for (const auto& [rel, bytes] : before) {
    auto it = after.find(rel);
    ASSERT_NE(it, after.end()) << rel;
    EXPECT_EQ(it->second, bytes) << rel;
  }
  EXPECT_EQ(after.size(), before.size());
  EXPECT_FALSE(vault_needs_migration(vault_));
}

}  // namespace migrate_notes_test
