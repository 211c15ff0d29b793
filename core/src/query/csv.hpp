#pragma once
// The CSV text of a query result (UTF-8 with a byte-order mark, CR LF line
// ends, made for spreadsheets) and the display texts of result columns and
// group keys.
#include <string>
#include <string_view>
#include <vector>

#include "query/eval_run.hpp"
#include "query/saved_query.hpp"

namespace corvane {

// The byte-order mark, the header line (ID, Name, the columns, Group) and one
// line per row, groups in order.
std::string query_result_csv(const QueryResult& result);

// Appends one line: a cell holding a comma, a quote, CR or LF is quoted with
// its quotes doubled. A cell that a spreadsheet would read as a formula (it
// starts with =, +, -, @, tab or CR) gets a leading apostrophe, unless it is
// made only of digits, signs, dots, commas, spaces and en dashes (numbers,
// coordinates, decade labels). Ends with CR LF.
void append_csv_line(std::string& out, const std::vector<std::string>& cells);

// "query.field.<word>" in the current language.
std::string query_field_label(QueryField field);

// The heading of a group: decade and band ranges ("1850–1859"), the texts of
// the fixed keys, the key itself, "(none)" for an empty or unreadable key.
std::string query_group_label(QueryGrouping grouping, std::string_view key);

}  // namespace corvane
