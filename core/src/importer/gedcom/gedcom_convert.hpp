#pragma once
// The conversion step of the GEDCOM importer: a decoded GEDCOM text made
// ready for `import_gedcom` so that files of other programs import as far as
// they can, then imported and finished.
//
// - Line ends: a text with CR but no LF has its CRs read as LFs; trailing
//   CRs of a line go.
// - Level-0 records whose tag begins with "_" (other programs' own kinds)
//   are dropped, one warning "skipped custom record: {}" each.
// - Level-0 NOTE and SNOTE records with an id are gathered into the shared
//   notes handed to the importer; the tag SNOTE elsewhere reads as NOTE.
// - Lines the record reader rejects are dropped with their deeper lines, up
//   to 50 of them, in one reading pass; the 51st fails the import.
//
// Dropped lines stay as empty lines, so every line keeps the number it has
// in the file and every warning names the file's own line. The warnings are
// the custom records first, then the skipped lines, then the importer's.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "importer/import_outcome.hpp"
#include "result.hpp"

namespace corvane {

// The text as `import_gedcom` receives it, with what was taken out of it.
struct PreparedGedcom {
  std::string text;  // one LF after every line, dropped lines left empty
  std::map<std::string, std::string> shared_notes;  // "@N1@" -> the note's text
  std::vector<std::string> warnings;                // custom records, then skipped lines
  // What the shared notes held besides their text ("NOTE.CHAN" -> count):
  // the notes' texts go where they are named, these go nowhere.
  std::map<std::string, std::uint64_t> note_parts_left_out;
};

// Line ends, custom records and shared notes: steps that cannot fail.
PreparedGedcom prepare_gedcom_text(std::string_view text);

// Empties the lines that the record reader rejects, with their deeper
// lines, and adds one warning each; fails with the reader's message at the
// error after the 50th removal, or at an error that names no line.
Status drop_unreadable_lines(PreparedGedcom& prepared);

// The imported family graph with its warnings, or the importer's error
// text (the warnings are then discarded).
Result<ImportOutcome> convert_gedcom_text(std::string_view text);

}  // namespace corvane
