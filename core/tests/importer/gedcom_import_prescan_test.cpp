/*
 * Covers the pass over GEDCOM text that comes before it is read, in which ids that would clash
 * once turned into file stems get new ones. The first tests call rename_colliding_ids directly and
 * check the list of renamed ids and the rewritten text. The next ones run import_gedcom to show
 * that records, family links and error line numbers stay right after the rewriting. The last
 * compares level0_record_ids, which reads ids straight from the text, with the records a full
 * conversion makes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_prescan.hpp"

namespace corvane::gedcom_import_prescan_test {
namespace {

using Renamed = std::vector<std::pair<std::string, std::string>>;

// Ids clash when their stem keys are equal, which ignores letter case and maps characters such as
// / and : to the same thing. The first id keeps its name and later ones get _2, _3 and so on,
// skipping a number whose key is taken.
TEST(GedcomImportPrescan, CollidingIdsGetTheFirstFreeNumber) {
  struct Case {
    const char* name;
    std::string text;
    // Old and new id without at signs, in the order of the file; empty when nothing clashes.
    Renamed renamed;
  };
  // Two cases differ only in spelling. With I1, i1 and I1_2, the candidate i1_2 is not an id of
  // the file as written, so i1 takes it and I1_2 must then become I1_2_2. With A, a and a_2, the
  // candidate a_2 is itself such an id, so a moves on to a_3 and a_2 stays as it is.
  const std::vector<Case> cases = {
      {"distinct ids", "0 @I1@ INDI\n0 @I2@ INDI\n0 @F1@ FAM\n", {}},
      {"letter case", "0 @I1@ INDI\n0 @i1@ INDI\n", {{"i1", "i1_2"}}},
      {"the replacement's key is taken by a later id", "0 @I1@ INDI\n0 @i1@ INDI\n0 @I1_2@ INDI\n",
       {{"i1", "i1_2"}, {"I1_2", "I1_2_2"}}},
      {"a candidate that is an id of the file", "0 @A@ SOUR\n0 @a@ INDI\n0 @a_2@ INDI\n", {{"a", "a_3"}}},
      {"the stem rule makes two ids one", "0 @a/b@ INDI\n0 @a:b@ INDI\n0 @A B@ INDI\n",
       {{"a:b", "a:b_2"}, {"A B", "A B_3"}}},
      {"a duplicated record is one id", "0 @I1@ INDI\n0 @I1@ INDI\n", {}},
      {"blanks before the level", "0 @X@ INDI\n   0 @x@ INDI\n", {{"x", "x_2"}}},
      {"two spaces after the level", "0 @X@ INDI\n0  @x@ INDI\n", {}},
      {"level written 00", "0 @X@ INDI\n00 @x@ INDI\n", {}},
      {"a tab after the level", "0 @X@ INDI\n0\t@x@ INDI\n", {}},
      {"level 1", "0 @X@ INDI\n1 @x@ INDI\n", {}},
      {"an empty id", "0 @@ INDI\n0 @X@ INDI\n", {}},
      {"no closing at sign: the rest of the line", "0 @X Y@ INDI\n0 @x y INDI\n", {}},
      {"any record kind, CR LF", "0 @N1@ NOTE\r\n0 @n1@ SUBM\r\n", {{"n1", "n1_2"}}},
  };
  for (const Case& c : cases) {
    IdRenaming r = rename_colliding_ids(c.text);
    EXPECT_EQ(r.renamed, c.renamed) << c.name;
    // No rewritten text is returned when nothing was renamed, so a caller has to go on with the
    // text it passed in.
    EXPECT_EQ(r.text.has_value(), !c.renamed.empty()) << c.name;
  }
}

// Pointers match by exact spelling: @I1@ stays while @i1@ becomes @i1_2@, also inside a note and
// twice in a row. An id lacking one of its at signs is left alone, and the mixed line ends come
// through unchanged.
TEST(GedcomImportPrescan, RewritesRecordsAndPointersInOnePass) {
  const std::string text =
      "0 @I1@ INDI\r\n1 FAMS @F1@\n0 @i1@ INDI\n1 NOTE see @i1@ and @I1@, not @i1 or i1@\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @i1@\n1 CHIL @i1@@i1@\n";
  IdRenaming r = rename_colliding_ids(text);
  ASSERT_TRUE(r.text);
  EXPECT_EQ(*r.text,
            "0 @I1@ INDI\r\n1 FAMS @F1@\n0 @i1_2@ INDI\n1 NOTE see @i1_2@ and @I1@, not @i1 or i1@\n"
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @i1_2@\n1 CHIL @i1_2@@i1_2@\n");
}

TEST(GedcomImportPrescan, IdsCutByTheStemRuleStillGetFreeKeys) {
  // The stem rule keeps 120 characters: a number at the end of either id
  // would be cut off, so the second id must get it elsewhere.
  const std::string head(125, 'A');
  // Both ids are 130 characters long and differ only in the last five, beyond the cut at 120, so
  // their keys are equal.
  const std::string first = head + "xxxxx", second = head + "yyyyy";
  IdRenaming r = rename_colliding_ids("0 @" + first + "@ INDI\n0 @" + second + "@ INDI\n");
  // Must hold before the first entry is read below.
  ASSERT_EQ(r.renamed.size(), 1u);
  EXPECT_EQ(r.renamed[0].first, second);
  // Only the difference of the keys is required; the form of the new id is left open.
  EXPECT_NE(id_stem_key(r.renamed[0].second), id_stem_key(first));
}

// The clashing @i1@ is named by a HUSB line as well as by its own record. Both have to change
// together, or the family would point at a person who no longer exists under that id.
TEST(GedcomImportPrescan, TheImportReadsTheRenamedText) {
  const std::string text =
      "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /A/\n0 @i1@ INDI\n1 NAME Bo /B/\n1 FAMS @F1@\n"
      "0 @F1@ FAM\n1 HUSB @i1@\n1 WIFE @I1@\n0 TRLR\n";
  auto result = import_gedcom(text, {});
  ASSERT_TRUE(result) << result.error().message;
  const FamilyTree& tree = result->tree;
  ASSERT_EQ(tree.persons.size(), 2u);
  EXPECT_EQ(tree.persons.at("@i1_2@").name.full, "Bo B");
  EXPECT_EQ(tree.persons.at("@i1_2@").families_as_spouse, std::vector<std::string>{"@F1@"});
  // @I1@ has no FAMS line of its own; its link to the family comes from the WIFE line.
  EXPECT_EQ(tree.persons.at("@I1@").families_as_spouse, std::vector<std::string>{"@F1@"});
  EXPECT_EQ(tree.families.at("@F1@").partner1, "@i1_2@");
  // Zero means that no family link was dropped for want of its record.
  EXPECT_EQ(result->skipped_family_links, 0u);
}

TEST(GedcomImportPrescan, ReadingErrorsCountTheCallersLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"after a renaming", "0 @I1@ INDI\n0 @i1@ INDI\n1 FAMS @F1@\n1 SEX Z\n",
       "Invalid value format at line 4: 'Z' (expected M, F, X or U)"},
      {"a second HUSB", "0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I2@\n",
       "Parse error at line 3: First individual of family already exists."},
      {"no level-0 line", "", "Invalid GEDCOM format: the text holds no level-0 record"},
  };
  for (const Case& c : cases) {
    auto result = import_gedcom(c.text, {});
    ASSERT_FALSE(result) << c.name;
    // The full message is compared, so a change of wording fails here too.
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
}

// The individual and source records' ids read from the text before any
// conversion (a new vault looks their notes' names up meanwhile) are the
// ids of the persons and sources the conversion then makes, for every way
// of writing the lines the reader takes; ids it renames are the file's own.
TEST(GedcomImportPrescan, RecordIdsAreThoseOfTheConvertedRecords) {
  struct Case {
    const char* name;
    std::string records;
  };
  // The tag has to match as a whole word in its own place: INDIVIDUAL, SOURCE, a NOTE whose text
  // is INDI and a CONC holding a complete record line must add no id.
  const std::vector<Case> cases = {
      {"plain", "0 @I1@ INDI\n1 NAME Ann /A/\n0 @I2@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n"},
      {"CR LF and lone CR", "0 @I1@ INDI\r\n1 SEX F\r\n0 @I2@ INDI\r0 @S1@ SOUR\r\n"},
      {"runs of spaces", "0   @I1@   INDI\n1   NAME Bo /B/\n0 @I2@  INDI\n"},
      {"blanks before the level, and after the tag", "  0 @I1@ INDI\n\t0 @I2@ INDI  \n0 @I3@ INDI\r\n"},
      {"other records and lines naming INDI", "0 @N1@ NOTE INDI\n1 CONC 0 @I9@ INDI\n0 @I1@ INDIVIDUAL\n"
                                              "0 @I2@ INDI\n1 ASSO @I1@\n2 RELA INDI\n"},
      {"ids of every shape", "0 @I 1@ INDI\n0 @a/b:c@ INDI\n0 @Ł1@ INDI\n0 @X@ INDI\n"},
      {"sources", "0 @S1@ SOUR\n1 TITL Book\n0   @S2@  SOUR\r\n0 @S3@ SOURCE\n0 @I1@ INDI\n1 SOUR @S1@\n"},
      {"none", "0 @F1@ FAM\n"},
  };
  for (const Case& c : cases) {
    const std::string text = "0 HEAD\n1 CHAR UTF-8\n" + c.records + "0 TRLR\n";
    auto outcome = convert_gedcom_text(text);
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error().message;
    // Generic because persons and sources are maps to different record types. The ids are sorted
    // since the order of a map need not be that of the file.
    auto ids_of = [](const auto& records) {
      std::vector<std::string> ids;
      for (const auto& [id, record] : records) ids.push_back(id);
      std::ranges::sort(ids);
      return ids;
    };
    // The ids read from the text come without at signs, while the tree's keys have them, so they
    // are put back before comparing.
    auto read = [&](std::string_view tag) {
      std::vector<std::string> ids;
      for (std::string_view id : level0_record_ids(text, tag)) ids.push_back("@" + std::string(id) + "@");
      std::ranges::sort(ids);
      return ids;
    };
    // Both tags are checked in every case, so one that holds no source also proves that none is
    // made up.
    EXPECT_EQ(read("INDI"), ids_of(outcome->tree.persons)) << c.name;
    EXPECT_EQ(read("SOUR"), ids_of(outcome->tree.sources)) << c.name;
  }
  // Renamed: the names are the file's, the conversion's differ.
  EXPECT_EQ(level0_record_ids("0 @I1@ INDI\n0 @i1@ INDI\n", "INDI"), (std::vector<std::string_view>{"I1", "i1"}));
}

}  // namespace
}  // namespace corvane::gedcom_import_prescan_test
