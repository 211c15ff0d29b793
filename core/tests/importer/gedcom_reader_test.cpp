/*
 * Checks the GEDCOM record reader on short texts built in memory, once strictly, where the first
 * error ends the reading, and once recovering, where lines at fault are dropped with a warning.
 * The two dump functions flatten the records into text that includes source line numbers, so a
 * case pins structure, values and positions in one comparison. Generated texts probe the two
 * limits, nesting depth and number of removals. The last test sends large or malformed bytes
 * through decoding and recovery together, each under a memory bound. The tests share no state.
 */
#include "importer/gedcom/gedcom_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/gedcom/import_text.hpp"
#include "support/bounded_child.hpp"

namespace corvane::gedcom_reader_test {
namespace {

// A node and its subtree in one line per node: "level tag=value".
void dump(const GedcomNode& node, std::string& out) {
  // The cross-reference and its blank appear only when there is one, and the source line number
  // closes the entry. A value holding newlines makes an entry span several lines of the dump,
  // which the expected strings have to repeat.
  out += std::to_string(node.level) + " " + std::string(node.xref) + (node.xref.empty() ? "" : " ") +
         std::string(node.tag) + "=" + std::string(node.value) + " (" + std::to_string(node.line) + ")\n";
  for (const GedcomNode& c : node.children) dump(c, out);
}

std::string dump(const GedcomRecords& records) {
  std::string out;
  for (const auto* list : {&records.individuals, &records.families, &records.sources, &records.repositories}) {
    for (const GedcomNode& r : *list) dump(r, out);
  }
  return out;
}

TEST(GedcomReader, ReadsTheStructuresAsWritten) {
  struct Case {
    const char* name;
    std::string text;
    std::string dump;
  };
  // Continuation lines belong to the value one level above them, not to the line just before. In
  // the interleaved case NOTE grows from "a" to "a\nb" while _X takes "y" and then "z"; the later
  // level-2 CONC still reaches NOTE and makes it "a\nbc". The blank after a tag is a separator
  // only once, so "CONT  second" contributes " second".
  const std::vector<Case> cases = {
      {"kinds, each in file order",
       "0 HEAD\n1 CHAR UTF-8\n0 @S1@ SOUR\n1 TITL Book\n0 @I1@ INDI\n1 SEX M\n0 @F1@ FAM\n1 HUSB @I1@\n"
       "0 @R1@ REPO\n1 NAME Archive\n0 @I2@ INDI\n0 @N1@ NOTE shared\n0 TRLR\n",
       "0 @I1@ INDI= (5)\n1 SEX=M (6)\n0 @I2@ INDI= (11)\n0 @F1@ FAM= (7)\n1 HUSB=@I1@ (8)\n"
       "0 @S1@ SOUR= (3)\n1 TITL=Book (4)\n0 @R1@ REPO= (9)\n1 NAME=Archive (10)\n"},
      {"CONT and CONC joined untrimmed",
       "0 @I1@ INDI\n1 NOTE first \n2 CONT  second\n2 CONC  third \n2 CONT\n",
       "0 @I1@ INDI= (1)\n1 NOTE=first \n second third \n (2)\n"},
      {"the lines of two values interleaved, a CONC of an empty value",
       "0 @I1@ INDI\n1 NOTE a\n2 CONT b\n2 _X y\n3 CONC z\n3 CONT\n2 CONC c\n2 CONT d\n1 _E\n2 CONC e\n"
       "0 @I2@ INDI\n1 NOTE f\n2 CONC g\n",
       "0 @I1@ INDI= (1)\n1 NOTE=a\nbc\nd (2)\n2 _X=yz\n (4)\n1 _E=e (9)\n0 @I2@ INDI= (11)\n1 NOTE=fg (12)\n"},
      {"user tags with sub-tags, unknown tags dropped with theirs",
       "0 @I1@ INDI\n1 _MILT Army\n2 DATE 1916\n2 _UNIT 3rd\n3 FOO x\n1 FOO bar\n2 DATE 1900\n1 _uid abc\n",
       "0 @I1@ INDI= (1)\n1 _MILT=Army (2)\n2 DATE=1916 (3)\n2 _UNIT=3rd (4)\n1 _uid=abc (8)\n"},
      {"blank lines, CR LF, leading blanks, a value after one space",
       "0 @I1@ INDI\r\n\r\n   \n  1 NAME  Ann /B/  \r\n1 SEX U\n",
       "0 @I1@ INDI= (1)\n1 NAME= Ann /B/   (4)\n1 SEX=U (5)\n"},
      {"a CR inside a line belongs to it",
       "0 @I1@ INDI\n1 NAME A\rB\n", "0 @I1@ INDI= (1)\n1 NAME=A\rB (2)\n"},
      {"pointers lose trailing blanks, HUSB under an event needs none",
       "0 @F1@ FAM\n1 WIFE @I2@  \n1 CHIL @I3@\n1 MARR\n2 HUSB\n3 AGE 30\n",
       "0 @F1@ FAM= (1)\n1 WIFE=@I2@ (2)\n1 CHIL=@I3@ (3)\n1 MARR= (4)\n2 HUSB= (5)\n3 AGE=30 (6)\n"},
      {"sub-lines of other records are not checked for pointers",
       "0 HEAD\n1 HUSB\n0 @N@ NOTE\n1 SEX Z\n0 @X1@ INDI\n", "0 @X1@ INDI= (5)\n"},
      {"CONT of a level-0 line that is not kept",
       "0 @N1@ NOTE a\n1 CONT b\n0 @I1@ INDI\n", "0 @I1@ INDI= (3)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto records = read_gedcom_records(c.text);
    ASSERT_TRUE(records) << records.error().message;
    EXPECT_EQ(dump(*records), c.dump);
  }
}

// Both the kind and the full message are compared, so rewording an error or moving its line number
// fails here.
TEST(GedcomReader, FailsAtTheLineAtFault) {
  struct Case {
    const char* name;
    std::string text;
    GedcomErrorKind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no level", "0 HEAD\nNAME x\n", GedcomErrorKind::Parse,
       "Parse error at line 2: line does not begin with a level number"},
      {"tab after the level", "0 HEAD\n1\tNAME x\n", GedcomErrorKind::Parse,
       "Parse error at line 2: line does not begin with a level number"},
      {"two deeper", "0 HEAD\n\n2 DATE x\n", GedcomErrorKind::Level,
       "Unexpected level at line 3: expected 1, found 2"},
      {"first line deeper than 0", "1 NAME x\n", GedcomErrorKind::Level,
       "Unexpected level at line 1: expected 0, found 1"},
      {"empty tag", "0 HEAD\n1 \n", GedcomErrorKind::Tag, "Invalid tag at line 2: ''"},
      {"a cross-reference without its closing sign runs to the end", "0 HEAD\n0 @I1 INDI\n",
       GedcomErrorKind::Tag, "Invalid tag at line 2: ''"},
      {"level alone", "0 HEAD\n1\n", GedcomErrorKind::Tag, "Invalid tag at line 2: ''"},
      {"second HUSB", "0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I2@\n", GedcomErrorKind::Parse,
       "Parse error at line 3: First individual of family already exists."},
      {"second WIFE", "0 @F1@ FAM\n1 WIFE @I1@\n1 CHIL @I3@\n1 WIFE @I2@\n", GedcomErrorKind::Parse,
       "Parse error at line 4: Second individual of family already exists."},
      {"SEX Z", "0 @I1@ INDI\n1 SEX Z\n", GedcomErrorKind::ValueFormat,
       "Invalid value format at line 2: 'Z' (expected M, F, X or U)"},
      {"SEX lower case", "0 @I1@ INDI\n1 SEX m\n", GedcomErrorKind::ValueFormat,
       "Invalid value format at line 2: 'm' (expected M, F, X or U)"},
      {"FAMS without a value", "0 @I1@ INDI\n1 FAMS\n", GedcomErrorKind::MissingValue,
       "Missing required value for tag 'FAMS' at line 2"},
      {"FAMC with text", "0 @I1@ INDI\n1 FAMC family one\n", GedcomErrorKind::ValueFormat,
       "Invalid value format at line 2: 'family one' (expected a pointer)"},
      {"ASSO with a blank", "0 @I1@ INDI\n1 ASSO  \n", GedcomErrorKind::MissingValue,
       "Missing required value for tag 'ASSO' at line 2"},
      {"CHIL with @@", "0 @F1@ FAM\n1 CHIL @@\n", GedcomErrorKind::ValueFormat,
       "Invalid value format at line 2: '@@' (expected a pointer)"},
      {"no level-0 line", "\n  \n", GedcomErrorKind::Format,
       "Invalid GEDCOM format: the text holds no level-0 record"},
      {"empty text", "", GedcomErrorKind::Format, "Invalid GEDCOM format: the text holds no level-0 record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto records = read_gedcom_records(c.text);
    ASSERT_FALSE(records);
    EXPECT_EQ(records.error().kind, c.kind);
    EXPECT_EQ(records.error().message, c.message);
  }
}

// Level n stands on line n + 1, after the INDI line. The tags start with an underscore because the
// reader drops unknown plain tags together with their sub-tags, which would leave no depth to
// measure.
std::string nested_user_tags(int deepest) {
  std::string s = "0 @I1@ INDI\n";
  for (int level = 1; level <= deepest; ++level) s += std::to_string(level) + " _X v\n";
  return s;
}

TEST(GedcomReader, LevelCapIsNinetyNine) {
  const std::string ninety_nine = nested_user_tags(99);
  auto ok = read_gedcom_records(ninety_nine);
  ASSERT_TRUE(ok);
  const GedcomNode* node = &ok->individuals[0];
  // Counts steps down from the level-0 record, so 99 steps mean that the node at level 99 was
  // kept.
  int depth = 0;
  while (!node->children.empty()) node = &node->children[0], ++depth;
  EXPECT_EQ(depth, 99);
  const std::string too_deep = nested_user_tags(150);
  auto deep = read_gedcom_records(too_deep);
  ASSERT_FALSE(deep);
  // The previous line has level 99, yet the message expects 99 and not 100: the cap overrides the
  // usual one level deeper.
  EXPECT_EQ(deep.error().message, "Unexpected level at line 101: expected 99, found 100");
  EXPECT_EQ(deep.error().line, 101u);
}

TEST(GedcomReader, RecoveryDropsTheLineAtFaultWithItsDeeperLines) {
  // Numbers are those of this text, even after lines were dropped.
  const std::string text =
      "0 @F1@ FAM\n"
      "1 HUSB @I1@\n"
      "1 HUSB @I2@\n"
      "2 NOTE x\n"
      "3 CONT y\n"
      "1 CHIL @I3@\n"
      "0 @I1@ INDI\n"
      "1 SEX Z\n"
      "1 NAME A /B/\n"
      "garbage\n"
      "1 BIRT\n"
      "3 DATE 1900\n"
      "4 X\n"
      "2 PLAC Here\n";
  auto reading = read_gedcom_recovering(text);
  ASSERT_TRUE(reading) << reading.error().message;
  EXPECT_EQ(reading->warnings, (std::vector<std::string>{
                                   "skipped unparseable line 3: 1 HUSB @I2@",
                                   "skipped unparseable line 8: 1 SEX Z",
                                   "skipped unparseable line 10: garbage",
                                   "skipped unparseable line 12: 3 DATE 1900",
                               }));
  EXPECT_EQ(dump(reading->records),
            "0 @I1@ INDI= (7)\n1 NAME=A /B/ (9)\n1 BIRT= (11)\n2 PLAC=Here (14)\n"
            "0 @F1@ FAM= (1)\n1 HUSB=@I1@ (2)\n1 CHIL=@I3@ (6)\n");
}

std::string unreadable_lines(int n) {
  std::string s = "0 HEAD\n";
  for (int i = 0; i < n; ++i) s += "x" + std::to_string(i) + "\n";
  return s;
}

TEST(GedcomReader, RecoveryFailsAtTheErrorAfterFiftyRemovals) {
  const std::string fifty_lines = unreadable_lines(50), sixty_lines = unreadable_lines(60);
  auto fifty = read_gedcom_recovering(fifty_lines);
  ASSERT_TRUE(fifty);
  EXPECT_EQ(fifty->warnings.size(), 50u);
  EXPECT_EQ(fifty->warnings.back(), "skipped unparseable line 51: x49");
  auto sixty = read_gedcom_recovering(sixty_lines);
  ASSERT_FALSE(sixty);
  EXPECT_EQ(sixty.error().message, "Parse error at line 52: line does not begin with a level number");
  // Deeper user tags beyond the cap go as one removal.
  const std::string too_deep = nested_user_tags(150);
  // Levels 100 to 150 are 51 lines, one more than the limit would allow if each counted alone.
  auto deep = read_gedcom_recovering(too_deep);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->warnings, std::vector<std::string>{"skipped unparseable line 101: 100 _X v"});
}

TEST(GedcomReader, HostileInputsEndInBoundedTime) {
  const std::uint64_t memory = 1024ull * 1024 * 1024;
  struct Case {
    const char* name;
    std::string text;
    bool reads;  // read_gedcom_recovering succeeds
  };
  static constexpr char nul_bytes[] = "0 @I1@ INDI\n1 NA\0ME x\n1 \0\n\0 X\n";
  // The length is passed explicitly because a string built from the bare array would end at its
  // first NUL; the 1 taken off is the literal's own terminator.
  std::string nul_text(nul_bytes, sizeof nul_bytes - 1);
  std::string long_line = "0 @I1@ INDI\n1 NOTE " + std::string(10 * 1024 * 1024, 'a') + "\n";
  std::string repeated = "0 @I1@ INDI\n";
  for (int i = 0; i < 100000; ++i) repeated += "1 _TAG value\n";
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
  // The filler comes from a formula, not a random source, so each run tests the same bytes.
  for (int i = 0; i < 2000; ++i) png += static_cast<char>((i * 7919) % 256);
  const std::vector<Case> cases = {
      {"user tags nested to level 150", nested_user_tags(150), true},
      {"a 10 MB line", long_line, true},
      {"CR-only line ends", "0 HEAD\r1 CHAR UTF-8\r0 @I1@ INDI\r1 NAME A\r0 TRLR\r", true},
      {"NUL bytes", nul_text, true},
      {"a PNG renamed .ged", png, false},
      {"100,000 repeated custom tags", repeated, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(corvane::testing::runs_in_bounded_child(
        [&] {
          auto decoded = decode_import_text(c.text);
          // A refusal by the decoder counts like a refusal by the reader: either one is right only
          // for a case that is not expected to read.
          if (!decoded) return !c.reads;
          auto reading = read_gedcom_recovering(*decoded);
          return reading.has_value() == c.reads;
        },
        memory));
  }
  // The bounded run yields just a yes or no, so the strict reader is called here to show that none
  // of the 100,000 equal tags was merged or dropped.
  auto repeated_records = read_gedcom_records(repeated);
  ASSERT_TRUE(repeated_records);
  EXPECT_EQ(repeated_records->individuals[0].children.size(), 100000u);
}

}  // namespace
}  // namespace corvane::gedcom_reader_test
