/*
 * Covers the two steps that ready GEDCOM text for the importer. prepare_gedcom_text evens out line
 * ends, empties custom and shared-note records and collects the notes and warnings;
 * drop_unreadable_lines then takes that result, empties the lines that cannot be parsed and adds
 * its own warnings after the earlier ones. Emptied lines keep their line breaks, so line numbers
 * in messages still match the input. The second step fails once more than fifty lines would have
 * to go, or when no record is left.
 */
#include "importer/gedcom/gedcom_convert.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace corvane::gedcom_convert_test {
namespace {

using Notes = std::map<std::string, std::string>;
using Texts = std::vector<std::string>;

TEST(GedcomConvert, PreparesTheTextLineForLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string prepared;
    Notes notes;
    Texts warnings;
  };
  // A record runs up to the next level-0 line: the _PLAC record and the three lines under it
  // become four empty lines with one warning. In shared notes CONT starts a new line while CONC
  // joins directly, so "second" and "third" become "secondthird". When two notes carry the same
  // id, the later text wins.
  const std::vector<Case> cases = {
      {"CR-only line ends read as LF", "0 HEAD\r1 CHAR UTF-8\r0 TRLR\r", "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n", {}, {}},
      {"CR LF and doubled CRs, a last line without a break", "0 HEAD\r\r\n\r\n0 TRLR",
       "0 HEAD\n\n0 TRLR\n", {}, {}},
      {"a CR inside a line of an LF text stays", "0 @I1@ INDI\n1 NAME A\rB\n",
       "0 @I1@ INDI\n1 NAME A\rB\n", {}, {}},
      {"a custom record goes whole, one warning; user tags below level 0 stay",
       "0 HEAD\n0 @X1@ _PLAC  Somewhere \n1 NAME x\nnot a line\n2 DATE y\n0 @I1@ INDI\n1 _UID 12\n",
       "0 HEAD\n\n\n\n\n0 @I1@ INDI\n1 _UID 12\n", {}, {"skipped custom record: 0 @X1@ _PLAC  Somewhere"}},
      {"a custom record without id, words cut at any white space",
       "0\t_EVDEF x\n0 _TODO\n1 NOTE x\n0 TRLR\n",
       // The first line has no level (a tab follows the digit): it is no record.
       "0\t_EVDEF x\n\n\n0 TRLR\n", {}, {"skipped custom record: 0 _TODO"}},
      {"a shared note with CONT and CONC, none of its lines reach the importer",
       "0 @N1@ NOTE first\n1 CONT second\n1 CONC  third\n0 @I1@ INDI\n1 NOTE @N1@\n",
       "\n\n\n0 @I1@ INDI\n1 NOTE @N1@\n", {{"@N1@", "first\nsecond" "third"}}, {}},
      {"SNOTE records and pointers; a nested part of a note is skipped with its lines",
       "0 @N2@ SNOTE\n1 CONT a\n1 SOUR @S1@\n2 CONT not this\n1 CONC b\n0 @I1@ INDI\n1 SNOTE @N2@\n"
       "0 @N2@ NOTE replaced\n",
       "\n\n\n\n\n0 @I1@ INDI\n1 NOTE @N2@\n\n", {{"@N2@", "replaced"}}, {}},
      {"the note ends at the text's end and at any level-0 line",
       "0 @N1@ NOTE a\n0 TRLR\n0 @N3@ NOTE\n1 CONT\n", "\n0 TRLR\n\n\n", {{"@N1@", "a"}, {"@N3@", "\n"}}, {}},
      {"a NOTE line without id, or at a deeper level, is no shared note",
       "0 NOTE loose\n0 @I1@ INDI\n1 @N9@ NOTE x\n", "0 NOTE loose\n0 @I1@ INDI\n1 @N9@ NOTE x\n", {}, {}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to any failure message, since all cases share the same three checks.
    SCOPED_TRACE(c.name);
    PreparedGedcom prepared = prepare_gedcom_text(c.text);
    EXPECT_EQ(prepared.text, c.prepared);
    EXPECT_EQ(prepared.shared_notes, c.notes);
    EXPECT_EQ(prepared.warnings, c.warnings);
  }
}

TEST(GedcomConvert, UnreadableLinesAreEmptiedWithTheFilesLineNumbers) {
  // The custom record before the bad lines is emptied, not removed: the
  // warnings still name lines of the file.
  PreparedGedcom prepared = prepare_gedcom_text(
      "0 HEAD\r\n"
      "0 @X@ _CUSTOM\r\n"
      "1 A b\r\n"
      "0 @I1@ INDI\r\n"
      "1 SEX Z\r\n"
      "2 NOTE under it\r\n"
      "1 NAME A /B/\r\n"
      "garbage\r\n"
      "1 SNOTE @N1@\r\n"
      "0 TRLR\r\n");
  ASSERT_TRUE(drop_unreadable_lines(prepared));
  EXPECT_EQ(prepared.text, "0 HEAD\n\n\n0 @I1@ INDI\n\n\n1 NAME A /B/\n\n1 NOTE @N1@\n0 TRLR\n");
  EXPECT_EQ(prepared.warnings, (Texts{"skipped custom record: 0 @X@ _CUSTOM", "skipped unparseable line 5: 1 SEX Z",
                                      "skipped unparseable line 8: garbage"}));
}

std::string with_unreadable_lines(int n) {
  std::string s = "0 HEAD\n";
  for (int i = 0; i < n; ++i) s += "x" + std::to_string(i) + "\n";
  return s + "0 TRLR\n";
}

TEST(GedcomConvert, FiftyRemovalsAtMostTheFiftyFirstErrorFails) {
  PreparedGedcom fifty = prepare_gedcom_text(with_unreadable_lines(50));
  ASSERT_TRUE(drop_unreadable_lines(fifty));
  EXPECT_EQ(fifty.text, "0 HEAD\n" + std::string(50, '\n') + "0 TRLR\n");
  EXPECT_EQ(fifty.warnings.size(), 50u);
  EXPECT_EQ(fifty.warnings.back(), "skipped unparseable line 51: x49");

  PreparedGedcom sixty = prepare_gedcom_text(with_unreadable_lines(60));
  auto failed = drop_unreadable_lines(sixty);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Parse error at line 52: line does not begin with a level number");
}

TEST(GedcomConvert, ATextWithoutRecordsFailsWithTheFormatError) {
  // The last two texts do have a level-0 line, but preparing empties custom and shared-note
  // records, so nothing is left to import and they fail like the blank ones.
  for (std::string_view text : {"", "\r\n", "0 @X@ _ONLY\n1 A b\n", "0 @N1@ NOTE only a note\n"}) {
    SCOPED_TRACE(text);
    PreparedGedcom prepared = prepare_gedcom_text(text);
    auto failed = drop_unreadable_lines(prepared);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Invalid GEDCOM format: the text holds no level-0 record");
  }
}

}  // namespace
}  // namespace corvane::gedcom_convert_test
