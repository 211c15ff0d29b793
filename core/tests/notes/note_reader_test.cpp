#include <gtest/gtest.h>

#include "test_support.hpp"

#include <filesystem>
#include <fstream>
#include <random>

#include "notes/note_file.hpp"
#include "notes/reader.hpp"
#include "yaml/yaml.hpp"

namespace note_reader_test {

namespace {

using corvane::testing::slurp;
using corvane::testing::spit;

using namespace corvane;
namespace fs = std::filesystem;

struct SplitCase {
  std::string note;
  std::optional<std::string> block;
  std::optional<std::string> body;
  std::optional<std::string> lenient;
};

TEST(NoteSplit, StrictAndLenientReadings) {
  const SplitCase cases[] = {
      {"---\nname: A\n---\nText", "name: A", "Text", "name: A\n"},
      {"---\r\nname: A\r\n---\r\n\r\nText\r\nMore \r\n", "name: A", "Text\nMore", "name: A\n"},
      {"\n\n  ---\nname: A\n---\n", "name: A", std::nullopt, std::nullopt},
      // One byte-order mark is skipped by both readings.
      {"\xEF\xBB\xBF---\nname: A\n---\nB\n", "name: A", "B", "name: A\n"},
      {"---\n---\nText\n", std::nullopt, std::nullopt, ""},
      {"---\na: 1\n---x\nBody\n", "a: 1", "Body", std::nullopt},
      {"--- \na: 1\n---\n", std::nullopt, std::nullopt, "a: 1\n"},
      {"---\na: 1\n", std::nullopt, std::nullopt, std::nullopt},
      {"---\n\n---\nx\n", "", "x", "\n"},
  };
  for (const auto& c : cases) {
    auto block = split_front_matter(c.note);
    EXPECT_EQ(block ? std::optional<std::string>(std::string(*block)) : std::nullopt, c.block) << c.note;
    EXPECT_EQ(note_body_after_front_matter(c.note), c.body) << c.note;
    if (block) {
      EXPECT_EQ(note_body_after_block(c.note, *block), c.body) << c.note;
    }
    EXPECT_EQ(front_matter_block_lenient(c.note), c.lenient) << c.note;
    // The view finds the same block, so a key looked up in it reads alike.
    auto view = front_matter_view_lenient(c.note);
    ASSERT_EQ(view.has_value(), c.lenient.has_value()) << c.note;
    if (!view) continue;
    for (std::string_view key : {"name", "a"})
      EXPECT_EQ(front_matter_line_value(*view, key), front_matter_line_value(*c.lenient, key)) << c.note;
  }
}

TEST(NoteSplit, BodyAfterTheBlockIsTheBodyAfterTheFrontMatter) {
  // Carriage returns before the closing line, lone ones in the body, a
  // closing line with text after it, white space around the note.
  const std::string notes[] = {
      "---\na: 1\r\r\n---\nBody\n",
      "---\r\na: 1\r\n---\r\nx\ry\r\n\r\nz\r",
      "  \n---\na: 1\n---  tail\nBody\n",
      "\xEF\xBB\xBF---\r\na: 1\r\n---\r\n \t\r\n",
      "---\na: 1\n---",
      "---\na: 1\n---\n---\nmore\n---\n",
      "---\n\n---\n\r\n\r\nlast\r\n\r\n",
  };
  for (const auto& note : notes) {
    auto block = split_front_matter(note);
    ASSERT_TRUE(block) << note;
    EXPECT_EQ(note_body_after_block(note, *block), note_body_after_front_matter(note)) << note;
  }
}

TEST(NoteSplit, TheClosingLineIsTheFirstOneWhereverItFalls) {
  // Random notes of line breaks, dashes and letters, of every length
  // around the thirty-two bytes the search takes at a time: the block ends
  // at the first "\n---" after the opening line.
  std::mt19937 rng(70);
  const char kBytes[] = {'\n', '-', '-', 'a', '\r', 0, '\xC5'};
  for (int round = 0; round < 20000; ++round) {
    std::string note = "---\n";
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 140)(rng);
    for (std::size_t i = 0; i < size; ++i) note += kBytes[std::uniform_int_distribution<std::size_t>(0, 6)(rng)];
    const std::size_t close = note.find("\n---", 4);
    std::optional<std::string> expected;
    if (close != std::string::npos) {
      std::string block = note.substr(4, close - 4);
      while (!block.empty() && block.back() == '\r') block.pop_back();
      expected = block;
    }
    auto block = split_front_matter(note);
    ASSERT_EQ(block ? std::optional<std::string>(std::string(*block)) : std::nullopt, expected) << note;
  }
}

TEST(NoteSplit, TypeHintFromADocumentReadAlready) {
  for (std::string block : {"type: person\n", "a: 1\ntype: place\n", "type: a\ntype: b\n", "a: 1\n", "",
                            "- x\n", "type: [x]\n", "type: &t x\nb: *t\n"}) {
    auto document = yaml::parse_document(block);
    ASSERT_TRUE(document) << block;
    auto from_document = read_type_hint_document(*document);
    auto from_block = read_type_hint_block(block);
    ASSERT_EQ(from_document.has_value(), from_block.has_value()) << block;
    if (from_block) {
      EXPECT_EQ(from_document->type, from_block->type) << block;
    } else {
      EXPECT_EQ(from_document.error().message, from_block.error().message) << block;
    }
  }
}

TEST(NoteSplit, KindFromType) {
  EXPECT_EQ(read_type_hint("---\ntype: person\n---\n"), NoteKind::Person);
  EXPECT_EQ(read_type_hint("---\ntype: \" person \"\n---\n"), NoteKind::Person);
  EXPECT_EQ(read_type_hint("---\na: 1\ntype: place\nb: [x]\n---\n"), NoteKind::Place);
  EXPECT_EQ(read_type_hint("---\ntype: Person\n---\n"), NoteKind::Other);
  EXPECT_EQ(read_type_hint("---\na: 1\n---\n"), NoteKind::Other);
  EXPECT_EQ(read_type_hint("---\ntype: person\ntype: person\n---\n"), NoteKind::Other);
  EXPECT_EQ(read_type_hint("---\ntype: [person]\n---\n"), NoteKind::Other);
  EXPECT_EQ(read_type_hint("no front matter"), NoteKind::Other);

  auto dup = read_type_hint_block("type: a\ntype: b\n");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message, "duplicate field `type`");
}

TEST(NoteSplit, LenientLineValue) {
  EXPECT_EQ(front_matter_line_value("type: ''\ntype: \"place\"\n", "type"), "place");
  EXPECT_EQ(front_matter_line_value("  type: person\n", "type"), std::nullopt);
  EXPECT_EQ(front_matter_line_value("type: a: b\n", "type"), "a: b");
  EXPECT_EQ(front_matter_line_value("id: '@I3@'\n", "id"), "@I3@");
  // Keys that only begin like the one asked for, white space before the colon.
  EXPECT_EQ(front_matter_line_value("identity: x\nid_old: y\nid  : '@I4@'\n", "id"), "@I4@");
  EXPECT_EQ(front_matter_line_value("gedcom_id: '@I5@'\n", "id"), std::nullopt);
  EXPECT_EQ(front_matter_line_value("\tid: x\n", "id"), std::nullopt);
  // With a fallback key: the key wins wherever it stands, else the first
  // non-empty fallback.
  EXPECT_EQ(front_matter_line_value("gedcom_id: '@I5@'\nid: I6\n", "id", "gedcom_id"), "I6");
  EXPECT_EQ(front_matter_line_value("gedcom_id: ''\ngedcom_id: '@I7@'\nid: ''\n", "id", "gedcom_id"), "@I7@");
  EXPECT_EQ(front_matter_line_value("name: x\n", "id", "gedcom_id"), std::nullopt);
}

// A line's scalar read as YAML reads it: a comment after white space or a
// closing quote is no part of it, a "#" inside quotes or straight after
// plain text is. Where the line
// is YAML, the YAML reader is the reference; lines it refuses keep the old
// loose reading, quotes trimmed off both ends.
TEST(NoteSplit, LenientLineValueReadsTheScalarAsYamlDoes) {
  struct Case {
    std::string line;
    std::optional<std::string> value;
    bool yaml = true;
  };
  const Case cases[] = {
      {"gedcom_id: '@I1@'  # from the register", "@I1@"},
      {"gedcom_id: \"@I2@\"\t# x", "@I2@"},
      {"gedcom_id: I3 # x", "I3"},
      {"gedcom_id: I4\t#x", "I4"},
      {"gedcom_id: I5# not a comment", "I5# not a comment"},
      {"gedcom_id: I#6 x", "I#6 x"},
      {"gedcom_id: 'a # b'", "a # b"},
      {"gedcom_id: \"a # b\"  # c", "a # b"},
      {"gedcom_id: 'it''s' # x", "it's"},
      {"gedcom_id: '@I9@'# x", "@I9@"},
      {"gedcom_id: \"say \\\"hi\\\" \\\\ \\u00e9\\x41\"", "say \"hi\" \\ \u00e9A"},
      {"gedcom_id: '\"q\"'", "\"q\""},
      {"gedcom_id: \"'q'\"", "'q'"},
      {"gedcom_id: # none", std::nullopt},
      {"gedcom_id: ''  # empty", std::nullopt},
      {"gedcom_id:   ", std::nullopt},
      // Not YAML on one line: read loosely, as before.
      {"gedcom_id: '@I7@", "@I7@", false},
      {"gedcom_id: '@I8@' x", "@I8@' x", false},
      {"gedcom_id: \"bad \\q\"", "bad \\q", false},
  };
  for (const Case& c : cases) {
    const std::string block = c.line + "\n";
    EXPECT_EQ(front_matter_line_value(block, "gedcom_id"), c.value) << c.line;
    EXPECT_EQ(front_matter_line_value(block, "id", "gedcom_id"), c.value) << c.line;
    const std::string note = "---\n" + block + "---\n";
    EXPECT_EQ(front_matter_line_value_lenient(note, "id", "gedcom_id").value, c.value) << c.line;
    auto doc = yaml::parse_document(block);
    EXPECT_EQ(doc.has_value(), c.yaml) << c.line;
    if (!doc || !c.yaml) continue;
    ASSERT_TRUE(doc->root && doc->root->kind == yaml::Node::Kind::Mapping && doc->root->entries.size() == 1) << c.line;
    const yaml::Node* value = doc->root->entries[0].second;
    const bool empty = !value || value->kind != yaml::Node::Kind::Scalar || value->text.empty();
    EXPECT_EQ(empty ? std::nullopt : std::optional<std::string>(std::string(value->text)), c.value) << c.line;
  }
}

TEST(NoteSplit, OnePassLenientValueReadsAsTheBlockThenTheValue) {
  const std::string notes[] = {
      "---\ntype: person\nid: '@I1@'\n---\nBody\n",
      "---\ngedcom_id: '@I5@'\nname: x\nid: I6\n---\n",
      "---\ngedcom_id: ''\ngedcom_id: '@I7@'\nid: ''\n---\n",
      "\xEF\xBB\xBF\xEF\xBB\xBF---\r\nid: I8\r\n---\r\n",
      "---\nid: I9\n",                       // never closed
      "---\nname: x\n---\nid: I10\n",       // the id only in the body
      "--- \nid: I11\n---  \n",
      "---\n---\nid: I12\n",
      "  ---\nid: I13\n---\n",
      "---\nid: I14\n---x\nid: I15\n---\n",
      "---\nlist:\n- a\n-- b\n---x\n\nid: I16\n---\n",
      "---\n: x\nid\t: I17\nid: I18\n---\n",
      "---\ngedcom_id: '@I19@'  # x\nid: I20 # y\n---\n",
      "---\nid: '' # none\ngedcom_id: \"@I21@\" # z\n---\n",
      "no front matter\n",
      "",
  };
  // Longer blocks, whose lines are found many places at a time: the lines
  // that matter at every place of such a step, and at its ends.
  std::vector<std::string> all(std::begin(notes), std::end(notes));
  for (std::size_t pad = 0; pad < 70; ++pad) {
    const std::string fill(pad, 'x');
    all.push_back("---\nname: " + fill + "\ngiven: a\ngedcom_id: '@G" + fill + "@'\n- item\nlist:\n- id: no\nid: I" +
                  std::to_string(pad) + "\n---\nid: body\n");
    all.push_back("---\r\nname: " + fill + "\r\ngedcom_id: '@G@'\r\n---\r\nid: body\r\n");
    all.push_back("---\n" + fill + "\n--\n---x\n" + fill + "\ngedcom_id: ''\nid:\n---");
    all.push_back("---\nname: " + fill + "\nid: I" + std::to_string(pad));  // never closed
  }
  for (const std::string& note : all) {
    const LenientLineValue one = front_matter_line_value_lenient(note, "id", "gedcom_id");
    const auto block = front_matter_view_lenient(note);
    EXPECT_EQ(one.block, block.has_value()) << note;
    const auto two = block ? front_matter_line_value(*block, "id", "gedcom_id") : std::nullopt;
    EXPECT_EQ(one.value ? std::optional<std::string>(std::string(*one.value)) : std::nullopt, two) << note;
  }
}

class NoteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / fs::path("corvane-note-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};


TEST_F(NoteFileTest, WritesOnlyWhenBytesDiffer) {
  fs::path note = dir / "Persons" / "deep" / "A.md";
  auto first = write_note_if_changed(note, "---\na: 1\n---\n\n", false);
  ASSERT_TRUE(first.has_value()) << first.error().display();
  EXPECT_EQ(first.value(), NoteWriteStatus::Written);
  auto stamp = fs::last_write_time(note);
  auto second = write_note_if_changed(note, "---\na: 1\n---\n\n", false);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second.value(), NoteWriteStatus::Unchanged);
  EXPECT_EQ(fs::last_write_time(note), stamp);
  // CRLF or a missing final break is a difference.
  EXPECT_EQ(write_note_if_changed(note, "---\r\na: 1\r\n---\r\n\r\n", true).value(), NoteWriteStatus::Written);
  // Invalid UTF-8 on disk is simply replaced.
  { std::ofstream(note, std::ios::binary) << "\xff\xfe"; }
  EXPECT_EQ(write_note_if_changed(note, "x", false).value(), NoteWriteStatus::Written);
  EXPECT_EQ(slurp(note), "x");
  for (auto& entry : fs::directory_iterator(note.parent_path())) {
    EXPECT_EQ(entry.path().filename(), "A.md");  // no temporary file left
  }
}

TEST_F(NoteFileTest, FolderThatCannotBeMadeIsAnIoError) {
  { std::ofstream(dir / "blocker") << "file"; }
  auto r = write_note_if_changed(dir / "blocker" / "A.md", "x", false);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, NoteWriteError::Kind::Io);
  EXPECT_EQ(r.error().display().rfind("IO error: ", 0), 0u);
}

// Blank lines before the body and white space after it go; its first line
// keeps its indent, which opens a code block.
TEST(NoteFrame, BodyTrimmedAndFramed) {
  EXPECT_EQ(frame_note("a: 1\n", "  \n word \n\n"), "---\na: 1\n---\n\n word\n");
  EXPECT_EQ(frame_note("a: 1\n", "    code\nmore\n\n\n"), "---\na: 1\n---\n\n    code\nmore\n");
  EXPECT_EQ(frame_note("a: 1\n", " \n"), "---\na: 1\n---\n\n");
  EXPECT_EQ(frame_note("a: 1\n", "", "# Title\n"), "---\na: 1\n---\n\n# Title\n");
}

}  // namespace

}  // namespace note_reader_test
