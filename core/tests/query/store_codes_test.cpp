// The code vocabularies of saved queries: what reads, what is refused and
// with which message, and the lists that each kind and field offers.
#include "query/store_codes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "query/store.hpp"
#include "store_test_support.hpp"

namespace corvane::store_codes_test {
namespace {

using query_store_testing::value_of;

// Reads `value` with the reader of `vocabulary` and gives the code read
// back, or the error's message prefixed with "error: ".
std::string read_with(std::string_view vocabulary, const TomlValue& value) {
  // Both parameters are generic because each reader returns its own result type. Turning the value
  // back into its code lets the rows compare plain strings for the six vocabularies.
  auto give = [](auto result, auto code_of) -> std::string {
    if (!result) return "error: " + result.error().message;
    return std::string(code_of(*result));
  };
  if (vocabulary == "entity") return give(read_query_entity_kind(value), query_entity_kind_code);
  if (vocabulary == "sort") return give(read_query_sort_key(value), query_sort_key_code);
  if (vocabulary == "group") return give(read_query_grouping(value), query_grouping_code);
  if (vocabulary == "conjunction") return give(read_conjunction(value), conjunction_code);
  if (vocabulary == "field") return give(read_query_field(value), query_field_code);
  if (vocabulary == "op") return give(read_query_op(value), query_op_code);
  // A mistyped vocabulary name in a row is recorded as a failure of its own, then an empty string
  // is returned so that the loop can continue.
  ADD_FAILURE() << vocabulary;
  return {};
}

// These lists are the exact tails of the error messages, so adding, renaming or reordering a code
// means changing them too.
constexpr std::string_view kEntities = "one of `people`, `places`, `sources`, `research`";
constexpr std::string_view kSorts =
    "one of `label_asc`, `label_desc`, `year_asc`, `year_desc`, `count_desc`, `count_asc`, `lifespan_asc`, "
    "`lifespan_desc`";
constexpr std::string_view kGroupings =
    "one of `none`, `surname`, `birth_decade`, `birth_place`, `sex`, `lifespan_band`, `country`, `coord_status`, "
    "`category`, `repository`, `author`, `cited`, `status`";
constexpr std::string_view kOps =
    "one of `has`, `lacks`, `contains`, `equals`, `year_before`, `year_after`, `year_between`, `at_least`, "
    "`at_most`";
constexpr std::string_view kFields =
    "one of `name`, `surname`, `given_name`, `maiden_name`, `sex`, `birth_date`, `birth_place`, `death_date`, "
    "`death_place`, `lifespan`, `any_place`, `tag`, `sources`, `unsourced_facts`, `explained_gaps`, "
    "`research_flag`, `parents`, `pedigree`, `marriage`, `media`, `notes`, `place_name`, `coordinates`, "
    "`country`, `region`, `uses_count`, `historical_names`, `title`, `category`, `author`, `url`, `repository`, "
    "`citation_count`, `status`, `question`, `conclusion`, `searches`, `linked_people`";

// The caller passes the list with its wording, since a vocabulary of two codes reads "`all` or
// `any`" without the "one of" used for longer ones.
std::string unknown(std::string_view candidate, std::string_view list) {
  return "error: unknown variant `" + std::string(candidate) + "`, expected " + std::string(list);
}

TEST(StoreCodes, ReadingFollowsTheRuleOfEveryVocabulary) {
  // The same message covers a table with no key and one with several.
  const std::string single = "error: invalid value: map, expected map with a single key";
  struct Row {
    std::string_view vocabulary;
    std::string_view snippet;
    std::string expected;
  };
  // Each row names a vocabulary, a TOML snippet and either the code or the whole error text.
  // Floats are reported in plain decimals with at least one digit after the point, so 2.5e3
  // becomes 2500.0 and 1e-7 becomes 0.0000001. The row with the unknown key "nope" also has a
  // wrong payload, and the message is about the key.
  const Row rows[] = {
      // The string form and the table form with an empty payload.
      {"entity", R"("research")", "research"},
      {"sort", "{ year_desc = {} }", "year_desc"},
      {"field", R"("birth_date")", "birth_date"},
      {"field", "{ linked_people = {} }", "linked_people"},
      {"op", R"("has")", "has"},
      {"op", "{ at_most = {} }", "at_most"},
      {"conjunction", R"("any")", "any"},
      {"group", R"("none")", "none"},
      // Byte for byte: no case folding, trimming, hyphens or labels.
      {"entity", R"("People")", unknown("People", kEntities)},
      {"conjunction", R"("ANY")", unknown("ANY", "`all` or `any`")},
      {"group", R"(" none")", unknown(" none", kGroupings)},
      {"sort", R"("label-asc")", unknown("label-asc", kSorts)},
      {"entity", R"("Research log")", unknown("Research log", kEntities)},
      {"group", R"("No grouping")", unknown("No grouping", kGroupings)},
      {"op", R"("yearBefore")", unknown("yearBefore", kOps)},
      {"field", R"("BirthDate")", unknown("BirthDate", kFields)},
      {"field", R"("Birth date")", unknown("Birth date", kFields)},
      // Tables without exactly one key.
      {"conjunction", "{}", single},
      {"conjunction", "{ all = {}, any = {} }", single},
      {"field", "{ name = {}, sex = {} }", single},
      // The payload must be an empty table; the key is tested first.
      {"conjunction", "{ any = true }", "error: invalid type: boolean `true`, expected unit"},
      {"field", R"({ sex = "x" })", R"(error: invalid type: string "x", expected unit)"},
      {"op", "{ has = [] }", "error: invalid type: sequence, expected unit"},
      {"sort", "{ label_asc = { a = 1 } }", "error: invalid type: map, expected unit"},
      {"entity", "{ nope = 1 }", unknown("nope", kEntities)},
      // Other values, and never a position in place of a code.
      {"sort", "0", "error: invalid type: integer `0`, expected string or map"},
      {"field", "5", "error: invalid type: integer `5`, expected string or map"},
      {"conjunction", R"(["all"])", "error: invalid type: sequence, expected string or map"},
      {"op", "false", "error: invalid type: boolean `false`, expected string or map"},
      {"group", "1.0", "error: invalid type: floating point `1.0`, expected string or map"},
      {"group", "2.5e3", "error: invalid type: floating point `2500.0`, expected string or map"},
      {"group", "-0.125", "error: invalid type: floating point `-0.125`, expected string or map"},
      {"group", "1e-7", "error: invalid type: floating point `0.0000001`, expected string or map"},
      {"group", "nan", "error: invalid type: floating point `NaN`, expected string or map"},
      // A date or time reaches the readers as its text.
      {"entity", "1979-05-27T07:32:00Z", unknown("1979-05-27T07:32:00Z", kEntities)},
      {"op", "07:32:00", unknown("07:32:00", kOps)},
      // The candidate is quoted as read, escapes and all.
      {"field", R"("a\"b\\c\td")", unknown("a\"b\\c\td", kFields)},
  };
  // Messages are compared in full, so a change of wording in a reader shows up here.
  for (const Row& row : rows)
    EXPECT_EQ(read_with(row.vocabulary, value_of(row.snippet)), row.expected) << row.vocabulary << " " << row.snippet;
}

TEST(StoreCodes, FoundTextEscapesStrings) {
  // Quote, backslash and newline get their short escapes, while a control character without one is
  // written as four hex digits. The expectation is a raw string, so its backslashes are literal.
  EXPECT_EQ(query_found_text(TomlValue(std::string("q\"\\\n\x01"))), R"(string "q\"\\\n\u0001")");
  EXPECT_EQ(query_found_text(TomlValue(std::int64_t{-3})), "integer `-3`");
  // A table is named only by its type; its contents are not printed.
  EXPECT_EQ(query_found_text(TomlValue(TomlTable{})), "map");
  // A date value built in code counts as its TOML text.
  EXPECT_EQ(query_found_text(TomlValue(TomlDate{1850, 1, 2})), R"(string "1850-01-02")");
}

// Goes from value to code and back, which fails if two values share a code or if a reader lacks
// one. The casts from numbers rely on the enumerators running from 0 without gaps.
TEST(StoreCodes, EveryCodeReadsBackToItsValue) {
  for (unsigned i = 0; i < kQueryFieldCount; ++i) {
    auto field = static_cast<QueryField>(i);
    auto back = read_query_field(TomlValue(std::string(query_field_code(field))));
    // The assertion is fatal because the next line dereferences the result.
    ASSERT_TRUE(back) << i;
    EXPECT_EQ(*back, field);
  }
  // The bounds 9, 13 and 8 in these loops equal the lengths of the operator, grouping and sort
  // lists above. They are literals, so a new code is covered only after its bound is raised.
  for (unsigned i = 0; i < 9; ++i) {
    auto op = static_cast<QueryOp>(i);
    EXPECT_EQ(read_query_op(TomlValue(std::string(query_op_code(op)))).value(), op);
  }
  for (unsigned i = 0; i < 13; ++i) {
    auto grouping = static_cast<QueryGrouping>(i);
    EXPECT_EQ(read_query_grouping(TomlValue(std::string(query_grouping_code(grouping)))).value(), grouping);
  }
  for (unsigned i = 0; i < 8; ++i) {
    auto sort = static_cast<QuerySortKey>(i);
    EXPECT_EQ(read_query_sort_key(TomlValue(std::string(query_sort_key_code(sort)))).value(), sort);
  }
}

// A column list is a sequence, not a set: a repeated "tag" is kept twice and in place.
TEST(StoreCodes, ColumnListsKeepOrderAndRepeats) {
  struct Row {
    std::string_view snippet;
    std::string expected;  // codes joined by ",", or the error
  };
  // One bad element refuses the whole list: for "name" followed by 3 the result is the error about
  // 3, with no partial list. A lone string or a table is not taken as a list of one. Elements may
  // use the string form or the table form, mixed freely.
  const Row rows[] = {
      {"[]", ""},
      {R"(["tag", "name", "tag"])", "tag,name,tag"},
      {R"(["title", { coordinates = {} }])", "title,coordinates"},
      {R"("name")", R"(error: invalid type: string "name", expected a sequence)"},
      {"{}", "error: invalid type: map, expected a sequence"},
      {R"(["name", 3])", "error: invalid type: integer `3`, expected string or map"},
      {"[1850-01-01]", unknown("1850-01-01", kFields)},
  };
  for (const Row& row : rows) {
    auto read = read_query_fields(value_of(row.snippet));
    std::string got;
    // An error and an empty list must stay apart: the first gives a text starting with "error: ",
    // the second an empty string.
    if (!read) {
      got = "error: " + read.error().message;
    } else {
      for (QueryField f : *read) got += (got.empty() ? "" : ",") + std::string(query_field_code(f));
    }
    EXPECT_EQ(got, row.expected) << row.snippet;
  }
}

// Joins the codes in list order with commas, so a failed comparison shows the whole list at once.
// The overload for operators does the same with its own code function.
std::string codes(std::span<const QueryField> fields) {
  std::string out;
  for (QueryField f : fields) out += (out.empty() ? "" : ",") + std::string(query_field_code(f));
  return out;
}

std::string codes(std::span<const QueryOp> ops) {
  std::string out;
  for (QueryOp op : ops) out += (out.empty() ? "" : ",") + std::string(query_op_code(op));
  return out;
}

// The order of each list is part of the expectation, not just its members. The default columns are
// a short selection from the fields of the same kind.
TEST(StoreCodes, FieldsAndColumnsOfEachKind) {
  EXPECT_EQ(codes(query_fields_for(QueryEntityKind::People)),
            "name,surname,given_name,maiden_name,sex,birth_date,birth_place,death_date,death_place,lifespan,"
            "any_place,tag,sources,unsourced_facts,explained_gaps,research_flag,parents,pedigree,marriage,media,"
            "notes");
  EXPECT_EQ(codes(query_fields_for(QueryEntityKind::Places)),
            "place_name,coordinates,country,region,uses_count,historical_names");
  EXPECT_EQ(codes(query_fields_for(QueryEntityKind::Sources)),
            "title,category,author,url,repository,citation_count,notes,media");
  EXPECT_EQ(codes(query_fields_for(QueryEntityKind::Research)), "status,question,conclusion,searches,linked_people");

  EXPECT_EQ(codes(default_query_columns(QueryEntityKind::People)), "birth_date,birth_place,death_date,death_place");
  EXPECT_EQ(codes(default_query_columns(QueryEntityKind::Places)), "uses_count,coordinates,country");
  EXPECT_EQ(codes(default_query_columns(QueryEntityKind::Sources)), "author,citation_count,repository");
  EXPECT_EQ(codes(default_query_columns(QueryEntityKind::Research)), "status,question");

  // Every field is offered by some kind, media and notes by two.
  std::multiset<QueryField> offered;
  // The multiset keeps a field once for each kind offering it. The four lists hold 21, 6, 8 and 5
  // fields, 40 together, which is the 38 distinct fields plus the second appearances of media and
  // notes.
  for (unsigned k = 0; k < 4; ++k)
    for (QueryField f : query_fields_for(static_cast<QueryEntityKind>(k))) offered.insert(f);
  EXPECT_EQ(offered.size(), kQueryFieldCount + 2);
  EXPECT_EQ(offered.count(QueryField::Media), 2u);
  EXPECT_EQ(offered.count(QueryField::Notes), 2u);
}

// The operators follow from what a field holds: text can be searched, dates can be compared by
// year, numbers have only bounds, and the presence fields can only be there or not.
TEST(StoreCodes, OperatorsOfEachField) {
  std::string text_ops = "has,lacks,contains,equals";
  std::string presence = "has,lacks";
  struct Row {
    QueryField field;
    std::string ops;
  };
  // A sample of fields from each group. Sex and status allow only equals, with no test for
  // presence, while pedigree allows both. Lifespan and the two counts have no has or lacks.
  const Row rows[] = {
      {QueryField::Name, text_ops},
      {QueryField::AnyPlace, text_ops},
      {QueryField::Notes, text_ops},
      {QueryField::Conclusion, text_ops},
      {QueryField::BirthDate, "has,lacks,year_before,year_after,year_between"},
      {QueryField::DeathDate, "has,lacks,year_before,year_after,year_between"},
      {QueryField::Pedigree, "has,lacks,equals"},
      {QueryField::Sex, "equals"},
      {QueryField::Status, "equals"},
      {QueryField::Lifespan, "at_least,at_most"},
      {QueryField::UsesCount, "at_least,at_most"},
      {QueryField::CitationCount, "at_least,at_most"},
      {QueryField::Media, presence},
      {QueryField::Coordinates, presence},
      {QueryField::LinkedPeople, presence},
      {QueryField::ResearchFlag, presence},
  };
  for (const Row& row : rows) EXPECT_EQ(codes(query_ops_for(row.field)), row.ops) << query_field_code(row.field);
  // Covers the fields not listed above as well: a field without operators could not be used in a
  // filter, so none may have an empty list.
  for (unsigned i = 0; i < kQueryFieldCount; ++i) EXPECT_FALSE(query_ops_for(static_cast<QueryField>(i)).empty()) << i;
}

}  // namespace
}  // namespace corvane::store_codes_test
