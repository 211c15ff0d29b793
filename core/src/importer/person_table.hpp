#pragma once
// The person table import: a table of people as a spreadsheet saves it,
// one row a person, turned into a new family graph. Links between rows
// (father, mother, spouse) are made by exact name after all rows are read,
// so a row may name people whose rows come later.
//
// Lenient with rows: a row without a name is skipped with a warning (and
// counted), a column that is not read is named once. The whole import
// fails, naming the line, on what cannot be read as one table of persons:
// an empty text, a header without a "name" column, a later row that is the
// header of a further table, text after a closing quote, rows of which none
// has a name. Lines end at CR LF, LF or CR; cells are separated by what the
// header row separates with (comma, semicolon or tab), and quoted as
// spreadsheets quote them: a cell that begins with a double quote may hold
// separators, line breaks and doubled quotes; elsewhere a quote is an
// ordinary character. Date cells are taken as written; a name with a comma
// is read as "Surname, Given".
#include <string_view>

#include "importer/import_outcome.hpp"
#include "result.hpp"

namespace corvane {

// The text as decoded by decode_csv_text (no byte-order mark). Warnings
// and errors name the file's 1-based lines; the row pass's warnings come
// first, then the link pass's. Linear in the number of rows.
Result<ImportOutcome> import_person_table(std::string_view text);

}  // namespace corvane
