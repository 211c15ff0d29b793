// What a file of another program holds is kept: every name of a person,
// the facts and structures the model has a place for, the kind of a step
// or adopted child in the forms other programs write, and links to media
// files that are not on this disk. What is not kept is named, by tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exporter/export_context.hpp"
#include "exporter/gedcom_writer.hpp"
#include "import_test_support.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"

namespace corvane::gedcom_import_others_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::import_fixture;
using corvane::testing::slurp;
using corvane::testing::spit;
using Texts = std::vector<std::string>;

ImportOutcome imported_others() {
  auto outcome = convert_gedcom_text(slurp(import_fixture("others.ged")));
  EXPECT_TRUE(outcome) << outcome.error().message;
  return outcome ? std::move(*outcome) : ImportOutcome{};
}

const YamlValue& field(const CustomFields& fields, const std::string& key) {
  static const YamlValue none;
  auto it = fields.find(key);
  EXPECT_NE(it, fields.end()) << key;
  return it == fields.end() ? none : it->second;
}

std::vector<std::string> pages(const std::vector<SourceCitation>& citations) {
  std::vector<std::string> out;
  for (const SourceCitation& c : citations) out.push_back(c.page ? std::string(*c.page) : "-");
  return out;
}

TEST(GedcomImportOthers, EveryFurtherNameIsKeptWithItsTypeAndCitations) {
  const ImportOutcome out = imported_others();
  const Person& lewis = out.tree.persons.at("@I1@");
  EXPECT_EQ(lewis.name.given, "Lewis Anderson");
  EXPECT_EQ(lewis.aliases, (Texts{"Louis Garner", "Louie Garner", "Johnny Berg"}));
  const YamlValue& names = field(lewis.custom_fields, "NAME");
  ASSERT_TRUE(names.as_sequence());
  ASSERT_EQ(names.as_sequence()->size(), 3u);
  const YamlValue& aka = (*names.as_sequence())[0];
  EXPECT_EQ(*aka.find("value")->as_string(), "Louis /Garner/");
  EXPECT_EQ(*aka.find("TYPE")->as_string(), "aka");
  ASSERT_TRUE(aka.find("SOUR"));
  EXPECT_EQ(*aka.find("SOUR")->find("PAGE")->as_string(), "p. 4");
  EXPECT_EQ(*(*names.as_sequence())[1].find("TYPE")->as_string(), "Other Name");
  EXPECT_EQ(*(*names.as_sequence())[2].find("NICK")->as_string(), "Jack");
  // The first name's citation and the note's are the person's.
  EXPECT_EQ(pages(lewis.sources), (Texts{"p. 9", "p. 1"}));
}

TEST(GedcomImportOthers, FactsAndStructuresWithoutAFieldAreKept) {
  const ImportOutcome out = imported_others();
  const Person& lewis = out.tree.persons.at("@I1@");
  ASSERT_TRUE(lewis.birth);
  EXPECT_EQ(lewis.birth->date, "1900-01-01");
  auto will = std::ranges::find(lewis.events, EventKind::Will, &Event::kind);
  ASSERT_NE(will, lewis.events.end());
  EXPECT_EQ(will->date, "1950-03-03");
  EXPECT_EQ(will->place->text, "Leeds");
  EXPECT_EQ(will->texts().note, "Signed at home");
  EXPECT_EQ(pages(will->sources), Texts{"folio 7"});
  // The second birth says otherwise: it is kept beside the first.
  auto second_birth = std::ranges::find(lewis.events, EventKind::Birth, &Event::kind);
  ASSERT_NE(second_birth, lewis.events.end());
  EXPECT_EQ(second_birth->date, "1901-01-05");
  EXPECT_EQ(second_birth->place->text, "Paris");
  for (const char* key : {"ALIA", "REFN", "BAPL"}) EXPECT_TRUE(lewis.custom_fields.contains(key)) << key;
  // ANCI points at a submitter, which the vault does not hold: listed, not
  // kept as a pointer that no export could resolve.
  EXPECT_FALSE(lewis.custom_fields.contains("ANCI"));
  EXPECT_EQ(*field(lewis.custom_fields, "REFN").find("TYPE")->as_string(), "user");
  ASSERT_EQ(lewis.relations.size(), 1u);
  EXPECT_EQ(*field(lewis.relations[0].custom_fields, "SOUR").find("PAGE")->as_string(), "p. 12");

  const Family& family = out.tree.families.at("@F1@");
  auto marriage = std::ranges::find(family.events, EventKind::Marriage, &Event::kind);
  ASSERT_NE(marriage, family.events.end());
  EXPECT_EQ(*field(marriage->custom_fields, "HUSB").find("AGE")->as_string(), "25y");
  EXPECT_EQ(*field(marriage->custom_fields, "WIFE").find("AGE")->as_string(), "22y");
  Texts divorces;
  for (const Event& e : family.events)
    if (e.kind == EventKind::Divorce) divorces.push_back(*e.date);
  EXPECT_EQ(divorces, (Texts{"1938", "1940"}));  // DIVF and DIV
  EXPECT_EQ(*field(family.custom_fields, "NCHI").as_string(), "4");
  EXPECT_EQ(*field(family.custom_fields, "REFN").as_string(), "F-1");
  const Source& source = out.tree.sources.at("@S1@");
  EXPECT_EQ(source.repository, "County archive");
  EXPECT_EQ(*field(source.custom_fields, "DATA").find("AGNC")->as_string(), "Parish office");
}

TEST(GedcomImportOthers, WhatIsNotKeptIsNamedByTagAndCount) {
  const ImportOutcome out = imported_others();
  EXPECT_EQ(out.warnings, Texts{"not kept: 8 structures the vault has no place for (FAMC.NOTE 1, FAMS.NOTE 1, "
                                "INDI.ANCI 1, REPO.ADDR 1, REPO.PHON 1, REPO.WWW 1, SOUR.REPO 1, SUBM 1)"});
  EXPECT_EQ(out.not_kept, 8u);
  // A tag of no GEDCOM version is named too; a file that keeps all says nothing.
  auto odd = convert_gedcom_text("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n1 HOBBY chess\n2 DATE 1900\n0 TRLR\n");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->warnings, Texts{"not kept: 1 structure the vault has no place for (INDI.HOBBY 1)"});
  // A birth's type (a person note's birth keys have none) and a media
  // link's note; its title goes with the link.
  auto titled = convert_gedcom_text(
      "0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 TYPE natural\n1 OBJE\n2 FILE a.jpg\n2 TITL Portrait\n"
      "2 NOTE taken in 1920\n0 TRLR\n");
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->warnings,
            Texts{"not kept: 2 structures the vault has no place for (BIRT.TYPE 1, OBJE.NOTE 1)"});
  const YamlValue& link = field(titled->tree.persons.at("@I1@").custom_fields, "OBJE");
  EXPECT_EQ(*link.find("FILE")->as_string(), "a.jpg");
  EXPECT_EQ(*link.find("TITL")->as_string(), "Portrait");
  // The first NAME is the person's own: its "aka" has no place.
  auto aka_first = convert_gedcom_text("0 HEAD\n0 @I1@ INDI\n1 NAME Polly /Smith/\n2 TYPE aka\n1 NAME Mary /Smith/\n0 TRLR\n");
  ASSERT_TRUE(aka_first);
  EXPECT_EQ(aka_first->warnings, Texts{"not kept: 1 structure the vault has no place for (NAME.TYPE 1)"});
  EXPECT_EQ(aka_first->tree.persons.at("@I1@").aliases, Texts{"Mary Smith"});
  auto clean = convert_gedcom_text("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n1 REFN 7\n0 TRLR\n");
  ASSERT_TRUE(clean);
  EXPECT_EQ(clean->warnings, Texts{});
  EXPECT_EQ(clean->not_kept, 0u);
}

TEST(GedcomImportOthers, StepAndAdoptedChildrenInTheFormsOtherProgramsWrite) {
  const ImportOutcome out = imported_others();
  const Family& family = out.tree.families.at("@F1@");
  EXPECT_EQ(family.child_kind("@I3@"), ChildKind::Step);     // PEDI step
  EXPECT_EQ(family.child_kind("@I4@"), ChildKind::Adopted);  // _FREL Adopted
  EXPECT_EQ(family.child_kind("@I5@"), ChildKind::Adopted);  // ADOP / FAMC / ADOP WIFE
  EXPECT_EQ(family.child_kind("@I6@"), ChildKind::Birth);
  // Each parent keeps the kind of its own link: Bob was adopted by his
  // father (_MREL Natural), Carl by the wife alone.
  EXPECT_EQ(family.child_kind_to("@I4@", "@I1@"), ChildKind::Adopted);
  EXPECT_EQ(family.child_kind_to("@I4@", "@I2@"), ChildKind::Birth);
  EXPECT_EQ(family.child_kind_to("@I5@", "@I1@"), ChildKind::Birth);
  EXPECT_EQ(family.child_kind_to("@I5@", "@I2@"), ChildKind::Adopted);
  EXPECT_EQ(family.child_kind_to("@I3@", "@I1@"), ChildKind::Step);
  EXPECT_EQ(family.child_kind_to("@I3@", "@I2@"), ChildKind::Step);
  // The adoption said nothing but the family: it is the link, not a fact.
  EXPECT_EQ(out.tree.persons.at("@I5@").events, std::vector<Event>{});

  const std::string exported = write_gedcom(out.tree, ExportContext{});
  EXPECT_NE(exported.find("0 @I3@ INDI\n1 NAME Ann /Garner/\n2 GIVN Ann\n2 SURN Garner\n1 FAMC @F1@\n2 PEDI step\n"),
            std::string::npos)
      << exported;
  // An adoption by one partner names that partner.
  EXPECT_NE(exported.find("1 ADOP\n2 FAMC @F1@\n3 ADOP HUSB\n1 FAMC @F1@\n2 PEDI adopted\n"), std::string::npos)
      << exported;
  EXPECT_NE(exported.find("1 ADOP\n2 FAMC @F1@\n3 ADOP WIFE\n1 FAMC @F1@\n2 PEDI adopted\n"), std::string::npos)
      << exported;
  EXPECT_EQ(exported.find("3 ADOP BOTH"), std::string::npos) << exported;
  EXPECT_NE(exported.find("1 CHIL @I4@\n2 _FREL Adopted\n2 _MREL Natural\n"), std::string::npos) << exported;
}

// The file into a vault folder, exported, imported into another and
// exported again: what was kept is written back, and the two exports are
// the same bytes.
class GedcomOthersIntoVault : public corvane::testing::ImportFolderTest {};

TEST_F(GedcomOthersIntoVault, KeptStructuresComeBackAndTheRoundTripIsStable) {
  auto report = replace_import(import_fixture("others.ged"), base_ / "one", ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->not_kept, 8u);
  EXPECT_EQ(report->not_kept_tags, "FAMC.NOTE 1, FAMS.NOTE 1, INDI.ANCI 1, REPO.ADDR 1, REPO.PHON 1, REPO.WWW 1, SOUR.REPO 1, SUBM 1");
  ASSERT_EQ(report->rewrite.media.missing.size(), 1u);
  const std::string first = corvane::testing::export_vault(base_ / "one");
  for (const char* lines : {
           "1 NAME Louis /Garner/\n2 SOUR @S1@\n3 PAGE p. 4\n2 TYPE aka\n",
           "1 NAME Johnny /Berg/\n2 NICK Jack\n",
           "1 WILL\n2 DATE 3 MAR 1950\n2 PLAC Leeds\n2 NOTE Signed at home\n2 SOUR @S1@\n3 PAGE folio 7\n",
           "1 BIRT\n2 DATE 5 JAN 1901\n2 PLAC Paris\n2 SOUR @S1@\n",
           "1 REFN 1234\n2 TYPE user\n",
           "1 ALIA @I2@\n",
           "1 BAPL\n2 DATE 1 JUN 1960\n2 TEMP LONDO\n",
           "2 RELA Godfather\n2 SOUR @S1@\n3 PAGE p. 12\n",
           "2 HUSB\n3 AGE 25y\n2 WIFE\n3 AGE 22y\n",
           "1 DIVF\n2 DATE 1938\n", "1 DIV\n2 DATE 1940\n",
           "1 NCHI 4\n1 REFN F-1\n",
           "1 DATA\n2 AGNC Parish office\n2 EVEN BIRT\n3 DATE FROM 1900 TO 1910\n",
           "0 @I6@ INDI\n1 NAME Dora /Garner/\n2 GIVN Dora\n2 SURN Garner\n1 OBJE\n2 FILE photos/dora-missing.jpg\n"
           "2 FORM jpeg\n2 TITL Dora at five\n",
       }) {
    EXPECT_NE(first.find(lines), std::string::npos) << lines << "\nin\n" << first;
  }
  spit(base_ / "first.ged", first);
  auto again = replace_import(base_ / "first.ged", base_ / "two", ImportMode::Fresh, {});
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->warnings, Texts{});
  EXPECT_EQ(corvane::testing::export_vault(base_ / "two"), first);
}

}  // namespace
}  // namespace corvane::gedcom_import_others_test
