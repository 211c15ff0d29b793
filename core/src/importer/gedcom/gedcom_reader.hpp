#pragma once
// The GEDCOM record reader: the text's lines as a tree of records, the
// INDI, FAM, SOUR and REPO records kept, each kind in file order.
//
// Lines are cut at "\n" (a "\r" right before it goes with it; any other
// "\r" is part of the line), so line numbers agree with the import's raw
// line scans. Blank lines are skipped. A line is: level, one space, an
// optional cross-reference from "@" to the next "@" and one space, the tag
// up to the next space, and after that one space the value as written.
// CONT and CONC lines are joined into their parent's value, untrimmed.
// Standard tags and user tags ("_X") are kept with their sub-lines; any
// other tag is ignored together with its sub-lines.
//
// A line fails, with its number, only when it has no level; its level is
// above 99 or more than one deeper than the line before; its tag is empty;
// a FAM has a second HUSB or WIFE; an INDI's SEX is not M, F, X or U; or a
// HUSB, WIFE, CHIL (of a FAM) or FAMC, FAMS, ASSO (of an INDI) has no
// pointer. A text without a level-0 line fails with the format error.
// Reading is one pass, iterative, linear in the text; the level cap bounds
// the depth of every tree.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "importer/gedcom/gedcom_error.hpp"

namespace corvane {

// A file of 200,000 persons has about five million lines, each a node: the
// pieces are views into the text read (or into the records' own texts for
// a value joined from CONT and CONC lines), never copies of their own, and
// the records are only valid while that text is.
struct GedcomNode {
  std::uint64_t line = 0;  // 1-based line of the text
  std::string_view xref;   // "@I1@" as written, or empty
  std::string_view tag;    // as written
  std::string_view value;  // with its CONT and CONC lines; pointers without trailing blanks
  std::vector<GedcomNode> children;
  std::uint8_t level = 0;

  // The first child with `tag`, or null.
  const GedcomNode* child(std::string_view tag) const;
};

struct GedcomRecords {
  std::vector<GedcomNode> individuals;   // INDI
  std::vector<GedcomNode> families;      // FAM
  std::vector<GedcomNode> sources;       // SOUR
  std::vector<GedcomNode> repositories;  // REPO
  // The values that are no piece of the text (joined from several lines):
  // a deque, so that a value's view stays put as more are added.
  std::deque<std::string> joined;
  // "PARENT.TAG" -> the lines with a tag of no GEDCOM version (and not a
  // user tag) that were ignored with their sub-lines.
  std::map<std::string, std::uint64_t> ignored_tags;
};

inline constexpr unsigned gedcom_max_level = 99;

// The records of `text`, or the error at the first line at fault. The
// records view the text: it must outlive them (hence no temporary).
std::expected<GedcomRecords, GedcomError> read_gedcom_records(std::string_view text);
std::expected<GedcomRecords, GedcomError> read_gedcom_records(std::string&& text) = delete;
// The same, but each INDI record is handed to `individual` as soon as it
// ends (at the next level-0 line or the text's end), in file order, and is
// not kept: the records' lines are then held one person at a time. A text
// that fails may have handed some over first.
using GedcomRecordSink = std::function<void(GedcomNode& record)>;
std::expected<GedcomRecords, GedcomError> read_gedcom_records(std::string_view text,
                                                              const GedcomRecordSink& individual);

// Lines `first` to `last` of the text, 1-based and inclusive.
struct GedcomLineRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool operator==(const GedcomLineRange&) const = default;
};

struct GedcomReading {
  GedcomRecords records;
  // "skipped unparseable line {}: {}", numbered in `text`, in text order.
  std::vector<std::string> warnings;
  // The lines each removal dropped, one range per warning, in text order.
  std::vector<GedcomLineRange> removed;
};

// As read_gedcom_records, but a line at fault is dropped together with the
// lines after it that are deeper or have no level, with a warning, up to
// `max_removals` times; the next error fails the reading.
std::expected<GedcomReading, GedcomError> read_gedcom_recovering(std::string_view text,
                                                                  std::size_t max_removals = 50);
std::expected<GedcomReading, GedcomError> read_gedcom_recovering(std::string&& text,
                                                                  std::size_t max_removals = 50) = delete;

}  // namespace corvane
