#pragma once
// The person table import: a comma-separated table of people, one row a
// person, turned into a new family graph. Links between rows (father,
// mother, spouse) are made by exact name after all rows are read, so a row
// may name people whose rows come later.
//
// Lenient by design: only an empty text and a header without a "name"
// column fail; every other problem skips its row or link with a warning.
// No quoting: every comma separates two cells.
#include <string_view>

#include "importer/import_outcome.hpp"
#include "result.hpp"

namespace corvane {

// The text as decoded by decode_csv_text (no byte-order mark). Warnings
// name the file's 1-based lines; the row pass's come first, then the link
// pass's. Linear in the number of rows.
Result<ImportOutcome> import_person_table(std::string_view text);

}  // namespace corvane
