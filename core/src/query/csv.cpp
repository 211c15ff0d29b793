/*
 * Writes a query result as CSV text and supplies the translated headings for its columns and
 * groups. query_result_csv builds the header, labels each group once and repeats that label in the
 * last cell of the group's rows. Its lines and those of append_csv_line go through append_line, so
 * quoting and the formula apostrophe follow one rule.
 */
#include "query/csv.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "query/store_codes.hpp"

namespace corvane {

namespace {

constexpr std::string_view kEnDash = "\u2013";

// Only digits, signs, dots, commas, spaces and en dashes: a number, a
// coordinate pair or a range, which a spreadsheet should read as such.
bool is_numeric_text(std::string_view cell) {
  for (std::size_t i = 0; i < cell.size();) {
    // The dash is three bytes in UTF-8 and must be matched whole, as the single-character test
    // below would reject its bytes.
    if (cell.substr(i).starts_with(kEnDash)) {
      i += kEnDash.size();
      continue;
    }
    char c = cell[i];
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ')) return false;
    ++i;
  }
  return true;
}

bool starts_formula(std::string_view cell) {
  if (cell.empty()) return false;
  switch (cell.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    // Of these characters only + and - can occur in a numeric text, so -12.5 stays as it is while
    // -x counts as a formula.
    case '\r': return !is_numeric_text(cell);
    default: return false;
  }
}

// One line from borrowed cells; append_csv_line and the result's lines
// share it.
template <class Cells>
void append_line(std::string& out, const Cells& cells) {
  bool first = true;
  for (std::string_view cell : cells) {
    if (!first) out += ',';
    first = false;
    const bool formula = starts_formula(cell);
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
      if (formula) out += '\'';
      out += cell;
      continue;
    }
    // The apostrophe goes inside the quotes, so that it is the first character of the cell's
    // value: =A,B is written as "'=A,B".
    out += '"';
    if (formula) out += '\'';
    for (char c : cell) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

}  // namespace

void append_csv_line(std::string& out, const std::vector<std::string>& cells) { append_line(out, cells); }

std::string query_field_label(QueryField field) {
  return lookup_text(fmt::format("query.field.{}", query_field_code(field)));
}

std::string query_group_label(QueryGrouping grouping, std::string_view key) {
  switch (grouping) {
    case QueryGrouping::BirthDecade:
    case QueryGrouping::LifespanBand: {
      auto k = read_group_number(key);
      if (!k) return lookup_text("query.group_key.none");
      // The key 1850 gives 1850 to 1859. Adding in 64 bits keeps a key near the top of a narrower
      // type from overflowing.
      return fmt::format("{}{}{}", *k, kEnDash, std::int64_t{*k} + 9);
    }
    case QueryGrouping::Sex:
      if (key == "m") return lookup_text("sex.male");
      if (key == "f") return lookup_text("sex.female");
      return lookup_text("sex.unknown");
    case QueryGrouping::CoordStatus:
      if (key == "placed") return lookup_text("query.group_key.placed");
      if (key == "off_map") return lookup_text("query.group_key.off_map");
      return lookup_text("query.group_key.missing");
    case QueryGrouping::Cited:
      return lookup_text(key == "cited" ? "query.group_key.cited" : "query.group_key.uncited");
    case QueryGrouping::Status:
      if (key == "open") return lookup_text("research_log.open");
      if (key == "solved") return lookup_text("research_log.solved");
      return lookup_text("research_log.abandoned");
    default:
      if (key.empty()) return lookup_text("query.group_key.none");
      return std::string(key);
  }
}

std::string query_result_csv(const QueryResult& result) {
  std::string out = "\xEF\xBB\xBF";
  std::vector<std::string> header;
  header.push_back(lookup_text("query.col.id"));
  header.push_back(lookup_text("query.col.name"));
  for (QueryField f : result.columns) header.push_back(query_field_label(f));
  header.push_back(lookup_text("query.col.group"));
  append_line(out, header);
  // An estimate that spares regrowth, not a limit: with two columns it sets aside 16 + 12 * 5 = 76
  // bytes per row, the 3 standing for id, name and group.
  out.reserve(out.size() + result.total * (16 + 12 * (result.columns.size() + 3)));
  std::vector<std::string_view> cells;
  for (const QueryGroup& group : result.groups) {
    const std::string heading = query_group_label(result.group, group.key);
    for (const QueryRow& row : group.rows) {
      cells.clear();
      cells.push_back(row.id);
      cells.push_back(row.label);
      // Row cells are taken as they come, so they must match result.columns in number and order,
      // or the group heading lands under another header.
      cells.insert(cells.end(), row.cells.begin(), row.cells.end());
      cells.push_back(heading);
      append_line(out, cells);
    }
  }
  return out;
}

}  // namespace corvane
