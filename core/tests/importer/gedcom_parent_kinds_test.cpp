// A child whose links to its two parents are of different kinds (a
// stepfather beside the birth mother, an adoption by the wife alone) keeps
// the kind of each link: from a file of another program into the vault,
// out again and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "notes/writer.hpp"
#include "quality/findings.hpp"
#include "text.hpp"

namespace corvane::gedcom_parent_kinds_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::export_vault;
using corvane::testing::slurp;
using corvane::testing::spit;

// The forms other programs write: _FREL / _MREL under CHIL (as in the
// torture-test file's CHIL lines), and an adoption naming who adopted
// (ADOP / FAMC / ADOP HUSB|WIFE|BOTH).
constexpr std::string_view kFile =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME John /Hale/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Hale/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Tom /Hale/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Ann /Hale/\n1 SEX F\n1 FAMC @F1@\n1 ADOP\n2 FAMC @F1@\n3 ADOP WIFE\n"
    "0 @I5@ INDI\n1 NAME Joe /Hale/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @I6@ INDI\n1 NAME Eve /Hale/\n1 SEX F\n1 FAMC @F1@\n2 PEDI adopted\n1 ADOP\n2 FAMC @F1@\n3 ADOP BOTH\n"
    "0 @I7@ INDI\n1 NAME Sam /Hale/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
    "1 CHIL @I3@\n2 _FREL Step\n2 _MREL Birth\n"
    "1 CHIL @I4@\n"
    "1 CHIL @I5@\n2 _FREL Birth\n2 _MREL Adopted\n"
    "1 CHIL @I6@\n"
    "1 CHIL @I7@\n"
    "0 TRLR\n";

struct Kinds {
  const char* child;
  ChildKind to_father;
  ChildKind to_mother;
};

const std::vector<Kinds> kExpected = {
    {"@I3@", ChildKind::Step, ChildKind::Birth},    // a stepfather beside the birth mother
    {"@I4@", ChildKind::Birth, ChildKind::Adopted}, // adopted by the wife alone
    {"@I5@", ChildKind::Birth, ChildKind::Adopted}, // _MREL Adopted
    {"@I6@", ChildKind::Adopted, ChildKind::Adopted},
    {"@I7@", ChildKind::Birth, ChildKind::Birth},
};

// The one family of the tree with John and Mary as partners.
const Family* hale_family(const FamilyTree& tree) {
  for (const auto& [id, f] : tree.families)
    if ((f.partner1 == "@I1@" && f.partner2 == "@I2@") || (f.partner1 == "@I2@" && f.partner2 == "@I1@")) return &f;
  return nullptr;
}

void expect_kinds(const FamilyTree& tree, std::string_view where) {
  SCOPED_TRACE(std::string(where));
  const Family* f = hale_family(tree);
  ASSERT_NE(f, nullptr);
  for (const Kinds& k : kExpected) {
    EXPECT_EQ(f->child_kind_to(k.child, "@I1@"), k.to_father) << k.child << " to the father";
    EXPECT_EQ(f->child_kind_to(k.child, "@I2@"), k.to_mother) << k.child << " to the mother";
  }
}

// The lines of the record `id`, its level-0 line first.
std::vector<std::string> record_lines(const std::string& gedcom, std::string_view id) {
  std::vector<std::string> lines;
  bool in = false;
  std::size_t start = 0;
  while (start < gedcom.size()) {
    std::size_t end = gedcom.find('\n', start);
    if (end == std::string::npos) end = gedcom.size();
    const std::string line = gedcom.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("0 ")) in = line.starts_with("0 " + std::string(id) + " ");
    if (in) lines.push_back(line);
  }
  return lines;
}

// Whether `wanted` stand in `lines` one after the other.
bool has_run(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  return std::search(lines.begin(), lines.end(), wanted.begin(), wanted.end()) != lines.end();
}

class GedcomParentKinds : public corvane::testing::ImportFolderTest {
 protected:
  fs::path import_text(const std::string& name, std::string_view gedcom) {
    spit(base_ / "in" / name, std::string(gedcom));
    auto report = replace_import(base_ / "in" / name, base_ / name, ImportMode::Fresh, {});
    EXPECT_TRUE(report) << report.error().message;
    return base_ / name;
  }
};

TEST_F(GedcomParentKinds, EachParentKeepsTheKindOfItsLinkThroughTheVaultAndBack) {
  const fs::path vault = import_text("hale.ged", kFile);
  auto tree = read_family_tree(vault);
  ASSERT_TRUE(tree) << tree.error().display();
  expect_kinds(*tree, "the vault");

  // Only the notes of children with links of two kinds say so.
  const std::string tom = slurp(vault / "Persons" / "I3.md");
  EXPECT_NE(tom.find("parent_kinds:"), std::string::npos) << tom;
  EXPECT_EQ(slurp(vault / "Persons" / "I7.md").find("parent_kinds"), std::string::npos);
  EXPECT_EQ(slurp(vault / "Persons" / "I6.md").find("parent_kinds"), std::string::npos);

  const std::string exported = export_vault(vault);
  const auto fam = record_lines(exported, "@F1@");
  EXPECT_TRUE(has_run(fam, {"1 CHIL @I3@", "2 _FREL Step", "2 _MREL Natural"})) << exported;
  EXPECT_TRUE(has_run(fam, {"1 CHIL @I5@", "2 _FREL Natural", "2 _MREL Adopted"})) << exported;
  EXPECT_FALSE(has_run(fam, {"1 CHIL @I7@", "2 _FREL Natural"})) << exported;
  EXPECT_TRUE(has_run(record_lines(exported, "@I4@"), {"2 FAMC @F1@", "3 ADOP WIFE"})) << exported;
  EXPECT_TRUE(has_run(record_lines(exported, "@I6@"), {"2 FAMC @F1@", "3 ADOP BOTH"})) << exported;
  EXPECT_FALSE(has_run(record_lines(exported, "@I7@"), {"1 ADOP"})) << exported;

  // Read back, the export gives the same kinds and the same text.
  const fs::path again = import_text("again.ged", exported);
  auto back = read_family_tree(again);
  ASSERT_TRUE(back) << back.error().display();
  expect_kinds(*back, "the export read back");
  EXPECT_EQ(export_vault(again), exported);
}

// A file merged into a vault that holds the couple already: the children
// come with the kinds of their links to each parent.
TEST_F(GedcomParentKinds, AMergeBringsTheKindOfEachLink) {
  const fs::path vault = import_text(
      "couple.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME John /Hale/\n1 SEX M\n1 FAMS @F1@\n"
                    "0 @I2@ INDI\n1 NAME Mary /Hale/\n1 SEX F\n1 FAMS @F1@\n"
                    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 TRLR\n");
  spit(base_ / "in" / "whole.ged", std::string(kFile));
  auto merged = replace_import(base_ / "in" / "whole.ged", vault, ImportMode::Merge, {});
  ASSERT_TRUE(merged) << merged.error().message;
  auto tree = read_family_tree(vault);
  ASSERT_TRUE(tree) << tree.error().display();
  expect_kinds(*tree, "merged");
}

// A note written before parents had kinds of their own reads as it did and
// keeps its bytes; a note's own kinds are read into the family, and what
// names no parent stays in the note as written, said by the audit.
TEST_F(GedcomParentKinds, NotesWithAndWithoutTheirOwnKindsReadAndKeepTheirBytes) {
  const fs::path vault = base_ / "v";
  auto person_note = [](std::string_view given, std::string_view sex, std::string_view rest, std::string_view id) {
    return fmt::format("---\ntype: person\naliases:\n- {0}\ngiven: {0}\nsex: {1}\n{2}gedcom_id: '{3}'\n---\n", given,
                       sex, rest, id);
  };
  spit(vault / "Persons" / "I1.md", person_note("John", "male", "", "@I1@"));
  spit(vault / "Persons" / "I2.md", person_note("Mary", "female", "", "@I2@"));
  const std::string old_note =
      person_note("Tom", "male", "step_parents:\n- '[[I1|John]]'\n- '[[I2|Mary]]'\n", "@I3@");
  const std::string own_kinds = person_note(
      "Ann", "female",
      "step_parents:\n- '[[I1|John]]'\n- '[[I2|Mary]]'\nparent_kinds:\n  '[[I2|Mary]]': birth\n  '[[Nobody]]': step\n",
      "@I4@");
  spit(vault / "Persons" / "I3.md", old_note);
  spit(vault / "Persons" / "I4.md", own_kinds);

  auto tree = read_family_tree(vault);
  ASSERT_TRUE(tree) << tree.error().display();
  const Family* f = hale_family(*tree);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->child_kind_to("@I3@", "@I1@"), ChildKind::Step);
  EXPECT_EQ(f->child_kind_to("@I3@", "@I2@"), ChildKind::Step);
  EXPECT_FALSE(f->has_partner_kinds("@I3@"));
  EXPECT_EQ(f->child_kind_to("@I4@", "@I1@"), ChildKind::Step);
  EXPECT_EQ(f->child_kind_to("@I4@", "@I2@"), ChildKind::Birth);

  const auto found = corvane::testing_quality::audit(*tree);
  const bool said = std::any_of(found.begin(), found.end(), [](const corvane::testing_quality::Finding& f) {
    return f.code == "unresolved_link" && f.message.find("[[Nobody]] in parent_kinds") != std::string::npos;
  });
  EXPECT_TRUE(said);

  ASSERT_TRUE(write_all_notes(*tree, vault));
  EXPECT_EQ(slurp(vault / "Persons" / "I3.md"), old_note);
  EXPECT_EQ(slurp(vault / "Persons" / "I4.md"), own_kinds);

  // A kind changed in the vault is written; the one left unmatched stays.
  Family changed = *f;
  changed.set_child_kind_to("@I4@", "@I2@", ChildKind::Foster);
  tree->families.insert_or_assign(changed.id, changed);
  ASSERT_TRUE(write_all_notes(*tree, vault));
  const std::string ann = slurp(vault / "Persons" / "I4.md");
  EXPECT_NE(ann.find("'[[I2|Mary]]': foster"), std::string::npos) << ann;
  EXPECT_NE(ann.find("'[[Nobody]]': step"), std::string::npos) << ann;
  auto reread = read_family_tree(vault);
  ASSERT_TRUE(reread);
  EXPECT_EQ(hale_family(*reread)->child_kind_to("@I4@", "@I2@"), ChildKind::Foster);
}

}  // namespace
}  // namespace corvane::gedcom_parent_kinds_test
