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

// A text that cannot be read as one table of persons fails, and says why;
// a table's other faults skip a row or a link with a warning.
TEST(PersonTable, TextsThatAreNoTableOfPersonsFail) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string after_quote =
      " — a quoted cell ends at its closing quote; write a quote inside a cell as two quotes";
  const std::string second_table =
      "; the file holds several tables one after another, and one table of persons is read: save the persons' "
      "table as a file of its own and import that";
  const std::vector<Case> cases = {
      {"", "empty file"},
      {" \r\n\t\n\n", "empty file"},
      {"\r\r", "empty file"},
      {"\n Born,SEX\nAnna,1850\n", "the header row must have a `name` column"},
      {"names,NAME2\n", "the header row must have a `name` column"},
      // Text after a closing quote has no one reading: the line is named,
      // a quoted line break counted.
      {"name,born\nBob\n\"Ann\"x Person,1850\n", "line 3: text after the closing quote of a cell (\"Ann\"x Person)" + after_quote},
      {"name,born\n\"A\nB\",1850\nC,\"1851\" AD\n", "line 4: text after the closing quote of a cell (\"1851\" AD)" + after_quote},
      {"name;born\r\"Ann\"\"\"x;1850\r", "line 2: text after the closing quote of a cell (\"Ann\"\"\"x)" + after_quote},
      // Tables one after another, each with its header: the second is named.
      {"name,born\nAnn,1850\n\nMarriage,Husband,Wife,Date\nM1,I1,I2,1870\n",
       "line 4: a second table starts here with a header of its own (Marriage, Husband, Wife, Date)" + second_table},
      {"Place,Latitude,Longitude\nParis,48.85,2.35\n\nPerson,Name,Sex,Birth date,Birth place\nI1,Ann,F,1850,Paris\n",
       "line 4: a second table starts here with a header of its own (Person, Name, Sex, Birth date, Birth place)" +
           second_table},
      {"ID;Name;Born\r1;Ann;1850\r\rID;Husband;Wife\r", "line 4: a second table starts here with a header of its own (ID, Husband, Wife)" +
                                                      second_table},
      // Rows there are, and none gives a person.
      {"name,born\n,1850\n ,1851\n", "none of the table's 2 rows has a name in its `name` column: no person was read"},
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
      {"a quoted cell in Surname, Given form", "name,born\n\"Smith, John\",1850\n", "John|Smith|2|1850", {}},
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
       {"@I1@ John Smith||", "@I2@ Mary Ann Jones||", "@I3@ John Smith Jr.|1878|@I1@"},
       {"line 1: column \"notes\" is not read"}},
      {"quoted header cells and a quoted link", "\"Name\",\"Father\"\n\"Smith, John\"\nAnn,\"Smith, John\"\n",
       {"@I1@ John Smith||", "@I2@ Ann||@I1@"},
       {}},
      {"doubled quotes", "name,born\n\"John \"\"Jack\"\" Smith\",\"1850\"\n", {"@I1@ John \"Jack\" Smith|1850|"}, {}},
      {"a line break in a quoted cell counts its line",
       "name,born\n\"Anna\nMaria\",1850\n,1851\nB\n",
       {"@I1@ Anna\nMaria|1850|", "@I2@ B||"},
       {"line 4: no name — skipped"}},
      {"CR LF inside and after a quoted cell", "name,born\r\n\"Anna\r\nMaria\",\"1850\"\r\n,\r\n",
       {"@I1@ Anna\nMaria|1850|"},
       {"line 4: no name — skipped"}},
      {"an empty quoted name", "name,born\n\"\",1850\nB\n", {"@I1@ B||"}, {"line 2: no name — skipped"}},
      {"white space after the closing quote", "name,born\n\"Smith\"  ,1850\n", {"@I1@ Smith|1850|"}, {}},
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

// The persons of a table as "id full|given|maiden|suffix|born|father's id",
// in id order.
Texts persons_of(const ImportOutcome& imported) {
  Texts persons;
  for (const auto& [id, p] : imported.tree.persons) {
    std::string father;
    for (const auto& family : p.families_as_child) father = imported.tree.families.at(family).partner1.value_or("");
    persons.push_back(id + " " + p.name.full.value_or("") + "|" + p.name.given.value_or("") + "|" +
                      p.name.maiden.value_or("") + "|" + p.name.suffix.value_or("") + "|" +
                      (p.birth ? p.birth->date.value_or("") : "") + "|" + father);
  }
  std::sort(persons.begin(), persons.end());
  return persons;
}

// Spreadsheets end their lines with CR LF, LF or CR alone, and separate
// their cells with commas, semicolons or tabs: the same table reads the same
// from each, its warnings on the same lines.
TEST(PersonTable, EveryLineEndAndSeparatorOfSpreadsheetsReads) {
  const Texts want = {"@I1@ Jan Kowalski|Jan|Kowalski||1870|", "@I2@ Ewa Kowalska|Ewa|Kowalska||1901, Kraków|@I1@"};
  const Texts warnings = {"line 1: column \"notes\" is not read", "line 4: no name — skipped"};
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"LF", "name,born,father,notes\nJan Kowalski,1870,,x\n\n,1899\nEwa Kowalska,\"1901, Kraków\",Jan Kowalski\n"},
      {"CR LF", "name,born,father,notes\r\nJan Kowalski,1870,,x\r\n\r\n,1899\r\nEwa Kowalska,\"1901, Kraków\",Jan Kowalski\r\n"},
      {"CR", "name,born,father,notes\rJan Kowalski,1870,,x\r\r,1899\rEwa Kowalska,\"1901, Kraków\",Jan Kowalski\r"},
      {"semicolons", "name;born;father;notes\nJan Kowalski;1870;;x\n\n;1899\nEwa Kowalska;1901, Kraków;Jan Kowalski\n"},
      {"semicolons, CR", "name ; born ; father ; notes\rJan Kowalski;1870;;x\r\r;1899\rEwa Kowalska;\"1901, Kraków\";Jan Kowalski"},
      {"tabs", "name\tborn\tfather\tnotes\nJan Kowalski\t1870\t\tx\n\n\t1899\nEwa Kowalska\t1901, Kraków\tJan Kowalski\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = import_person_table(c.text);
    ASSERT_TRUE(imported) << imported.error().message;
    EXPECT_EQ(persons_of(*imported), want);
    EXPECT_EQ(imported->warnings, warnings);
    EXPECT_EQ(imported->rows_not_read, 1u);
  }
}

// A name with a comma is in "Surname, Given" form.
TEST(PersonTable, NamesInSurnameGivenFormAreReadAsSuch) {
  struct Case {
    std::string cell;
    std::string person;  // "full|given|maiden|suffix"
  };
  const std::vector<Case> cases = {
      {"\"Smith, John\"", "John Smith|John|Smith|"},
      {"\"Smith, Jr., John\"", "John Smith Jr.|John|Smith|Jr."},
      {"\"Smith, John, Jr.\"", "John Smith Jr.|John|Smith|Jr."},
      {"\"Smith, John Paul, III\"", "John Paul Smith III|John Paul|Smith|III"},
      {"\"Smith,\"", "Smith||Smith|"},
      {"John Smith Jr.", "John Smith Jr.|John|Smith Jr.|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    auto imported = import_person_table("name,born\n" + c.cell + ",1850\n");
    ASSERT_TRUE(imported) << imported.error().message;
    const PersonName& name = imported->tree.persons.at("@I1@").name;
    EXPECT_EQ(name.full.value_or("") + "|" + name.given.value_or("") + "|" + name.maiden.value_or("") + "|" +
                  name.suffix.value_or(""),
              c.person);
  }
  // Links name a row by its cell as written.
  auto linked = import_person_table("name,father\n\"Smith, Jr., John\"\nKid,\"Smith, Jr., John\"\n");
  ASSERT_TRUE(linked);
  EXPECT_EQ(persons_of(*linked), (Texts{"@I1@ John Smith Jr.|John|Smith|Jr.||", "@I2@ Kid|Kid||||@I1@"}));
  EXPECT_TRUE(linked->warnings.empty());
}

// UTF-16 as spreadsheets save "Unicode text", with its byte-order mark.
TEST(PersonTable, TablesInUtf16WithAByteOrderMarkDecode) {
  const std::string text = "name,born\r\nŁucja Nowak,1850\r\n";
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  for (char c : std::string("name,born\r\n")) {
    little += std::string{c, '\0'};
    big += std::string{'\0', c};
  }
  // Ł is U+0141.
  const std::string rest = "ucja Nowak,1850\r\n";
  little += std::string("\x41\x01", 2);
  big += std::string("\x01\x41", 2);
  for (char c : rest) {
    little += std::string{c, '\0'};
    big += std::string{'\0', c};
  }
  for (const std::string& bytes : {little, big}) {
    auto decoded = decode_csv_text(bytes);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, text);
  }
  // An odd byte at the end is no UTF-16: the decoding fails.
  EXPECT_FALSE(decode_csv_text(little + "x"));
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
