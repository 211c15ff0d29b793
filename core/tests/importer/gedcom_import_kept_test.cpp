// What a GEDCOM import keeps that it used to lose or misplace: lines after
// an unreadable record, text around an ANSEL diacritic at a line end, files
// that space their lines wide, every note, names without slashes, suffixes,
// and families whose partners are unknown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exporter/export_context.hpp"
#include "exporter/gedcom_writer.hpp"
#include "import_test_support.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/gedcom/import_text.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"

namespace corvane::gedcom_import_kept_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;
using Texts = std::vector<std::string>;

ImportOutcome imported(const std::string& gedcom) {
  auto outcome = convert_gedcom_text(gedcom);
  EXPECT_TRUE(outcome) << outcome.error().message;
  return outcome ? std::move(*outcome) : ImportOutcome{};
}

std::string head(std::string_view charset = "UTF-8") { return "0 HEAD\n1 CHAR " + std::string(charset) + "\n"; }

TEST(GedcomImportKept, AnUnreadableRecordLineTakesItsLinesWithIt) {
  const ImportOutcome out = imported(head() +
                                     "0 @I1@ INDI\n1 NAME Anna /One/\n1 BIRT\n2 DATE 1900\n"
                                     "O @I2@ INDI\n1 NAME Bert /Two/\n1 BIRT\n2 PLAC Bogota\n"
                                     "0 @I3@ INDI\n1 NAME Cara /Three/\n0 TRLR\n");
  ASSERT_EQ(out.tree.persons.size(), 2u);
  const Person& anna = out.tree.persons.at("@I1@");
  EXPECT_EQ(anna.name.given, "Anna");
  ASSERT_TRUE(anna.birth);
  EXPECT_FALSE(anna.birth->place) << "I2's place landed on I1";
  EXPECT_TRUE(out.tree.persons.contains("@I3@"));
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_NE(out.warnings[0].find("@I2@"), std::string::npos) << out.warnings[0];
}

TEST(GedcomImportKept, RunsOfSpacesAreOneDelimiter) {
  const ImportOutcome out = imported(head() +
                                     "0  @I1@   INDI\n1   NAME John /Smith/\n1   BIRT\n2    DATE 1901\n"
                                     "1   SOUR @S1@\n0 @S1@  SOUR\n1  TITL Parish book\n0 TRLR\n");
  EXPECT_EQ(out.warnings, Texts{});
  const Person& john = out.tree.persons.at("@I1@");
  EXPECT_EQ(john.name.given, "John");
  ASSERT_TRUE(john.birth);
  EXPECT_EQ(john.birth->date, "1901");
  ASSERT_EQ(john.sources.size(), 1u);
  EXPECT_EQ(out.tree.sources.at("@S1@").title, "Parish book");
}

// ANSEL: a diacritic held at a CONC break goes onto the first letter after
// it, as in the joined text; at any other line end it stays on its line and
// the next line is read; and the four codes where GEDCOM's table is not
// MARC-8's.
TEST(GedcomImportKept, AnselDiacriticsAndTableCodes) {
  struct Case {
    std::string note_lines, note;
  } cases[] = {
      {"1 NOTE Born in Bogot\xE2\n2 CONC a, the rest kept\n", "Born in Bogota\u0301, the rest kept"},
      {"1 NOTE Jos\xE2\r\n2 CONC e\r\n", "Jose\u0301"},
      {"1 NOTE Jos\xE2\n2 CONC\n2 CONC e\n", "Jose\u0301"},
      {"1 NOTE Se\xF0\n2 CONC \xE2nor\n", "Sen\u0327\u0301or"},
      {"1 NOTE Bogot\xE2\n2 CONT next line\n", "Bogot\u0301\nnext line"},
      {"1 NOTE Bogot\xE2\n1 NOTE next\n", "Bogot\u0301\n\nnext"},
      {"1 NOTE x\x88y\x89z\n", "x\u0098y\u009Cz"},
      {"1 NOTE \xEBts \xFAng\n", "t\u0361s n\u0360g"},
  };
  for (const Case& c : cases) {
    auto text = decode_import_text(head("ANSEL") + "0 @I1@ INDI\n1 NAME A /B/\n" + c.note_lines + "0 TRLR\n");
    ASSERT_TRUE(text) << text.error().message;
    const ImportOutcome out = imported(*text);
    EXPECT_EQ(out.warnings, Texts{}) << c.note;
    EXPECT_EQ(out.tree.persons.at("@I1@").notes, c.note);
  }
}

TEST(GedcomImportKept, EveryNoteAndEverySharedNoteText) {
  const ImportOutcome out = imported(head() +
                                     "0 @I1@ INDI\n1 NAME A /B/\n1 NOTE first\n1 NOTE second\n1 NOTE @N1@\n"
                                     "1 NOTE fourth\n2 CONT line\n"
                                     "0 @S1@ SOUR\n1 TITL Book\n1 NOTE @N1@\n1 NOTE @N2@\n"
                                     "0 @N1@ NOTE shared one\n0 @N2@ NOTE shared\n1 CONT two\n0 TRLR\n");
  EXPECT_EQ(out.tree.persons.at("@I1@").notes, "first\n\nsecond\n\nshared one\n\nfourth\nline");
  EXPECT_EQ(out.tree.sources.at("@S1@").notes, "shared one\nshared\ntwo");
}

TEST(GedcomImportKept, NamesWithoutSlashesAndSuffixes) {
  struct Case {
    std::string name_line;
    std::optional<std::string> given, family, suffix;
    std::string exported;  // the NAME line written back
  } cases[] = {
      {"1 NAME John Smith\n", "John", "Smith", std::nullopt, "1 NAME John /Smith/\n"},
      {"1 NAME Mary Ann Smith\n", "Mary Ann", "Smith", std::nullopt, "1 NAME Mary Ann /Smith/\n"},
      {"1 NAME Plato\n", "Plato", std::nullopt, std::nullopt, "1 NAME Plato //\n"},
      // The suffix follows the slashes, as other programs write it.
      {"1 NAME John /Smith/ Jr.\n", "John", "Smith", "Jr.", "1 NAME John /Smith/ Jr.\n"},
      {"1 NAME John /Smith/ Jr.\n2 NSFX III\n", "John", "Smith", "III", "1 NAME John /Smith/ III\n"},
  };
  for (const Case& c : cases) {
    const ImportOutcome out = imported(head() + "0 @I1@ INDI\n" + c.name_line + "0 TRLR\n");
    const PersonName& name = out.tree.persons.at("@I1@").name;
    EXPECT_EQ(name.given, c.given) << c.name_line;
    // A surname without a marriage mark is the birth surname.
    EXPECT_EQ(name.maiden, c.family) << c.name_line;
    EXPECT_EQ(name.suffix, c.suffix) << c.name_line;
    const std::string gedcom = write_gedcom(out.tree, ExportContext{});
    EXPECT_NE(gedcom.find(c.exported), std::string::npos) << gedcom;
    if (c.suffix) {
      EXPECT_NE(gedcom.find("2 NSFX " + *c.suffix + "\n"), std::string::npos) << gedcom;
    }
    // Read back, the name is the same.
    const ImportOutcome again = imported(gedcom);
    EXPECT_EQ(again.tree.persons.at("@I1@").name.given, c.given);
    EXPECT_EQ(again.tree.persons.at("@I1@").name.maiden, c.family);
    EXPECT_EQ(again.tree.persons.at("@I1@").name.suffix, c.suffix);
  }
}

class PartnerlessFamilies : public corvane::testing::ImportFolderTest {};

// Siblings whose parents are unknown: a family of children only, kept in a
// vault through the children's notes, beside a couple's numbered union.
TEST_F(PartnerlessFamilies, SurviveTheVault) {
  spit(base_ / "in/siblings.ged", head() +
                                      "0 @I1@ INDI\n1 NAME Ala /Lis/\n1 FAMC @F1@\n"
                                      "0 @I2@ INDI\n1 NAME Ola /Lis/\n1 FAMC @F1@\n"
                                      "0 @I3@ INDI\n1 NAME Jan /Bor/\n1 SEX M\n1 FAMS @F2@\n"
                                      "0 @I4@ INDI\n1 NAME Eva /Bor/\n1 SEX F\n1 FAMS @F2@\n"
                                      "0 @I5@ INDI\n1 NAME Kim /Bor/\n1 FAMC @F2@\n"
                                      "0 @F1@ FAM\n1 CHIL @I1@\n1 CHIL @I2@\n"
                                      "0 @F2@ FAM\n1 _UNION_ID U4\n1 HUSB @I3@\n1 WIFE @I4@\n1 CHIL @I5@\n"
                                      "0 TRLR\n");
  const fs::path vault = base_ / "vault";
  auto report = replace_import(base_ / "in/siblings.ged", vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  auto tree = read_family_tree(vault);
  ASSERT_TRUE(tree) << tree.error().display();
  ASSERT_EQ(tree->families.size(), 2u);
  std::vector<std::vector<std::string>> children;
  for (const auto& [id, f] : tree->families) {
    if (f.partner1 || f.partner2) {
      EXPECT_EQ(f.children, Texts{"@I5@"});
    } else {
      EXPECT_EQ(f.children, (Texts{"@I1@", "@I2@"}));
      ASSERT_TRUE(f.union_id);
      EXPECT_NE(f.union_id->value, 4u);  // a number of its own
    }
  }
  EXPECT_EQ(tree->persons.at("@I1@").families_as_child, tree->persons.at("@I2@").families_as_child);
  EXPECT_TRUE(tree->persons.at("@I1@").unresolved_links().parent_unions.empty());
}

// What such a family says of itself (a census, a note, a citation) and of
// its children (one adopted, one step child) is kept by the children's
// notes: read back, the family is the one imported, and each child's kind
// with it. A single parent's foster child stays a foster child.
TEST_F(PartnerlessFamilies, KeepTheirEventsAndTheKindsOfTheirChildren) {
  spit(base_ / "in/kinds.ged", head() +
                                   "0 @I1@ INDI\n1 NAME Ala /Lis/\n1 FAMC @F1@\n"
                                   "0 @I2@ INDI\n1 NAME Ola /Lis/\n1 FAMC @F1@\n2 PEDI adopted\n"
                                   "0 @I3@ INDI\n1 NAME Ida /Lis/\n1 FAMC @F1@\n2 _STEP Y\n"
                                   "0 @I4@ INDI\n1 NAME Jan /Bor/\n1 SEX M\n1 FAMS @F2@\n"
                                   "0 @I5@ INDI\n1 NAME Kim /Bor/\n1 FAMC @F2@\n2 PEDI foster\n"
                                   "0 @S1@ SOUR\n1 TITL Census book\n"
                                   "0 @F1@ FAM\n1 CHIL @I1@\n1 CHIL @I2@\n1 CHIL @I3@\n"
                                   "1 CENS\n2 DATE 1890\n2 PLAC Uppsala\n1 NOTE Raised by an aunt\n1 SOUR @S1@\n2 PAGE p. 4\n"
                                   "0 @F2@ FAM\n1 HUSB @I4@\n1 CHIL @I5@\n"
                                   "0 TRLR\n");
  const ImportOutcome file = imported(corvane::testing::slurp(base_ / "in/kinds.ged"));
  auto partnerless = [](const FamilyTree& t) -> const Family* {
    for (const auto& [id, f] : t.families)
      if (!f.partner1 && !f.partner2) return &f;
    return nullptr;
  };
  const Family* want = partnerless(file.tree);
  ASSERT_NE(want, nullptr);
  ASSERT_EQ(want->events.size(), 1u);
  ASSERT_EQ(want->child_kinds.size(), 2u);

  const fs::path vault = base_ / "vault";
  auto report = replace_import(base_ / "in/kinds.ged", vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  auto tree = read_family_tree(vault);
  ASSERT_TRUE(tree) << tree.error().display();
  const Family* got = partnerless(*tree);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->children, (Texts{"@I1@", "@I2@", "@I3@"}));
  EXPECT_EQ(got->child_kinds, want->child_kinds);
  ASSERT_EQ(got->events.size(), 1u);
  EXPECT_EQ(got->events[0].kind, EventKind::Census);
  EXPECT_EQ(got->events[0].date, want->events[0].date);
  ASSERT_TRUE(got->events[0].place);
  EXPECT_NE(got->events[0].place->text.find("Uppsala"), std::string::npos) << got->events[0].place->text;
  EXPECT_EQ(got->notes, want->notes);
  ASSERT_EQ(got->sources.size(), 1u);
  EXPECT_EQ(got->sources[0].page, want->sources[0].page);
  EXPECT_TRUE(got->custom_fields.empty());
  for (const auto& [id, f] : tree->families) {
    if (f.partner1) {
      EXPECT_EQ(f.child_kind("@I5@"), ChildKind::Foster);
    }
  }
  // The adopted and the step child are birth children of nothing else.
  EXPECT_EQ(tree->persons.at("@I2@").families_as_child.size(), 1u);
}

}  // namespace
}  // namespace corvane::gedcom_import_kept_test
