#pragma once
// The person table import: a comma-separated table of people, one row a
// person, turned into a new family graph. Links between rows (father,
// mother, spouse) are made by exact name after all rows are read, so a row
// may name people whose rows come later.
//
// Lenient by design: only an empty text and a header without a "name"
// column fail; every other problem skips its row or link with a warning,
// and a column that is not read is named once. Cells are quoted as
// spreadsheets write them: a cell that begins with a double quote may hold
// commas, line breaks and doubled quotes; elsewhere a quote is an ordinary
// character. Date cells are taken as written.
#include <string_view>

#include "importer/import_outcome.hpp"
#include "result.hpp"

namespace corvane {

// The text as decoded by decode_csv_text (no byte-order mark). Warnings
// name the file's 1-based lines; the row pass's come first, then the link
// pass's. Linear in the number of rows.
Result<ImportOutcome> import_person_table(std::string_view text);

}  // namespace corvane
