// Relation targets and research notes' people after a load: person ids, the
// same for a fresh read, an incremental refresh, the audit, the GEDCOM export
// and a rewrite of the notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exporter/gedcom_writer.hpp"
#include "exporter/export_context.hpp"
#include "load/vault_load.hpp"
#include "notes/changed_note.hpp"
#include "notes/refresh.hpp"
#include "notes/writer.hpp"
#include "quality/audit.hpp"
#include "model/place_uses.hpp"
#include "test_support.hpp"
#include "vault_test_support.hpp"

namespace corvane::relation_targets_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Three notes: I1 names I2 by id stem (with a title alias) and I3 by the
// stem of a note named after its person, and one name that is no note.
class RelationTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = corvane::testing::fresh_test_dir("relation-targets");
    spit(vault_ / "Persons/I1.md",
         "---\ntype: person\ngiven: Jan\nsurname: Kowalski\nrelations:\n"
         "- kind: godparent\n  person: '[[I2|Piotr Nowak]]'\n"
         "- kind: witness\n  person: '[[Anna Lis]]'\n"
         "- kind: friend\n  person: '[[Nobody Here]]'\n"
         "gedcom_id: '@I1@'\n---\n");
    spit(vault_ / "Persons/I2.md", "---\ntype: person\ngiven: Piotr\nsurname: Nowak\ngedcom_id: '@I2@'\n---\n");
    spit(vault_ / "Persons/Anna Lis.md", "---\ntype: person\ngiven: Anna\nsurname: Lis\ngedcom_id: '@I3@'\n---\n");
    spit(vault_ / "Research/Q1.md",
         "---\ntype: research\ntitle: Who was Piotr\nquestion: Who?\nstatus: open\npeople:\n"
         "- '[[I2|Piotr Nowak]]'\n- '[[Anna Lis]]'\ngedcom_id: '@Q1@'\n---\n");
  }
  void TearDown() override { fs::remove_all(vault_); }

  FamilyTree load() {
    auto tree = read_family_tree(vault_);
    EXPECT_TRUE(tree) << tree.error().display();
    return tree ? std::move(*tree) : FamilyTree{};
  }

  fs::path vault_;
};

std::vector<std::string> targets(const Person& p) {
  std::vector<std::string> out;
  for (const auto& r : p.relations) out.push_back(r.target);
  return out;
}

TEST_F(RelationTargets, ALoadGivesPersonIdsAndKeepsWhatNamesNoOne) {
  const FamilyTree tree = load();
  EXPECT_EQ(targets(tree.persons.at("@I1@")), (std::vector<std::string>{"@I2@", "@I3@", "Nobody Here"}));
  const ResearchNote& q = tree.research_notes.begin()->second;
  EXPECT_EQ(q.people, (std::vector<std::string>{"@I2@", "@I3@"}));
}

TEST_F(RelationTargets, ARefreshAgreesWithAFreshRead) {
  const FamilyTree tree = load();
  auto read = read_changed_note(vault_ / "Persons/I1.md");
  ASSERT_TRUE(read && *read);
  const Person refreshed = prepare_refreshed_person(std::get<Person>((*read)->record), tree);
  EXPECT_EQ(targets(refreshed), targets(tree.persons.at("@I1@")));
}

TEST_F(RelationTargets, TheAuditFindsOnlyTheNameThatIsNoPerson) {
  const FamilyTree tree = load();
  std::vector<std::string> dangling;
  for (const Issue& issue : run_quality_audit(tree, NoPlaceRecords{}))
    if (issue.code == "dangling_person_ref") dangling.push_back(issue.message);
  ASSERT_EQ(dangling.size(), 1u) << ::testing::PrintToString(dangling);
  EXPECT_NE(dangling[0].find("Nobody Here"), std::string::npos) << dangling[0];
}

TEST_F(RelationTargets, TheExportWritesAnAssoLineForEachPerson) {
  const FamilyTree tree = load();
  const std::string gedcom = write_gedcom(tree, ExportContext{});
  EXPECT_NE(gedcom.find("1 ASSO @I2@\n2 RELA godparent\n"), std::string::npos) << gedcom;
  EXPECT_NE(gedcom.find("1 ASSO @I3@\n2 RELA witness\n"), std::string::npos) << gedcom;
  EXPECT_EQ(gedcom.find("Nobody"), std::string::npos);
}

// The notes' relation links are written back as the notes wrote them
// (an alias, a note named after its person, a name that is no note), and a
// second rewrite changes nothing.
TEST_F(RelationTargets, RewritingTheNotesKeepsTheirLinksByteForByte) {
  ASSERT_TRUE(write_all_notes(load(), vault_));
  const std::string once = slurp(vault_ / "Persons/I1.md");
  for (const char* line : {"  person: '[[I2|Piotr Nowak]]'\n", "  person: '[[Anna Lis]]'\n",
                           "  person: '[[Nobody Here]]'\n"})
    EXPECT_NE(once.find(line), std::string::npos) << line << once;
  const FamilyTree again = load();
  EXPECT_EQ(targets(again.persons.at("@I1@")), (std::vector<std::string>{"@I2@", "@I3@", "Nobody Here"}));
  ASSERT_TRUE(write_all_notes(again, vault_));
  EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), once);
}

}  // namespace
}  // namespace corvane::relation_targets_test
