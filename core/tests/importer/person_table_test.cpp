#include "importer/person_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import_test_support.hpp"
#include "model/csv_text.hpp"
#include "vault_test_support.hpp"

namespace corvane::person_table_test {
namespace {

using corvane::testing::expect_golden;
using corvane::testing::import_fixture;
using corvane::testing::lines_of;
using corvane::testing::slurp;
using corvane::testing_vault::dump_tree;
using Texts = std::vector<std::string>;

// The fixture holds a BOM, CR LF ends, blank lines, a header in mixed case
// with a repeated column, swapped parents, a duplicate name, unknown links,
// self-spouses, ",,,", a child above its parents, one-parent rows and a
// species.
TEST(PersonTable, FixtureGivesTheGoldenTreeAndWarnings) {
  auto text = decode_csv_text(slurp(import_fixture("people.csv")));
  ASSERT_TRUE(text) << text.error().message;
  auto imported = import_person_table(*text);
  ASSERT_TRUE(imported) << imported.error().message;
  expect_golden("people.dump.txt", dump_tree(imported->tree, false));
  expect_golden("people.warnings.txt", lines_of(imported->warnings));

  // LF ends give the same result.
  std::string lf;
  for (char c : *text)
    if (c != '\r') lf.push_back(c);
  auto from_lf = import_person_table(lf);
  ASSERT_TRUE(from_lf);
  EXPECT_EQ(from_lf->tree, imported->tree);
  EXPECT_EQ(from_lf->warnings, imported->warnings);
}

TEST(PersonTable, OnlyAnEmptyTextOrANamelessHeaderFails) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "empty file"},
      {" \r\n\t\n\n", "empty file"},
      {"\n Born,SEX\nAnna,1850\n", "the header row must have a `name` column"},
      {"names,NAME2\n", "the header row must have a `name` column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto imported = import_person_table(c.text);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, c.error);
  }
}

TEST(PersonTable, CellsAreCutAtEveryCommaAndWordsReadAsWritten) {
  struct Case {
    const char* name;
    std::string text;
    std::string person;  // "given|maiden|sex|birth" of @I1@, or "-" for none
    Texts warnings;
  };
  const std::vector<Case> cases = {
      {"a header alone", "name\n", "-", {}},
      {"a quoted cell", "name,born\n\"Smith, John\",1850\n", "Smith,|John|2|1850", {}},
      {"a quote inside a cell", "name,born\nJohn \"Jack\",1850\n", "John|\"Jack\"|2|1850", {}},
      {"a numeric date as written", "name,born\nA,3/4/1880\n", "A||2|3/4/1880", {}},
      {"one word", "name,sex\nJohn,F\n", "John||1|-", {}},
      {"sex words", "name,sex\nAnna Maria Smith, Female \n", "Anna|Maria Smith|1|-", {}},
      {"unknown sex word", "name,sex\nA,k\n", "A||2|-", {}},
      {"a date as written", "NAME,BORN\nA,ABT 1850\n", "A||2|ABT 1850", {}},
      {"a nameless row uses no id", "name,born\n\n,1850\nB\n", "B||2|-", {"line 3: no name — skipped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = import_person_table(c.text);
    ASSERT_TRUE(imported) << imported.error().message;
    std::string person = "-";
    if (auto found = imported->tree.persons.find("@I1@"); found != imported->tree.persons.end()) {
      const Person& p = found->second;
      person = p.name.given.value_or("") + "|" + p.name.maiden.value_or("") + "|" +
               std::to_string(static_cast<int>(p.sex)) + "|" + (p.birth ? p.birth->date.value_or("") : "-");
    }
    EXPECT_EQ(person, c.person);
    EXPECT_EQ(imported->warnings, c.warnings);
  }
}

// Cells as spreadsheets quote them; a row's warnings name the line it
// starts on.
TEST(PersonTable, QuotedCellsHoldCommasLineBreaksAndQuotes) {
  struct Case {
    const char* name;
    std::string text;
    Texts persons;  // "id full|born|father's id" per person, in id order
    Texts warnings;
  };
  const std::vector<Case> cases = {
      {"commas in quoted cells",
       "name,sex,born,died,father,mother,spouse,notes\nJohn Smith,M\nMary Ann Jones,F\n"
       "\"Smith, Jr., John\",M,1878,,John Smith,Mary Ann Jones,,\"has, commas\"\n",
       {"@I1@ John Smith||", "@I2@ Mary Ann Jones||", "@I3@ Smith, Jr., John|1878|@I1@"},
       {"line 1: column \"notes\" is not read"}},
      {"quoted header cells and a quoted link", "\"Name\",\"Father\"\n\"Smith, John\"\nAnn,\"Smith, John\"\n",
       {"@I1@ Smith, John||", "@I2@ Ann||@I1@"},
       {}},
      {"doubled quotes", "name,born\n\"John \"\"Jack\"\" Smith\",\"1850\"\n", {"@I1@ John \"Jack\" Smith|1850|"}, {}},
      {"a line break in a quoted cell counts its line",
       "name,born\n\"Anna\nMaria\",1850\n,1851\nB\n",
       {"@I1@ Anna\nMaria|1850|", "@I2@ B||"},
       {"line 4: no name — skipped"}},
      {"CR LF inside and after a quoted cell", "name,born\r\n\"Anna\r\nMaria\",\"1850\"\r\n,\r\n",
       {"@I1@ Anna\nMaria|1850|"},
       {"line 4: no name — skipped"}},
      {"an empty quoted name", "name,born\n\"\",1850\n", {}, {"line 2: no name — skipped"}},
      {"words after the closing quote", "name,born\n\"Smith\" Jr ,1850\n", {"@I1@ Smith Jr|1850|"}, {}},
      {"a quote never closed reads its line as before", "name,born\n\"Smith, John,1850\nB\n",
       {"@I1@ \"Smith|John|", "@I2@ B||"},
       {"line 2: a quote is not closed — the line is read without quoting"}},
      {"columns not read are named once",
       "Name,notes,born,NOTES,name,Born,,x\nA,n,1850\n",
       {"@I1@ A|1850|"},
       {"line 1: column \"notes\" is not read", "line 1: column \"NOTES\" is not read",
        "line 1: column \"name\" is not read: an earlier column has the same header",
        "line 1: column \"Born\" is not read: an earlier column has the same header",
        "line 1: column \"x\" is not read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = import_person_table(c.text);
    ASSERT_TRUE(imported) << imported.error().message;
    Texts persons;
    for (const auto& [id, p] : imported->tree.persons) {
      std::string father;
      for (const auto& family : p.families_as_child) father = imported->tree.families.at(family).partner1.value_or("");
      persons.push_back(id + " " + p.name.full.value_or("") + "|" + (p.birth ? p.birth->date.value_or("") : "") + "|" +
                        father);
    }
    std::sort(persons.begin(), persons.end());
    EXPECT_EQ(persons, c.persons);
    EXPECT_EQ(imported->warnings, c.warnings);
  }
}

TEST(PersonTable, FamiliesFollowTheLinkPass) {
  // A and B name each other: one family, made at A's row. C names A and B
  // as parents: the same family. D has only A as father: a second family.
  auto imported = import_person_table(
      "name,father,mother,spouse\nA,,,B\nB,,,A\nC,A,B\nD,A\nE,,,E\nF,E\n");
  ASSERT_TRUE(imported);
  const auto& families = imported->tree.families;
  ASSERT_EQ(families.size(), 3u);
  EXPECT_EQ(families.at("@F1@").partner1, "@I1@");
  EXPECT_EQ(families.at("@F1@").partner2, "@I2@");
  EXPECT_EQ(families.at("@F1@").children, Texts{"@I3@"});
  EXPECT_EQ(families.at("@F2@").partner1, "@I1@");
  EXPECT_EQ(families.at("@F2@").partner2, std::nullopt);
  EXPECT_EQ(families.at("@F2@").children, Texts{"@I4@"});
  // A self-spouse holds the person in both slots; a one-parent row of that
  // person meets the same couple key.
  EXPECT_EQ(families.at("@F3@").partner1, "@I5@");
  EXPECT_EQ(families.at("@F3@").partner2, "@I5@");
  EXPECT_EQ(families.at("@F3@").children, Texts{"@I6@"});
  EXPECT_EQ(imported->tree.persons.at("@I1@").families_as_spouse, (Texts{"@F1@", "@F2@"}));
}

}  // namespace
}  // namespace corvane::person_table_test
