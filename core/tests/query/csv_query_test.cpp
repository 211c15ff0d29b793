// The CSV text of query results: quoting, the formula rule, headers and
// group labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/locale.hpp"
#include "query/csv.hpp"

namespace corvane::csv_query_test {
namespace {

// append_csv_line adds to the string it is given; starting from an empty one leaves just this line
// with its ending.
std::string line(std::vector<std::string> cells) {
  std::string out;
  append_csv_line(out, cells);
  return out;
}

TEST(QueryCsv, CellsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::vector<std::string> cells;
    std::string written;
  };
  // A comma, a double quote, or either line-break character forces quotes, and inner quotes are
  // doubled. A semicolon or a leading space does not. A leading tab brings an apostrophe but no
  // quotes. Empty cells leave bare commas, and a row without cells is still a line end.
  const Case cases[] = {
      {{"a,b"}, "\"a,b\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"two\nlines"}, "\"two\nlines\"\r\n"},
      {{"cr\rinside"}, "\"cr\rinside\"\r\n"},
      {{"a;b", "\tx", " lead"}, "a;b,'\tx, lead\r\n"},
      {{"", "x", ""}, ",x,\r\n"},
      {{}, "\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.cells), c.written);
}

TEST(QueryCsv, FormulaCellsGetAnApostrophe) {
  struct Case {
    std::string cell;
    std::string written;
  };
  // The first character decides, so "a=b" is left alone. The apostrophe goes in before quoting and
  // ends up inside the quotes. A leading sign is accepted when the cell reads as numbers: "-10"
  // stays, "-x" does not.
  const Case cases[] = {
      {"=1+2", "'=1+2"},
      {"+cmd", "'+cmd"},
      {"-x", "'-x"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\rcr", "\"'\rcr\""},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      // numbers, coordinates and ranges stay as they are
      {"-10", "-10"},
      {"-10\u2013-1", "-10\u2013-1"},
      {"-33.8688, 151.2093", "\"-33.8688, 151.2093\""},
      {"+48", "+48"},
      {"a=b", "a=b"},
  };
  for (const auto& c : cases) EXPECT_EQ(line({c.cell}), c.written + "\r\n") << c.cell;
}

TEST(QueryCsv, GroupLabels) {
  struct Case {
    QueryGrouping grouping;
    std::string key;
    std::string label;
  };
  // A numeric key is the start of a span of ten, so 1850 ends at 1859 and -10 at -1; a key that is
  // no number becomes "(none)". Codes are case-sensitive with a fallback: "Placed" is not "placed"
  // and gets the label for missing coordinates.
  const Case cases[] = {
      {QueryGrouping::BirthDecade, "1850", "1850\u20131859"},
      {QueryGrouping::BirthDecade, "-10", "-10\u2013-1"},
      {QueryGrouping::LifespanBand, "+90", "90\u201399"},
      {QueryGrouping::BirthDecade, "", "(none)"},
      {QueryGrouping::BirthDecade, "-", "(none)"},
      {QueryGrouping::BirthDecade, "18x0", "(none)"},
      {QueryGrouping::Sex, "m", "Male"},
      {QueryGrouping::Sex, "f", "Female"},
      {QueryGrouping::Sex, "", "Unknown"},
      {QueryGrouping::CoordStatus, "placed", "Placed"},
      {QueryGrouping::CoordStatus, "off_map", "No place on the map"},
      {QueryGrouping::CoordStatus, "Placed", "Missing coordinates"},
      {QueryGrouping::Cited, "cited", "Cited"},
      {QueryGrouping::Cited, "", "Uncited"},
      {QueryGrouping::Status, "open", "open"},
      {QueryGrouping::Status, "solved", "solved"},
      {QueryGrouping::Status, "x", "abandoned"},
      {QueryGrouping::Surname, "Nowak", "Nowak"},
      {QueryGrouping::None, "", "(none)"},
      {QueryGrouping::Repository, "=x", "=x"},  // neutralised only in the CSV line
  };
  for (const auto& c : cases) EXPECT_EQ(query_group_label(c.grouping, c.key), c.label) << c.key;
}

TEST(QueryCsv, WholeText) {
  QueryResult empty;
  empty.columns = {QueryField::BirthDate, QueryField::Tag};
  EXPECT_EQ(query_result_csv(empty), "\xEF\xBB\xBFID,Name,Birth date,Tag,Group\r\n");

  QueryResult r;
  r.columns = {QueryField::BirthDate, QueryField::Tag};
  r.group = QueryGrouping::Surname;
  r.total = 2;
  // Ids begin with @, so the formula rule puts an apostrophe before them, also where the id stands
  // in for the name.
  r.groups = {QueryGroup{"Nowak", {QueryRow{"@I1@", {}, "Jan Nowak", {"12 Mar 1850", "a, b"}, {}, "1850-03-12", ""}}},
              QueryGroup{"", {QueryRow{"@I2@", {}, "@I2@", {"", ""}, {}, "", ""}}}};
  EXPECT_EQ(query_result_csv(r),
            "\xEF\xBB\xBFID,Name,Birth date,Tag,Group\r\n"
            "'@I1@,Jan Nowak,12 Mar 1850,\"a, b\",Nowak\r\n"
            "'@I2@,'@I2@,,,(none)\r\n");

  set_locale("pl");
  // Built before English is set again, because the comparison below needs one text from each
  // locale.
  std::string polish = query_result_csv(empty);
  set_locale("en");
  EXPECT_NE(polish, query_result_csv(empty));
  EXPECT_EQ(query_field_label(QueryField::LinkedPeople), lookup_text("query.field.linked_people"));
}

}  // namespace
}  // namespace corvane::csv_query_test
