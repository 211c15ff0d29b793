// A newer copy of a file the vault was made from, merged into it as a
// genealogist brings their old program's file in again: the same person
// stays one person whatever the file corrected, what the file says
// otherwise than the vault is said and kept beside the vault's value,
// namesakes are told apart by their relatives or left as a question, and a
// file merged again writes nothing and commits nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "duplicates/import_merge.hpp"
#include "edit/draft.hpp"
#include "git_test_support.hpp"
#include "import_test_support.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "model/names.hpp"

namespace corvane::import_merge_update_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::source_dir;
using corvane::testing::spit;
using Strings = std::vector<std::string>;

fs::path merge_fixture(std::string_view name) { return source_dir() / "core/tests/fixtures/gedcom_merge" / name; }

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::size_t commit_count(const fs::path& vault) {
  return std::stoul(testing_git::raw_git(vault, {"rev-list", "--count", "HEAD"}));
}

// A person's parents' names, sorted.
Strings parents_of(const FamilyTree& tree, const std::string& id) {
  Strings names;
  for (const auto& [fid, f] : tree.families)
    if (std::find(f.children.begin(), f.children.end(), id) != f.children.end())
      for (const auto* partner : {&f.partner1, &f.partner2})
        if (*partner) names.push_back(*tree.persons.at(**partner).name.given);
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t unions_of(const FamilyTree& tree, const std::string& id) {
  return static_cast<std::size_t>(std::count_if(tree.families.begin(), tree.families.end(), [&](const auto& item) {
    return item.second.partner1 == id || item.second.partner2 == id;
  }));
}

class MergeUpdate : public corvane::testing::ImportFolderTest {
 protected:
  // `original` imported into a new vault, then `updated` merged into it.
  ImportMergeReport import_then_merge(const std::string& original, const std::string& updated) {
    spit(base_ / "in" / "original.ged", original);
    spit(base_ / "in" / "updated.ged", updated);
    auto fresh = replace_import(base_ / "in" / "original.ged", vault_, ImportMode::Fresh, {});
    EXPECT_TRUE(fresh) << fresh.error().message;
    auto merged = replace_import(base_ / "in" / "updated.ged", vault_, ImportMode::Merge, {});
    EXPECT_TRUE(merged) << merged.error().message;
    return merged ? merged->rewrite.import_merge : ImportMergeReport{};
  }

  FamilyTree loaded() {
    auto tree = read_family_tree(vault_);
    EXPECT_TRUE(tree) << tree.error().display();
    return tree ? std::move(*tree) : FamilyTree{};
  }

  // Merges `file` again: no note changes, no commit, a clean work tree.
  void expect_merge_writes_nothing(const fs::path& file) {
    const std::size_t commits = commit_count(vault_);
    auto again = replace_import(file, vault_, ImportMode::Merge, {});
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again->rewrite.import_merge.added, 0u);
    EXPECT_EQ(again->rewrite.import_merge.families_added, 0u);
    EXPECT_EQ(commit_count(vault_), commits) << testing_git::raw_git(vault_, {"show", "HEAD"});
    EXPECT_EQ(testing_git::raw_git(vault_, {"status", "--porcelain"}), "");
  }

  void SetUp() override {
    ImportFolderTest::SetUp();
    vault_ = base_ / "vault";
  }

  fs::path vault_;
};

const std::string kCouple =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Jan /Wrona/\n1 SEX M\n1 BIRT\n2 DATE 1848\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Maria /Nowak/\n1 SEX F\n1 BIRT\n2 DATE 15 JUN 1850\n1 DEAT\n2 DATE 1905\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Martin /Smith/\n1 SEX M\n1 BIRT\n2 DATE 1875\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Magnes /Wrona/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 MARR\n2 DATE 1875\n0 TRLR\n";

// A person of the file under the id the vault recorded for it is that
// person, whatever the file corrected of its name or dates.
TEST_F(MergeUpdate, TheSameRecordIdWithACorrectionIsTheSamePerson) {
  struct Case {
    const char* what;
    std::string from, to;
  };
  const Case cases[] = {
      {"a birth year moved by two", "2 DATE 15 JUN 1850", "2 DATE 15 JUN 1852"},
      {"a married name", "1 NAME Maria /Nowak/", "1 NAME Maria /Wrona/"},
      {"a given name grown", "1 NAME Magnes /Wrona/", "1 NAME Magnes Karl /Wrona/"},
      {"a surname corrected", "1 NAME Martin /Smith/", "1 NAME Martin /Smyth/"},
      {"a year of a person with a namesake by id", "2 DATE 1848", "2 DATE 1846"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vault_ = base_ / c.what;
    const ImportMergeReport report = import_then_merge(kCouple, replaced(kCouple, c.from, c.to));
    EXPECT_EQ(report.added, 0u);
    EXPECT_EQ(report.merged, 4u);
    EXPECT_EQ(report.families_added, 0u);
    const FamilyTree tree = loaded();
    EXPECT_EQ(tree.persons.size(), 4u);
    EXPECT_EQ(tree.families.size(), 1u);
    EXPECT_EQ(unions_of(tree, "@I1@"), 1u);
    EXPECT_EQ(parents_of(tree, "@I3@"), (Strings{"Jan", "Maria"}));
  }
}

// The royal excerpt: the queen's birth year corrected 1819 -> 1821 in the
// file. She stays one person, her children keep one pair of parents.
TEST_F(MergeUpdate, TheQueenWithACorrectedYearStaysOne) {
  const std::string royal = slurp(merge_fixture("royal_excerpt.ged"));
  const ImportMergeReport report = import_then_merge(royal, replaced(royal, "2 DATE 24 MAY 1819", "2 DATE 24 MAY 1821"));
  EXPECT_EQ(report.added, 0u);
  EXPECT_EQ(report.families_added, 0u);
  const FamilyTree tree = loaded();
  EXPECT_EQ(tree.persons.size(), 15u);
  EXPECT_EQ(unions_of(tree, "@I1@"), 1u);
  EXPECT_EQ(parents_of(tree, "@I3@").size(), 2u);
  ASSERT_EQ(report.disagreements.size(), 1u);
  EXPECT_EQ(report.disagreements[0].person, "@I1@");
  EXPECT_EQ(report.disagreements[0].fact, "birth");
}

// What the file says otherwise than the vault is listed; the vault's value
// stays, the file's is kept beside it, and the file merged again adds
// nothing more.
TEST_F(MergeUpdate, DisagreementsAreListedAndTheFilesValueKeptBeside) {
  std::string updated = replaced(kCouple, "2 DATE 15 JUN 1850", "2 DATE 16 JUN 1850");
  updated = replaced(updated, "1 DEAT\n2 DATE 1905\n", "1 DEAT\n2 DATE 1906\n");
  updated = replaced(updated, "1 NAME Martin /Smith/", "1 NAME Martin /Smyth/");
  updated = replaced(updated, "1 NAME Jan /Wrona/\n1 SEX M\n", "1 NAME Jan /Wrona/\n1 SEX F\n");
  const ImportMergeReport report = import_then_merge(kCouple, updated);
  const Strings lines = merge_report_lines(report);
  const Strings expected = {
      "kept the vault's sex of Jan Wrona (@I1@): vault male, file female",
      "kept the vault's birth of Maria Nowak (@I2@): vault 1850-06-15, file 1850-06-16",
      "kept the vault's death of Maria Nowak (@I2@): vault 1905, file 1906",
      "kept the vault's name of Martin Smith (@I3@): vault Martin Smith, file Martin Smyth",
  };
  EXPECT_EQ(lines, expected);
  const FamilyTree tree = loaded();
  const Person& maria = tree.persons.at("@I2@");
  ASSERT_TRUE(maria.birth && maria.birth->date);
  EXPECT_EQ(*maria.birth->date, "1850-06-15");
  Strings beside;
  for (const Event& e : maria.events) beside.push_back(fmt::format("{} {}", event_kind_word(e.kind), e.date.value_or("")));
  EXPECT_EQ(beside, (Strings{"birth 1850-06-16", "death 1906"})) << slurp(vault_ / "Persons" / "I2.md");
  const Person& martin = tree.persons.at("@I3@");
  EXPECT_EQ(martin.aliases, Strings{"Martin Smyth"}) << slurp(vault_ / "Persons" / "I3.md");
  expect_merge_writes_nothing(base_ / "in" / "updated.ged");
}

// A name is taken whole or not at all: the vault's stays as it was, in the
// note and in the export, and the file's is an alias of it.
TEST_F(MergeUpdate, ANameIsNotHalfApplied) {
  std::string updated = replaced(kCouple, "1 NAME Martin /Smith/", "1 NAME Martin /Smyth/");
  updated = replaced(updated, "1 NAME Magnes /Wrona/", "1 NAME Magnes Karl /Wrona/");
  import_then_merge(kCouple, updated);
  const FamilyTree tree = loaded();
  const Person& martin = tree.persons.at("@I3@");
  EXPECT_EQ(join_name_parts(martin.name.given, martin.name.surname_or_maiden()), "Martin Smith");
  const Person& magnes = tree.persons.at("@I4@");
  EXPECT_EQ(magnes.name.given, "Magnes");
  EXPECT_EQ(magnes.aliases, Strings{"Magnes Karl Wrona"});
  const std::string exported = corvane::testing::export_vault(vault_);
  EXPECT_NE(exported.find("1 NAME Martin /Smith/"), std::string::npos) << exported;
  EXPECT_EQ(exported.find("Smyth/"), std::string::npos) << exported;
  const std::string note = slurp(vault_ / "Persons" / "I3.md");
  EXPECT_NE(note.find("- Martin Smith\n"), std::string::npos) << note;
  EXPECT_NE(note.find("- Martin Smyth\n"), std::string::npos) << note;
}

// A whole name changed on the NAME line while its GIVN and SURN stay, as
// the GEDCOM 5.5.5 sample's update gives it: the note keeps its title and
// the file's name is said.
TEST_F(MergeUpdate, AWholeNameChangedBesideItsPartsIsNotHalfApplied) {
  const std::string original = "0 HEAD\n1 CHAR UTF-8\n0 @I2@ INDI\n1 NAME Mary Ann /Wilson/\n2 SURN Wilson\n"
                               "2 GIVN Mary Ann\n1 SEX F\n0 TRLR\n";
  const ImportMergeReport report =
      import_then_merge(original, replaced(original, "1 NAME Mary Ann /Wilson/", "1 NAME Mary Anne /Wilson/"));
  EXPECT_EQ(merge_report_lines(report),
            Strings{"kept the vault's name of Mary Ann Wilson (@I2@): vault Mary Ann Wilson, file Mary Anne Wilson"});
  const std::string note = slurp(vault_ / "Persons" / "I2.md");
  EXPECT_NE(note.find("aliases:\n- Mary Ann Wilson\n"), std::string::npos) << note;
  expect_merge_writes_nothing(base_ / "in" / "updated.ged");
}

// Two Jan Kowalski born the same day, sons of Adam and of Piotr, from a
// file with other record ids: each merges into the son of his own father,
// and the fathers, undated, are known through their sons.
TEST_F(MergeUpdate, NamesakesAreToldApartByTheirRelatives) {
  const std::string vault_file =
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Adam /Kowalski/\n1 SEX M\n1 FAMS @F1@\n"
      "0 @I2@ INDI\n1 NAME Piotr /Kowalski/\n1 SEX M\n1 FAMS @F2@\n"
      "0 @I3@ INDI\n1 NAME Jan /Kowalski/\n1 SEX M\n1 BIRT\n2 DATE 3 MAR 1850\n1 FAMC @F1@\n"
      "0 @I4@ INDI\n1 NAME Jan /Kowalski/\n1 SEX M\n1 BIRT\n2 DATE 3 MAR 1850\n1 FAMC @F2@\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I4@\n0 TRLR\n";
  // Another program's ids: the son of Adam sorts first, and the son of
  // Piotr would be visited last.
  const std::string other_file =
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @P10@ INDI\n1 NAME Jan /Kowalski/\n1 SEX M\n1 BIRT\n2 DATE 3 MAR 1850\n1 FAMC @X1@\n"
      "0 @P11@ INDI\n1 NAME Jan /Kowalski/\n1 SEX M\n1 BIRT\n2 DATE 3 MAR 1850\n1 FAMC @X2@\n"
      "0 @P20@ INDI\n1 NAME Adam /Kowalski/\n1 SEX M\n1 FAMS @X1@\n"
      "0 @P21@ INDI\n1 NAME Piotr /Kowalski/\n1 SEX M\n1 FAMS @X2@\n"
      "0 @X1@ FAM\n1 HUSB @P20@\n1 CHIL @P10@\n0 @X2@ FAM\n1 HUSB @P21@\n1 CHIL @P11@\n0 TRLR\n";
  const ImportMergeReport report = import_then_merge(vault_file, other_file);
  EXPECT_EQ(report.added, 0u);
  EXPECT_EQ(report.merged, 4u);
  EXPECT_EQ(report.families_added, 0u);
  const FamilyTree tree = loaded();
  EXPECT_EQ(tree.persons.size(), 4u);
  EXPECT_EQ(parents_of(tree, "@I3@"), Strings{"Adam"});
  EXPECT_EQ(parents_of(tree, "@I4@"), Strings{"Piotr"});
  expect_merge_writes_nothing(base_ / "in" / "updated.ged");
}

// Namesakes that nothing tells apart: the file's person is added and
// listed as a possible duplicate of both, never merged into one by a guess,
// and a merge of the file again adds nobody.
TEST_F(MergeUpdate, NamesakesNothingTellsApartAreAddedAndListed) {
  const std::string vault_file =
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Jan /Kowalski/\n1 BIRT\n2 DATE 1850\n"
      "0 @I2@ INDI\n1 NAME Jan /Kowalski/\n1 BIRT\n2 DATE 1850\n0 TRLR\n";
  const std::string other_file = "0 HEAD\n1 CHAR UTF-8\n0 @P1@ INDI\n1 NAME Jan /Kowalski/\n1 BIRT\n2 DATE 1850\n0 TRLR\n";
  const ImportMergeReport report = import_then_merge(vault_file, other_file);
  EXPECT_EQ(report.added, 1u);
  EXPECT_EQ(report.merged, 0u);
  EXPECT_EQ(merge_report_lines(report),
            Strings{"possible duplicate: Jan Kowalski (@P1@) added beside @I1@, @I2@"});
  // Added under the file's record id, it is known by it the next time.
  expect_merge_writes_nothing(base_ / "in" / "updated.ged");
}

// Files merged into the vault made from them write nothing and commit
// nothing: names with nothing between the slashes, events whose line ends
// in spaces, the torture-test records and the whole file in its three
// line-end forms, the royal excerpt, the 5.5.5 sample, parents whose links
// are of two kinds.
TEST_F(MergeUpdate, AFileMergedAgainWritesNothing) {
  const std::string torture = slurp(corvane::testing::import_fixture("TGC551LF.ged"));
  auto with_line_ends = [](const std::string& text, std::string_view end) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += end;
      else out += c;
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a husband without a name, as royal92.ged writes him",
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME   //\n1 TITL duc d' Alencon\n1 SEX M\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Marguerite /Valois/\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I3@ INDI\n1 NAME   //\n1 SEX M\n1 FAMS @F2@\n0 @I4@ INDI\n1 NAME James /Hamilton/\n1 FAMC @F2@\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 @F2@ FAM\n1 HUSB @I3@\n1 CHIL @I4@\n0 TRLR\n"},
      {"a burial line ending in spaces, as Lincoln.ged writes it",
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Abraham /Lincoln/\n1 SEX M\n1 BIRT\n2 DATE 12 FEB 1809\n"
       "1 DEAT\n2 DATE 15 APR 1865\n1 BURI  \n1 EVEN  \n2 TYPE  Lawyer \n0 TRLR\n"},
      {"the torture-test records", slurp(merge_fixture("torture_excerpt.ged"))},
      {"the royal excerpt", slurp(merge_fixture("royal_excerpt.ged"))},
      {"the GEDCOM 5.5.5 sample", slurp(merge_fixture("555SAMPLE.GED"))},
      // The whole torture-test file in the line ends it is published with.
      {"the torture-test file", torture},
      {"the torture-test file with CR LF", with_line_ends(torture, "\r\n")},
      {"the torture-test file with CR", with_line_ends(torture, "\r")},
      {"a stepfather and an adoption by the wife alone",
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME John /Hale/\n1 SEX M\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Mary /Hale/\n1 SEX F\n1 FAMS @F1@\n0 @I3@ INDI\n1 NAME Tom /Hale/\n1 FAMC @F1@\n"
       "0 @I4@ INDI\n1 NAME Ann /Hale/\n1 FAMC @F1@\n1 ADOP\n2 FAMC @F1@\n3 ADOP WIFE\n"
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n2 _FREL Step\n2 _MREL Birth\n1 CHIL @I4@\n0 TRLR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vault_ = base_ / c.what;
    const fs::path file = base_ / "in" / fmt::format("{}.ged", c.what);
    spit(file, c.text);
    auto fresh = replace_import(file, vault_, ImportMode::Fresh, {});
    ASSERT_TRUE(fresh) << fresh.error().message;
    const std::size_t persons = loaded().persons.size();
    expect_merge_writes_nothing(file);
    expect_merge_writes_nothing(file);
    EXPECT_EQ(loaded().persons.size(), persons);
  }
}

// Notes titled with a whole name their parts do not give ("John Smith Jr"
// of given name "John", surname "Smith" and suffix "Jr."; "史 鼐", surname
// first) are read back with that name, so that what is written of them next
// keeps their titles; an edit of a nickname keeps it, one of a given name
// does not.
TEST_F(MergeUpdate, TheLoadKeepsTheWholeNameANoteIsTitledWith) {
  const fs::path file = base_ / "in" / "names.ged";
  spit(file, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME John /Smith/ Jr.\n1 SEX M\n"
             "0 @I2@ INDI\n1 NAME /史/ 鼐\n1 SEX M\n0 TRLR\n");
  auto fresh = replace_import(file, vault_, ImportMode::Fresh, {});
  ASSERT_TRUE(fresh) << fresh.error().message;
  const FamilyTree tree = loaded();
  for (const auto& [id, title] : std::map<std::string, std::string>{{"@I1@", "John Smith Jr"}, {"@I2@", "史 鼐"}}) {
    SCOPED_TRACE(id);
    const Person& p = tree.persons.at(id);
    EXPECT_EQ(p.name.full.value_or(""), title);
    EXPECT_EQ(person_note_title_candidates(p).front(), title);
  }
  const Person& john = tree.persons.at("@I1@");
  PersonDraft draft = PersonDraft::from_person(john, tree);
  draft.nickname = "Jack";
  EXPECT_EQ(draft.apply(john).name.full.value_or(""), "John Smith Jr");
  draft.given = "Jon";
  EXPECT_EQ(draft.apply(john).name.full.value_or(""), "Jon Smith");
}

// A line the vault's user wrote under a note the file brought: the file's
// note, which the body still holds, is not added to it again by a merge of
// the file, nor by the next one.
TEST_F(MergeUpdate, ANoteTheUserWroteMoreUnderIsNotAddedAgain) {
  const fs::path file = base_ / "in" / "noted.ged";
  spit(file, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Mordecai /Lincoln/\n1 SEX M\n1 NOTE CATEGORY:Lincoln\n0 TRLR\n");
  auto fresh = replace_import(file, vault_, ImportMode::Fresh, {});
  ASSERT_TRUE(fresh) << fresh.error().message;
  const fs::path note = vault_ / "Persons" / "I1.md";
  spit(note, slurp(note) + "\nA line the vault's user wrote.\n");
  testing_git::raw_git(vault_, {"commit", "-qam", "my line"});
  expect_merge_writes_nothing(file);
  expect_merge_writes_nothing(file);
  const std::string body = slurp(note);
  EXPECT_EQ(body.find("CATEGORY:Lincoln"), body.rfind("CATEGORY:Lincoln")) << body;
  EXPECT_NE(body.find("A line the vault's user wrote."), std::string::npos) << body;
}

}  // namespace
}  // namespace corvane::import_merge_update_test
