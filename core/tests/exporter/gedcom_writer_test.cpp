/*
 * Checks whole documents from write_gedcom: the fixture tree against a stored file, an empty tree
 * against a literal text, and small trees filled with line breaks or overlong values.
 * expect_well_formed holds the rules that do not depend on the tree, so a test can apply it to
 * output it has no expected text for. record_lines cuts a document down to its level-0 lines,
 * where an unwanted record shows up as an extra element.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "export_tree_fixture.hpp"
#include "exporter/gedcom_writer.hpp"
#include "test_support.hpp"
#include "text.hpp"

namespace corvane::gedcom_writer_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::source_dir;

// A last line without a line feed still counts, and a final line feed adds no empty element.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> record_lines(std::string_view text) {
  std::vector<std::string> records;
  for (auto& line : lines_of(text))
    if (line.starts_with("0 ")) records.push_back(line);
  return records;
}

// The shape every written document keeps, whatever the tree holds.
void expect_well_formed(std::string_view text) {
  // Also guards the folding: a cut inside a character would leave broken bytes on both sides of
  // the line feed.
  EXPECT_TRUE(text::is_valid_utf8(text));
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
  // A failed ASSERT leaves this helper but not the calling test, which goes on after the call.
  ASSERT_TRUE(text.ends_with("0 TRLR\n"));
  EXPECT_EQ(text.find("\n\n"), std::string_view::npos);
  for (const auto& line : lines_of(text)) {
    // The count covers level, tag and value but not the line feed; the message shows just the
    // first 40 bytes.
    EXPECT_LE(line.size(), 255u) << line.substr(0, 40);
    // A level, a space and a tag (or an identifier) at the start of each line.
    auto space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    EXPECT_TRUE(std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(space),
                            [](char c) { return c >= '0' && c <= '9'; }))
        << line;
  }
}

TEST(GedcomWriter, FixtureTreeGivesItsGoldenDocument) {
  const fs::path golden = source_dir() / "core/tests/fixtures/gedcom_export/tree.ged";
  const std::string written = write_gedcom(export_fixture::tree(), export_fixture::context());
  expect_well_formed(written);
  const std::string expected = slurp(golden);
  // The written text goes to a temporary file, so the two documents can be compared with a diff
  // tool instead of being printed whole. An intended change of the output needs the golden file
  // changed with it; the exporter row test reads the same file.
  if (written != expected) {
    const fs::path actual = fs::temp_directory_path() / "gedcom_export_tree.actual.ged";
    corvane::testing::spit(actual, written);
    ADD_FAILURE() << "differs from " << golden << "; written text in " << actual;
  }
}

TEST(GedcomWriter, EmptyTreeIsTheHeaderAndTheTrailer) {
  // With a default context the version reads 0.0.0 and the header has no date line, so the text is
  // the same on each run.
  EXPECT_EQ(write_gedcom(FamilyTree::new_empty(), {}),
            "0 HEAD\n1 SOUR Corvane\n2 VERS 0.0.0\n2 NAME Corvane\n1 GEDC\n2 VERS 5.5.1\n"
            "2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n0 TRLR\n");
}

// No stored text can start a record of its own: whatever a value holds,
// the level-0 lines are the tree's records.
TEST(GedcomWriter, StoredLineBreaksNeverMakeRecords) {
  // Written unchanged, the part after CR LF would stand as a line of its own and appear as an
  // eighth record beside the seven expected below.
  const std::string attack = "\r\n0 @I9@ INDI";
  struct Case {
    std::string_view what;
    void (*plant)(FamilyTree&, const std::string&);
  };
  const Case cases[] = {
      {"free citation", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].sources.push_back(export_fixture::cite_free(a)); }},
      {"source citation id", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].sources.push_back(export_fixture::cite("S1" + a)); }},
      {"url", [](FamilyTree& t, const std::string& a) { t.sources["@S1@"].url = a; }},
      {"restriction", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].restriction = a; }},
      {"family identifier", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].families_as_child.push_back("@F1@" + a); }},
      {"relation kind", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].relations.push_back({a, "@I2@", a, {}}); }},
      {"custom key", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].custom_fields.emplace("_X" + a, YamlValue::string("v")); }},
      {"custom nested key", [](FamilyTree& t, const std::string& a) {
         t.persons["@I1@"].custom_fields.emplace("_Y", YamlValue::mapping({{"k" + a, YamlValue::string("v")}}));
       }},
      {"custom value", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].custom_fields.emplace("_Z", YamlValue::string(a)); }},
      {"media path", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].media.push_back(a); }},
      {"place", [](FamilyTree& t, const std::string& a) {
         t.persons["@I1@"].birth = export_fixture::event(EventKind::Birth, "1900", "Kraków" + a);
       }},
      {"given name", [](FamilyTree& t, const std::string& a) { t.persons["@I1@"].name.given = a; }},
      {"citation page", [](FamilyTree& t, const std::string& a) {
         auto c = export_fixture::cite("S1");
         c.page = a;
         t.families["@F1@"].sources.push_back(c);
       }},
  };
  FamilyTree base = FamilyTree::new_empty();
  base.persons.emplace("@I1@", export_fixture::person("@I1@", Sex::Male, "Jan", "Lis"));
  base.persons.emplace("@I2@", export_fixture::person("@I2@", Sex::Female, "Ewa", "Lis"));
  base.families.emplace("@F1@", export_fixture::family("@F1@", "@I1@", "@I2@", {}));
  Source source;
  source.id = "@S1@";
  source.title = "Register";
  source.repository = "Archive";
  base.sources.emplace("@S1@", source);
  // The REPO record comes from the source's repository text, since the tree is given no repository
  // of its own. The unchanged base is checked first, so that a later mismatch can be put down to
  // the planted value.
  const std::vector<std::string> records = {"0 HEAD", "0 @I1@ INDI", "0 @I2@ INDI", "0 @F1@ FAM",
                                            "0 @R1@ REPO", "0 @S1@ SOUR", "0 TRLR"};
  ASSERT_EQ(record_lines(write_gedcom(base, {})), records);
  for (const auto& c : cases) {
    // Each case plants into a fresh copy; otherwise the plants would add up and a failure would
    // not point to one field.
    FamilyTree tree = base;
    c.plant(tree, attack);
    const std::string written = write_gedcom(tree, {});
    EXPECT_EQ(record_lines(written), records) << c.what;
    expect_well_formed(written);
  }
}

TEST(GedcomWriter, LineLimitHoldsForLongValuesEverywhere) {
  // Notes, texts and gap notes are folded at levels 2 to 4.
  FamilyTree tree = FamilyTree::new_empty();
  Person p = export_fixture::person("@I1@", Sex::Male, "Jan", "Lis");
  Event e = export_fixture::event(EventKind::Birth, "1900");
  // Mixes the hard cases for folding: a long run without spaces, 700 spaces with no word to cut
  // in, and two-byte letters right after them.
  e.texts_mut().note = std::string(1000, 'y') + "\n" + std::string(700, ' ') + "ąę" + std::string(400, 'z');
  SourceCitation c = export_fixture::cite("S1");
  c.text = std::string(2000, 'q');
  c.note = "long " + std::string(900, 'n');
  e.sources.push_back(c);
  e.no_evidence = NoEvidence{std::string(800, 'g'), SearchOutcome::NotKept};
  // This takes a copy, so the texts, the citation and the gap note must be on the event before
  // this point.
  p.birth = e;
  tree.persons.emplace(p.id, p);
  const std::string written = write_gedcom(tree, {});
  expect_well_formed(written);
}

}  // namespace
}  // namespace corvane::gedcom_writer_test
