// A file of another program through a vault and out again: no fact changes
// its meaning on the way (a christening stays one, a date that is no date
// keeps its text, a name keeps its words), and every pointer of the export
// names a record the export writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "import_test_support.hpp"
#include "importer/import_file.hpp"
#include "text.hpp"

namespace corvane::gedcom_meaning_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::export_vault;
using corvane::testing::import_fixture;
using corvane::testing::slurp;
using corvane::testing::spit;

// The lines of the record `id` in a GEDCOM text, its level-0 line first.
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

bool has_line(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every pointer of the text ("@X@" as a line's value) that names no level-0
// record of it.
std::vector<std::string> unresolved_pointers(const std::string& gedcom) {
  std::set<std::string> records;
  std::vector<std::pair<std::string, std::string>> pointers;
  std::size_t start = 0;
  while (start < gedcom.size()) {
    std::size_t end = gedcom.find('\n', start);
    if (end == std::string::npos) end = gedcom.size();
    const auto words = text::split_white_space(std::string_view(gedcom).substr(start, end - start));
    const std::string line = gedcom.substr(start, end - start);
    start = end + 1;
    if (words.size() >= 2 && words[0] == "0" && words[1].starts_with('@')) records.emplace(words[1]);
    if (words.size() == 3 && words[0] != "0" && words[2].size() > 2 && words[2].starts_with('@') &&
        words[2].ends_with('@') && words[2][1] != '#')
      pointers.emplace_back(std::string(words[2]), line);
  }
  std::vector<std::string> out;
  for (const auto& [pointer, line] : pointers)
    if (!records.contains(pointer)) out.push_back(line);
  return out;
}

class GedcomMeaning : public corvane::testing::ImportFolderTest {
 protected:
  std::string through_vault(const std::string& name, const std::string& gedcom) {
    spit(base_ / "in" / name, gedcom);
    auto report = replace_import(base_ / "in" / name, base_ / name, ImportMode::Fresh, {});
    EXPECT_TRUE(report) << report.error().message;
    return report ? export_vault(base_ / name) : std::string();
  }
};

// Excerpts of the torture-test file's "Joseph Tag Torture" and of files
// of other programs: each fact as the export writes it back.
TEST_F(GedcomMeaning, FactsKeepTheirMeaningThroughTheVault) {
  const std::string exported = through_vault(
      "facts.ged",
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Joseph Tag /Torture/\n2 GIVN Joseph\n2 SURN Torture\n1 SEX M\n"
      "1 CHR\n2 DATE 1 JAN 1900\n2 TYPE Christening of Joseph\n2 FAMC @F1@\n"
      "1 CHRA\n2 DATE 1920\n2 TYPE CHRA\n"
      "1 FAMC @F1@\n1 SUBM @SUBMITTER@\n1 ANCI @SUBMITTER@\n"
      "1 SLGC\n2 DATE 27 OCT 1699/00\n2 FAMC @F1@\n"
      "1 EVEN\n2 TYPE Census\n2 DATE 31 4 1850\n1 RESI\n2 DATE BEF 31 484\n"
      "0 @I2@ INDI\n1 NAME /Nogiven/\n1 SEX M\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME Mary /Smith/\n1 NAME Mary /Jones/\n2 TYPE married\n1 SEX F\n1 FAMS @F1@\n"
      "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I3@\n1 CHIL @I1@\n1 SUBM @SUBMITTER@\n"
      "0 @SUBMITTER@ SUBM\n1 NAME John\n0 TRLR\n");
  const auto joseph = record_lines(exported, "@I1@");
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string_view line;
    bool present;
  };
  const auto nogiven = record_lines(exported, "@I2@");
  const auto mary = record_lines(exported, "@I3@");
  const std::vector<Case> cases = {
      {"a christening with a type stays a christening", joseph, "1 CHR", true},
      {"its type is written back", joseph, "2 TYPE Christening of Joseph", true},
      {"no baptism is made of it", joseph, "1 BAPM", false},
      {"an adult christening keeps its tag", joseph, "1 CHRA", true},
      {"and the type it was written with", joseph, "2 TYPE CHRA", true},
      {"a free-text date keeps its text", joseph, "2 DATE 31 4 1850", true},
      {"so does one after a keyword", joseph, "2 DATE BEF 31 484", true},
      {"a dual year stays as written", joseph, "2 DATE 27 OCT 1699/00", true},
      {"the words before the slash are kept beside GIVN", joseph, "1 NAME Joseph Tag /Torture/", true},
      {"and are the given name", joseph, "2 GIVN Joseph Tag", true},
      {"an empty given name leaves one space", nogiven, "1 NAME /Nogiven/", true},
      {"the married name is a name of its own", mary, "1 NAME Mary /Jones/", true},
      {"typed married", mary, "2 TYPE married", true},
      {"beside the birth name", mary, "1 NAME Mary /Smith/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(has_line(c.lines, c.line), c.present) << c.what << ":\n" << exported;
  EXPECT_EQ(unresolved_pointers(exported), std::vector<std::string>{}) << exported;

  // Read again, the export writes the same text.
  EXPECT_EQ(through_vault("again.ged", exported), exported);
}

// Links to web addresses as the torture-test file writes them (FORM and
// TITL beside FILE) and as GEDCOM 5.5.1 does (under FILE): their titles and
// formats are kept, not listed, and written back where they stood.
TEST_F(GedcomMeaning, AWebLinkKeepsItsTitleAndFormat) {
  const std::string file =
      "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Joseph /Torture/\n"
      "1 OBJE\n2 FORM URL\n2 TITL GEDCOM 5.5 documentation web site\n"
      "2 FILE http://homepages.rootsweb.com/~pmcbride/gedcom/55gctoc.htm\n"
      "1 OBJE\n2 FORM URL\n2 TITL Email comments on this GEDCOM file to here\n2 FILE mailto:support@@geditcom.com\n"
      "1 OBJE\n2 FILE https://example.org/parish\n3 FORM URL\n3 TITL The parish pages\n"
      "0 TRLR\n";
  spit(base_ / "in" / "web.ged", file);
  auto report = replace_import(base_ / "in" / "web.ged", base_ / "web", ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->not_kept_tags.find("OBJE"), std::string::npos) << report->not_kept_tags;
  const std::string exported = export_vault(base_ / "web");
  const auto joseph = record_lines(exported, "@I1@");
  for (const std::vector<std::string>& run : std::vector<std::vector<std::string>>{
           {"1 OBJE", "2 FILE http://homepages.rootsweb.com/~pmcbride/gedcom/55gctoc.htm", "2 FORM URL",
            "2 TITL GEDCOM 5.5 documentation web site"},
           {"1 OBJE", "2 FILE mailto:support@@geditcom.com", "2 FORM URL",
            "2 TITL Email comments on this GEDCOM file to here"},
           {"1 OBJE", "2 FILE https://example.org/parish", "3 FORM URL", "3 TITL The parish pages"}})
    EXPECT_NE(std::search(joseph.begin(), joseph.end(), run.begin(), run.end()), joseph.end())
        << run[1] << "\n" << exported;
  // Each link once.
  EXPECT_EQ(std::count(joseph.begin(), joseph.end(), "1 OBJE"), 3) << exported;
  EXPECT_EQ(through_vault("again.ged", exported), exported);
}

// The exports of the public sample and torture-test files point only at
// records they write.
TEST_F(GedcomMeaning, EveryPointerOfAnExportResolves) {
  for (const char* name : {"TGC551LF.ged", "555SAMPLE.GED"}) {
    SCOPED_TRACE(name);
    auto report = replace_import(import_fixture(name), base_ / name, ImportMode::Fresh, {});
    ASSERT_TRUE(report) << report.error().message;
    const std::string exported = export_vault(base_ / name);
    EXPECT_EQ(unresolved_pointers(exported), std::vector<std::string>{});
    // The files themselves resolve all theirs.
    EXPECT_EQ(unresolved_pointers(slurp(import_fixture(name))), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace corvane::gedcom_meaning_test
