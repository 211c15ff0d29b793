/*
 * Pins down how a person's birth surname, married surname and display name are worked out from
 * NAME lines and the tags below them. The table test drives the whole import and compares each
 * name as one line of text. The other tests take the pieces separately: the surname and type
 * helpers, the tag lookup on a parsed record, and the raw scan with the index built over it. The
 * pieces differ in how they treat repeated tags and letter case, so a change to one should be
 * checked against the table as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "gedcom_import_test_support.hpp"
#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_names.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/gedcom_scans.hpp"

namespace corvane::gedcom_import_names_test {
namespace {

using testing::shown;

// full | given | surname | maiden, then the other parts when any is set.
std::string name_line(const PersonName& n) {
  // An unset part shows as a bare - and a set one in quotes, so the expected lines can tell a
  // missing surname from an empty one.
  std::string out = fmt::format("{} | {} | {} | {}", shown(n.full), shown(n.given), shown(n.surname), shown(n.maiden));
  // The second group appears only when one of its parts is set, which keeps the other expected
  // lines down to four parts.
  if (n.nickname || n.prefix || n.suffix || n.surname_prefix)
    out += fmt::format(" | {} {} {} {}", shown(n.nickname), shown(n.prefix), shown(n.suffix), shown(n.surname_prefix));
  return out;
}

// A lone plain surname goes to maiden and leaves surname unset; surname is filled once a married
// name is known. Thus Anna /Kowalska/ with _MARNM Nowak gives surname Nowak, maiden Kowalska and
// the full name Anna Nowak.
TEST(GedcomImportNames, SurnameMaidenAndDisplayForm) {
  struct Case {
    const char* name;
    // Without a final line break, which the loop adds before the trailer.
    std::string lines;  // under "0 @I1@ INDI"
    std::string expected;
  };
  // Letter case decides one pair of cases. NAME /Nowak/ with _MARNM nowak leaves maiden unset,
  // because the two are the same word and nothing says which is the birth name. With TYPE birth on
  // the NAME, the same word in capitals is the married name and Nowak stays as maiden.
  const std::vector<Case> cases = {
      {"a plain name: the surname is the birth surname", "1 NAME John /Smith/",
       "'John Smith' | 'John' | - | 'Smith'"},
      {"_MARNM", "1 NAME Anna /Kowalska/\n2 _MARNM Nowak", "'Anna Nowak' | 'Anna' | 'Nowak' | 'Kowalska'"},
      {"_MAIDEN", "1 NAME Anna /Nowak/\n2 _MAIDEN Kowalska", "'Anna Nowak' | 'Anna' | 'Nowak' | 'Kowalska'"},
      {"_MARNM in another case", "1 NAME Anna /Nowak/\n2 _MARNM nowak", "'Anna nowak' | 'Anna' | 'nowak' | -"},
      {"_MAIDEN as a full name", "1 NAME Anna /Nowak/\n2 _MAIDEN Anna /Kowalska/",
       "'Anna Nowak' | 'Anna' | 'Nowak' | 'Kowalska'"},
      {"_maiden in lower case", "1 NAME Anna /Nowak/\n2 _maiden Kowalska Wolska",
       "'Anna Nowak' | 'Anna' | 'Nowak' | 'Kowalska Wolska'"},
      {"a second NAME typed birth", "1 NAME Anna /Nowak/\n1 NAME Anna /Kowalska/\n2 TYPE birth",
       "'Anna Nowak' | 'Anna' | 'Nowak' | 'Kowalska'"},
      {"a first NAME typed married keeps its surname out of maiden",
       "1 NAME Anna /Nowak/\n2 TYPE married\n2 _MARNM Wolska", "'Anna Wolska' | 'Anna' | 'Wolska' | -"},
      {"a first NAME typed maiden with a married one after it",
       "1 NAME Anna /Kowalska/\n2 TYPE Maiden name\n1 NAME Anna /Nowak/\n2 TYPE Married",
       "'Anna Nowak' | 'Anna' | 'Nowak' | 'Kowalska'"},
      {"a first NAME typed maiden whose married name is the same word",
       "1 NAME Anna /Nowak/\n2 TYPE birth\n2 _MARNM NOWAK", "'Anna NOWAK' | 'Anna' | 'NOWAK' | 'Nowak'"},
      {"a _MAIDEN that is only slashes", "1 NAME Anna /Nowak/\n2 _MAIDEN //", "'Anna Nowak' | 'Anna' | 'Nowak' | -"},
      {"a _MARNM of only slashes", "1 NAME Anna /Kowalska/\n2 _MARNM //", "'Anna Kowalska' | 'Anna' | - | 'Kowalska'"},
      {"a raw _MARNM of only slashes falls back to the NAME's first", "1 NAME Anna /Kowalska/\n2 _MARNM Nowak\n2 _MARNM //",
       "'Anna Nowak' | 'Anna' | 'Nowak' | 'Kowalska'"},
      {"no slashes: the last word is the surname", "1 NAME John Smith", "'John Smith' | 'John' | - | 'Smith'"},
      {"one slash", "1 NAME John /Smith", "'John Smith' | 'John' | - | -"},
      {"no NAME", "1 SEX M", "- | - | - | -"},
      {"parts: GIVN, SURN, a blank NICK, NPFX",
       "1 NAME /Smith/\n2 GIVN John\n2 SURN Smyth\n2 NICK  \n2 NPFX Dr.",
       "'Smith' | 'John' | - | 'Smyth' | - 'Dr.' - -"},
      {"parts of the first raw NAME replace the reader's",
       "1 NAME Jan /Nowak/\n2 NICK Jasio\n2 SPFX van\n1 NAME Jan /Kowal/\n2 NSFX Jr.",
       "'Jan Nowak' | 'Jan' | - | 'Nowak' | 'Jasio' - - 'van'"},
      {"raw values are trimmed", "1 NAME  Jan  /Nowak/ \n2 TYPE aka", "'Jan Nowak' | 'Jan' | - | 'Nowak'"},
      {"NAME parts after another level-1 line are not the name's",
       "1 NAME Jan /Nowak/\n1 SEX M\n2 TYPE birth", "'Jan Nowak' | 'Jan' | - | 'Nowak'"},
  };
  for (const Case& c : cases) {
    // Each case is imported as a file of its own, so no name can leak from one case into another.
    auto result = import_gedcom("0 @I1@ INDI\n" + c.lines + "\n0 TRLR\n", {});
    ASSERT_TRUE(result) << c.name << ": " << result.error().message;
    EXPECT_EQ(name_line(result->tree.persons.at("@I1@").name), c.expected) << c.name;
  }
}

// The helpers disagree on purpose about text without a pair of slashes: surname_part returns all
// of it, trimmed, while raw_name_surname returns nothing.
TEST(GedcomImportNames, SurnameHelpers) {
  EXPECT_EQ(surname_part("  Anna /Nowak/ Kowalska "), "Nowak");
  EXPECT_EQ(surname_part("Anna"), "Anna");
  // A single slash does not mark a surname, so the text comes back whole, slash included.
  EXPECT_EQ(surname_part("Anna /Nowak"), "Anna /Nowak");
  // Blanks between slashes give an empty surname, not the whole text.
  EXPECT_EQ(surname_part("/  /"), "");

  RawNameRecord r;
  r.surn = "Kowalski";
  r.value = "Jan /Nowak/";
  // SURN wins over the slashes: the value says Nowak, the answer is Kowalski.
  EXPECT_EQ(raw_name_surname(r), "Kowalski");
  r.surn = "  ";
  // A blank SURN still counts as given. The value holds /Nowak/ at this point, but there is no
  // falling back to it.
  EXPECT_EQ(raw_name_surname(r), std::nullopt);
  // With SURN gone the value is consulted, and it has no slashes to mark a surname.
  r.surn.reset();
  r.value = "Jan Nowak";
  EXPECT_EQ(raw_name_surname(r), std::nullopt);

  // The type is compared without regard to letter case.
  for (const char* type : {"birth", "BIRTH NAME", "Maiden name"}) {
    r.type = type;
    EXPECT_TRUE(is_maiden_name_type(r)) << type;
  }
  // The whole type has to match; beginning with "birth" is not enough.
  r.type = "birth surname";
  EXPECT_FALSE(is_maiden_name_type(r));
  r.type = "Married Name";
  EXPECT_TRUE(is_married_name_type(r));
  // A name without a type is neither maiden nor married.
  r.type.reset();
  EXPECT_FALSE(is_maiden_name_type(r));
  EXPECT_FALSE(is_married_name_type(r));
}

// The lookup takes the first tag below the NAME that matches in any letter case, so _maiden
// Kowalska hides _MAIDEN Wolska.
TEST(GedcomImportNames, OnlyTheFirstUserTagOfTheNameCounts) {
  auto records = read_gedcom_records(std::string_view(
      "0 @I1@ INDI\n1 NAME Anna /Nowak/\n2 _maiden Kowalska\n2 _MAIDEN Wolska\n2 _MARNM\n2 _MARNM Lis\n"));
  ASSERT_TRUE(records);
  const GedcomNode& person = records->individuals.at(0);
  EXPECT_EQ(name_tag_surname(person, "_MAIDEN"), "Kowalska");
  // The first _MARNM has no value and still ends the search: Lis, on the second, is not used.
  EXPECT_EQ(name_tag_surname(person, "_MARNM"), std::nullopt);
}

// The scan keeps a person only if there is something the plain reading of one name would miss: a
// second NAME, or a mark such as TYPE. GIVN alone does not count, so @I1@ is dropped.
TEST(GedcomImportNames, RawNameScan) {
  const std::string text =
      "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n"        // one plain name: dropped
      "0 @I2@ INDI\n1 NAME Ann /Lee/\n2 TYPE birth\n"         // one typed name: kept
      "0 @I3@ INDI\n1 NAME\n2 SURN Lee\n2 SURN\n2 surn X\n"   // two names: kept
      "1 NAME B /C/\n3 TYPE deeper\n"
      "0 @S1@ SOUR\n1 NAME X\n1 NAME Y\n"                     // not an individual
      "0 @I4@ INDI extra\n1 NAME X\n1 NAME Y\n";              // not an individual either
  RawNamesByXref names = scan_raw_names(text);
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(names.at("@I2@").size(), 1u);
  EXPECT_EQ(names.at("@I2@")[0].type, "birth");
  const auto& three = names.at("@I3@");
  ASSERT_EQ(three.size(), 2u);
  // A NAME without a value still makes an entry; its value is unset rather than empty.
  EXPECT_EQ(three[0].value, std::nullopt);
  EXPECT_EQ(three[0].surn, std::nullopt);  // the later SURN without value replaced it
  EXPECT_EQ(three[1].value, "B /C/");
  // TYPE sits at level 3 with no level 2 above it, so it does not belong to the name. Only lines
  // at level 2 are its parts.
  EXPECT_EQ(three[1].type, std::nullopt);
}

// The last record of an id decides alone, and names of earlier ones are not merged in. That holds
// even when the later record has less to say, as for @I1@ and @I3@.
TEST(GedcomImportNames, ALaterRecordOfAnIdReplacesItsNames) {
  const std::string text =
      "0 @I1@ INDI\n1 NAME Ann /Lee/\n2 TYPE birth\n"   // replaced by a plain name: dropped
      "0 @I2@ INDI\n1 NAME Bo /Ek/\n"
      "0 @I1@ INDI\n1 NAME Ann /Lee/\n"
      "0 @I2@ INDI\n1 NAME Bo /Ek/\n2 _MARNM Lind\n"    // replaced by a marked name: kept
      "0 @I3@ INDI\n1 NAME C /D/\n2 TYPE aka\n"
      "0 @I3@ INDI\n"                                     // replaced by no name at all
      "0 TRLR\n";
  const RawNameIndex index(text);
  EXPECT_EQ(index.size(), 1u);
  EXPECT_EQ(index.find("@I1@"), std::nullopt);
  EXPECT_EQ(index.find("@I3@"), std::nullopt);
  EXPECT_EQ(index.find("@I9@"), std::nullopt);
  const auto two = index.find("@I2@");
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 1u);
  EXPECT_EQ((*two)[0].marnm, "Lind");
  EXPECT_EQ((*two)[0].value, "Bo /Ek/");

  // The import reads the later record's names for the person it keeps.
  auto result = import_gedcom(text, {});
  // The later record of @I2@ on its own, as the measure for what the full text must give.
  auto alone = import_gedcom("0 @I2@ INDI\n1 NAME Bo /Ek/\n2 _MARNM Lind\n0 TRLR\n", {});
  ASSERT_TRUE(result && alone);
  EXPECT_EQ(name_line(result->tree.persons.at("@I2@").name), name_line(alone->tree.persons.at("@I2@").name));
  // Guards the comparison above: if _MARNM changed nothing, the two names would be equal whichever
  // record had been read.
  EXPECT_NE(name_line(alone->tree.persons.at("@I2@").name),
            name_line(import_gedcom("0 @I2@ INDI\n1 NAME Bo /Ek/\n0 TRLR\n", {})->tree.persons.at("@I2@").name));
}

}  // namespace
}  // namespace corvane::gedcom_import_names_test
