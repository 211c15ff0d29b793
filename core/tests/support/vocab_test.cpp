/*
 * Checks how a vocabulary of relation, event, attribute and source names is read from vocab.toml,
 * edited in memory and written back. Loading goes from a folder through the file's bytes to the
 * parsed lists, and problems surface as captured log lines, not as failures of the load. Bad
 * entries are skipped one at a time, a file whose content is unusable is moved aside, and a file
 * that cannot be opened stays in place. The rename, remove and writer tests work on lists or text
 * alone and need no folder.
 */
#include "vocab.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logging.hpp"

namespace corvane::vocab_test {
namespace {

namespace fs = std::filesystem;
using log::Capture;
using log::Level;

// Gives each test a folder of its own to load from, and clears it afterwards.
class VocabFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = corvane::testing::fresh_test_dir("corvane-vocab");
  }
  void TearDown() override {
    // With an error code these calls do not throw, which matters because many tests leave no
    // vocab.toml behind to change permissions on.
    std::error_code ec;
    // Gives back the access that one test takes away, in case it ended before doing so itself.
    fs::permissions(vault_ / "vocab.toml", fs::perms::owner_all, ec);
    fs::remove_all(vault_, ec);
  }
  // Replaces the whole file on each call. Binary mode keeps the bytes exactly as given, which the
  // tests on invalid UTF-8 and on returned bytes rely on.
  void write(std::string_view bytes, std::string name = "vocab.toml") {
    std::ofstream out(vault_ / name, std::ios::binary);
    out << bytes;
  }
  fs::path vault_;
};

// A vault without the file is a normal state, so it must not produce a warning.
TEST_F(VocabFileTest, MissingFileIsAnEmptyVocabularyWithoutLogLines) {
  Capture capture;
  EXPECT_EQ(load_vocab_toml(vault_), Vocabulary{});
  EXPECT_TRUE(capture.records().empty());
}

TEST_F(VocabFileTest, ReadsAllFourSectionsInFileOrder) {
  write(R"(
[[relation_kind]]
name = " Godchild "
placement = " BELOW "

[[relation_kind]]
name = "godchild"

[[relation_kind]]
name = "Godchild"
placement = "above"

[[relation_kind]]
name = "Lodger"
placement = "Above"
colour = { r = 1 }

[[event_kind]]
name = "Pilgrimage"

[[event_kind]]
name = "Coronation"

[[attribute_kind]]
name = "Pilgrimage"

[[source_category]]
name = "Letters"
note = ["x", 1]

unknown_section = 5
)");
  Capture capture;
  Vocabulary v = load_vocab_toml(vault_);
  using P = RelationPlacement;
  // Names are trimmed and then compared with case, so " Godchild " and "godchild" are two entries,
  // while the third, "Godchild", is a duplicate. The first one wins and keeps Below over the later
  // "above". Placement ignores case and outer spaces, and a missing one means Same.
  EXPECT_EQ(v.relation_kind, (std::vector<RelationEntry>{
                                 {"Godchild", P::Below}, {"godchild", P::Same}, {"Lodger", P::Above}}));
  EXPECT_EQ(v.event_kind, (std::vector<NameEntry>{{"Pilgrimage"}, {"Coronation"}}));
  EXPECT_EQ(v.attribute_kind, (std::vector<NameEntry>{{"Pilgrimage"}}));
  EXPECT_EQ(v.source_category, (std::vector<NameEntry>{{"Letters"}}));
  auto records = capture.records();
  // The duplicate is the only thing reported: a missing placement and extra keys such as colour
  // pass silently.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "corvane_core::vocab");
  EXPECT_EQ(records[0].message, "vocab.toml: skipping duplicate [[relation_kind]] Godchild");
}

TEST(VocabText, SkipsEntriesThatDoNotFitWithTheirWarnings) {
  struct Row {
    std::string_view toml;
    std::string_view warning;  // empty: no warning
  };
  // An unknown placement keeps the entry and falls back to Same, and the warning quotes it
  // untrimmed, hence the run of spaces in the second row. A wrong type, a missing name or a wrong
  // array length drops the entry. A section that is not an array at all is ignored without a
  // warning.
  const Row rows[] = {
      {"[[relation_kind]]\nname = \"a\"\nplacement = \"up\"",
       "vocab.toml: [[relation_kind]] a: unknown placement up, using \"same\""},
      {"[[relation_kind]]\nname = \"a\"\nplacement = \"  \"",
       "vocab.toml: [[relation_kind]] a: unknown placement   , using \"same\""},
      {"[[relation_kind]]\nplacement = \"above\"",
       "vocab.toml: skipping a malformed [[relation_kind]]: missing field `name`"},
      {"[[relation_kind]]\nname = 5",
       "vocab.toml: skipping a malformed [[relation_kind]]: invalid type: integer `5`, expected a "
       "string"},
      {"[[relation_kind]]\nname = \"a\"\nplacement = true",
       "vocab.toml: skipping a malformed [[relation_kind]]: invalid type: boolean `true`, expected "
       "a string"},
      {"relation_kind = [\"a\"]",
       "vocab.toml: skipping a malformed [[relation_kind]]: invalid type: string \"a\", expected "
       "struct RelationEntry"},
      {"relation_kind = [[]]",
       "vocab.toml: skipping a malformed [[relation_kind]]: invalid length 0, expected struct "
       "RelationEntry with 2 elements"},
      {"relation_kind = [[\"a\", \"below\", \"x\"]]",
       "vocab.toml: skipping a malformed [[relation_kind]]: invalid length 3, expected fewer "
       "elements in array"},
      {"[[relation_kind]]\nname = \" \\t \"", "vocab.toml: skipping an unnamed [[relation_kind]]"},
      {"[[event_kind]]\nkind = \"x\"",
       "vocab.toml: skipping a malformed [[event_kind]]: missing field `name`"},
      {"[[attribute_kind]]\nname = 1.5",
       "vocab.toml: skipping a malformed [[attribute_kind]]: invalid type: floating point `1.5`, "
       "expected a string"},
      {"source_category = [[\"a\", \"b\"]]",
       "vocab.toml: skipping a malformed [[source_category]]: invalid length 2, expected fewer "
       "elements in array"},
      {"source_category = [[]]",
       "vocab.toml: skipping a malformed [[source_category]]: invalid length 0, expected struct "
       "NameEntry with 1 element"},
      {"[[event_kind]]\nname = \"\"", "vocab.toml: skipping an unnamed [[event_kind]]"},
      {"[[event_kind]]\nname = \"x\"\n[[event_kind]]\nname = \" x\"",
       "vocab.toml: skipping duplicate [[event_kind]] x"},
      {"event_kind = \"Pilgrimage\"", ""},
      {"relation_kind = { name = \"a\" }", ""},
      {"[[relation_kind]]\nname = \"a\"", ""},
  };
  for (const Row& row : rows) {
    Capture capture;
    auto v = parse_vocab_toml(row.toml);
    // Unusable entries do not fail the parse; that is left to text that is not TOML.
    ASSERT_TRUE(v) << row.toml;
    auto records = capture.records();
    if (row.warning.empty()) {
      EXPECT_TRUE(records.empty()) << row.toml;
      continue;
    }
    ASSERT_EQ(records.size(), 1u) << row.toml;
    EXPECT_EQ(records[0].level, Level::Warn);
    EXPECT_EQ(records[0].target, "corvane_core::vocab");
    EXPECT_EQ(records[0].message, row.warning) << row.toml;
  }
}

TEST(VocabText, ArrayFormsAndLaterEntriesAfterAMalformedOne) {
  auto v = parse_vocab_toml(R"(
relation_kind = [["Godchild", "below"], ["Lodger"], 7, { name = "Ward", placement = "ABOVE" }]
event_kind = [["Pilgrimage"], { name = 3 }, { name = "Coronation" }]
)");
  ASSERT_TRUE(v);
  using P = RelationPlacement;
  // In the array form the position decides: name first, then an optional placement. The 7 and the
  // entry with name = 3 are dropped, and the entries after them are still read.
  EXPECT_EQ(v->relation_kind, (std::vector<RelationEntry>{
                                  {"Godchild", P::Below}, {"Lodger", P::Same}, {"Ward", P::Above}}));
  EXPECT_EQ(v->event_kind, (std::vector<NameEntry>{{"Pilgrimage"}, {"Coronation"}}));
}

// Moving the broken file away keeps the user's text and frees the name vocab.toml for a new file.
TEST_F(VocabFileTest, TextThatIsNotTomlIsSetAside) {
  write("[[relation_kind]\nname = \"x\"\n");
  Capture capture;
  EXPECT_EQ(load_vocab_toml(vault_), Vocabulary{});
  EXPECT_FALSE(fs::exists(vault_ / "vocab.toml"));
  EXPECT_TRUE(fs::exists(vault_ / "vocab.toml.bad"));
  EXPECT_EQ(capture.count(Level::Warn, "vocab.toml: not valid TOML: "), 1u);

  // An earlier copy is never replaced.
  write("= broken");
  EXPECT_EQ(load_vocab_toml(vault_), Vocabulary{});
  EXPECT_TRUE(fs::exists(vault_ / "vocab.toml.bad.1"));
  // The first line of the first broken text shows that the second load went to a new name instead
  // of overwriting .bad.
  std::ifstream first(vault_ / "vocab.toml.bad");
  std::string line;
  std::getline(first, line);
  EXPECT_EQ(line, "[[relation_kind]");
}

// The byte 0xff never occurs in UTF-8. The warning is the same as for an unreadable file, but here
// the content was read, so the file is set aside.
TEST_F(VocabFileTest, TextThatIsNotUtf8IsSetAside) {
  write("[[event_kind]]\nname = \"Pilgrimage \xff\"\n");
  Capture capture;
  EXPECT_EQ(load_vocab_toml(vault_), Vocabulary{});
  EXPECT_TRUE(fs::exists(vault_ / "vocab.toml.bad"));
  EXPECT_EQ(capture.count(Level::Warn, "cannot read it as text"), 1u);
}

TEST_F(VocabFileTest, AFileThatCannotBeReadStaysWhereItIs) {
  // A folder in the file's place cannot be read, whoever runs the test.
  fs::create_directory(vault_ / "vocab.toml");
  Capture capture;
  EXPECT_EQ(load_vocab_toml(vault_), Vocabulary{});
  EXPECT_TRUE(fs::is_directory(vault_ / "vocab.toml"));
  EXPECT_FALSE(fs::exists(vault_ / "vocab.toml.bad"));
  EXPECT_EQ(capture.count(Level::Warn, "cannot read it as text"), 1u);
}

TEST_F(VocabFileTest, AFileWithoutReadAccessStaysWhereItIs) {
  // Root reads files whatever their mode, so the load would succeed and the checks below would
  // fail.
  if (::geteuid() == 0) GTEST_SKIP() << "access checks do not apply to root";
  write("[[event_kind]]\nname = \"Pilgrimage\"\n");
  fs::permissions(vault_ / "vocab.toml", fs::perms::none);
  Capture capture;
  EXPECT_EQ(load_vocab_toml(vault_), Vocabulary{});
  EXPECT_TRUE(fs::exists(vault_ / "vocab.toml"));
  EXPECT_FALSE(fs::exists(vault_ / "vocab.toml.bad"));
  fs::permissions(vault_ / "vocab.toml", fs::perms::owner_all);
  // Once access is back the same file loads normally, so the failed attempt did it no harm.
  EXPECT_EQ(load_vocab_toml(vault_).event_kind, (std::vector<NameEntry>{{"Pilgrimage"}}));
}

TEST(VocabRename, RenamesMergesOrLeavesTheList) {
  using P = RelationPlacement;
  std::vector<RelationEntry> relations{{"Godchild", P::Below}, {"Lodger", P::Above}};
  // The new name is trimmed, and the entry keeps its place and its placement.
  rename_relation_entry(relations, "Godchild", "  Godson  ");
  EXPECT_EQ(relations, (std::vector<RelationEntry>{{"Godson", P::Below}, {"Lodger", P::Above}}));
  // Three calls that must change nothing: a blank new name, an old name that is not in the list,
  // and a new name that equals the old one after trimming.
  rename_relation_entry(relations, "Godson", "   ");
  rename_relation_entry(relations, "Nobody", "Someone");
  rename_relation_entry(relations, "Godson", "Godson ");
  EXPECT_EQ(relations, (std::vector<RelationEntry>{{"Godson", P::Below}, {"Lodger", P::Above}}));
  // Renaming onto an existing name merges the two: the renamed entry goes, and the existing Lodger
  // stays with its own Above.
  rename_relation_entry(relations, "Godson", "Lodger");
  EXPECT_EQ(relations, (std::vector<RelationEntry>{{"Lodger", P::Above}}));

  std::vector<NameEntry> names{{"a"}, {"b"}, {"c"}};
  rename_name_entry(names, "b", "c");
  EXPECT_EQ(names, (std::vector<NameEntry>{{"a"}, {"c"}}));
  // Names differ by case, so "a" to "A" is a plain rename and not a merge.
  rename_name_entry(names, "a", "A");
  EXPECT_EQ(names, (std::vector<NameEntry>{{"A"}, {"c"}}));
}

TEST(VocabWriter, WritesTheFixedLayoutAndReadsBackEqual) {
  using P = RelationPlacement;
  struct Case {
    Vocabulary vocabulary;
    std::string text;
  };
  // Empty lists are written first as "= []" lines, because below a [[...]] header they would
  // become keys of that entry. In the second case source_category therefore comes before the
  // relation sections. Same is written out too, although the reader would assume it.
  const std::vector<Case> cases{
      {{}, "event_kind = []\nattribute_kind = []\nrelation_kind = []\nsource_category = []\n"},
      {{{}, {}, {{"Godchild", P::Below}, {"Lodger", P::Above}, {"Friend", P::Same}}, {}},
       "event_kind = []\nattribute_kind = []\nsource_category = []\n\n"
       "[[relation_kind]]\nname = \"Godchild\"\nplacement = \"below\"\n\n"
       "[[relation_kind]]\nname = \"Lodger\"\nplacement = \"above\"\n\n"
       "[[relation_kind]]\nname = \"Friend\"\nplacement = \"same\"\n"},
      {{{{"Name \"day\""}}, {{"Trade"}}, {{"Ward", P::Same}}, {{"Wills"}, {"Łódź"}}},
       "[[event_kind]]\nname = \"Name \\\"day\\\"\"\n\n[[attribute_kind]]\nname = \"Trade\"\n\n"
       "[[relation_kind]]\nname = \"Ward\"\nplacement = \"same\"\n\n"
       "[[source_category]]\nname = \"Wills\"\n\n[[source_category]]\nname = \"Łódź\"\n"},
  };
  for (const Case& c : cases) {
    const std::string text = vocab_toml_text(c.vocabulary);
    EXPECT_EQ(text, c.text);
    auto back = parse_vocab_toml(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.vocabulary);
    // The writer's own output is a fixed point: reading it and writing it again gives the same
    // bytes.
    EXPECT_EQ(vocab_canonical_text(text), std::optional(text));
  }
  // What the writer would not give back: comments, a skipped entry, other keys.
  for (const char* bytes : {"# mine\nevent_kind = []\nattribute_kind = []\nrelation_kind = []\nsource_category = []\n",
                            "[[event_kind]]\nname = 7\n", "colour = 1\n", "not toml ["})
    EXPECT_NE(vocab_canonical_text(bytes), std::optional<std::string>(bytes)) << bytes;
}

TEST_F(VocabFileTest, TheLoadHandsOverTheBytesItRead) {
  // No file gives nullopt, which keeps a missing file apart from an empty one.
  EXPECT_EQ(load_vocab_toml_with_bytes(vault_).bytes, std::nullopt);
  write("[[event_kind]]\nname = \"Fair\"\n# mine\n");
  const LoadedVocabulary loaded = load_vocab_toml_with_bytes(vault_);
  // The bytes include the comment, which the parsed vocabulary has no place for.
  EXPECT_EQ(loaded.bytes, std::optional<std::string>("[[event_kind]]\nname = \"Fair\"\n# mine\n"));
  EXPECT_EQ(loaded.vocabulary.event_kind, (std::vector<NameEntry>{{"Fair"}}));
  write("not toml [");
  EXPECT_EQ(load_vocab_toml_with_bytes(vault_).bytes, std::nullopt);  // set aside
}

TEST(VocabRemove, RemovesEveryEntryOfExactlyThatName) {
  std::vector<NameEntry> names{{"a"}, {"A"}, {"b"}};
  // The result tells whether anything was removed. Matching is by exact case, so "A" survives the
  // removal of "a".
  EXPECT_TRUE(remove_name_entries(names, "a"));
  EXPECT_FALSE(remove_name_entries(names, "c"));
  EXPECT_EQ(names, (std::vector<NameEntry>{{"A"}, {"b"}}));
  std::vector<RelationEntry> relations{{"Ward", RelationPlacement::Below}, {"ward", RelationPlacement::Same}};
  EXPECT_TRUE(remove_relation_entries(relations, "Ward"));
  EXPECT_EQ(relations, (std::vector<RelationEntry>{{"ward", RelationPlacement::Same}}));
}

}  // namespace
}  // namespace corvane::vocab_test
