// Conditions and groups of saved queries: their readers' forms and
// refusals, and their writers leaving defaults out.
#include <gtest/gtest.h>

#include <string>

#include "query/store.hpp"
#include "query/store_codes.hpp"
#include "store_test_support.hpp"

namespace corvane::store_tree_test {
namespace {

using query_store_testing::group;
using query_store_testing::leaf;
using query_store_testing::nested_chain;
using query_store_testing::value_of;

// Being generic over the result type, this serves the readers of conditions, groups and node lists
// alike. A snippet that is wrongly accepted yields "(read)", which equals no expected message, so
// the row fails with that word shown instead of reading an error that is not there.
std::string error_of(const auto& result) { return result ? std::string("(read)") : result.error().message; }

// Every snippet is turned into a TOML value, read, and compared with a whole Filter, so a row also
// pins the fields its snippet does not mention.
TEST(StoreTree, ConditionForms) {
  struct Row {
    // A view is enough because each row holds string literals, which outlive the test.
    std::string_view snippet;
    // The members are given in the order field, op, value, value2, negate. The array form uses the
    // same order, so its fifth element is the negation.
    Filter expected;
  };
  using F = QueryField;
  using O = QueryOp;
  // Only field and op appear in every accepted row. An absent value or value2 reads as empty text
  // and an absent negate as false, which is why the first two rows expect the same Filter. The
  // last row shows that a name may also be a table with that one key, `{ sex = {} }`.
  const Row rows[] = {
      {R"({ field = "name", op = "has" })", Filter{F::Name, O::Has, "", "", false}},
      {R"({ field = "name", op = "has", negate = false })", Filter{F::Name, O::Has, "", "", false}},
      {R"({ op = "year_between", field = "birth_date", value = "1800", value2 = "1850", negate = true })",
       Filter{F::BirthDate, O::YearBetween, "1800", "1850", true}},
      // Values the operator does not use, and blanks, are kept as they are.
      {R"({ field = "birth_place", op = "has", value = "  Hamburg ", value2 = "x" })",
       Filter{F::BirthPlace, O::Has, "  Hamburg ", "x", false}},
      {R"({ field = "surname", op = "contains", value = "   " })", Filter{F::Surname, O::Contains, "   ", "", false}},
      // Unknown keys are skipped whatever they hold.
      {R"({ field = "tag", op = "equals", Field = 3, extra = { deep = [1, 2] } })",
       Filter{F::Tag, O::Equals, "", "", false}},
      // A date is the text of the date.
      {R"({ field = "birth_date", op = "year_before", value = 1850-01-01 })",
       Filter{F::BirthDate, O::YearBefore, "1850-01-01", "", false}},
      // The array form, trailing fields left off.
      {R"(["surname", "contains"])", Filter{F::Surname, O::Contains, "", "", false}},
      {R"(["surname", "contains", "Kowal", "", true])", Filter{F::Surname, O::Contains, "Kowal", "", true}},
      {R"([{ sex = {} }, "equals", "F"])", Filter{F::Sex, O::Equals, "F", "", false}},
  };
  for (const Row& row : rows) {
    auto read = read_filter(value_of(row.snippet));
    // ASSERT leaves the test at the first refused snippet, before the next line dereferences a
    // result that holds an error.
    ASSERT_TRUE(read) << row.snippet << ": " << read.error().message;
    EXPECT_EQ(*read, row.expected) << row.snippet;
  }
}

// The messages are compared word for word, so these rows fix both the wording and which of several
// errors is reported.
TEST(StoreTree, ConditionRefusals) {
  struct Row {
    std::string_view snippet;
    std::string_view message;
  };
  // With field and op both absent, as in `{ value = "x" }`, field is the one named. The array form
  // needs its first two elements: lengths 0 and 1 are refused although `["surname", "contains"]`
  // reads, and the message still speaks of 5. The list of field names is matched in full and in
  // order, so a name added to the reader's list has to be added here too.
  const Row rows[] = {
      {R"({ op = "has" })", "missing field `field`"},
      {R"({ Field = "name", op = "has" })", "missing field `field`"},
      {R"({ value = "x" })", "missing field `field`"},
      {R"({ field = "name" })", "missing field `op`"},
      // A bad value is reported before a missing key.
      {R"({ value = 1850 })", "invalid type: integer `1850`, expected a string"},
      {R"({ field = "name", op = "has", value2 = [] })", "invalid type: sequence, expected a string"},
      {R"({ field = "name", op = "has", negate = "true" })", R"(invalid type: string "true", expected a boolean)"},
      // The key that sorts first is reported: field < negate < op.
      {R"({ op = "Has", negate = 1, field = "name" })", "invalid type: integer `1`, expected a boolean"},
      {R"("name")", R"(invalid type: string "name", expected struct Filter)"},
      {"7", "invalid type: integer `7`, expected struct Filter"},
      {"true", "invalid type: boolean `true`, expected struct Filter"},
      {"[]", "invalid length 0, expected struct Filter with 5 elements"},
      {R"(["name"])", "invalid length 1, expected struct Filter with 5 elements"},
      {R"(["name", "has", "", "", false, 1])", "invalid length 6, expected 5 elements in sequence"},
      // Read up to the fifth element before the length is refused.
      {R"(["name", "has", "", "", "no", 1])", R"(invalid type: string "no", expected a boolean)"},
      {R"(["nom", "has"])",
       "unknown variant `nom`, expected one of `name`, `surname`, `given_name`, "
       "`maiden_name`, `sex`, `birth_date`, `birth_place`, `death_date`, `death_place`, "
       "`lifespan`, `any_place`, `tag`, `sources`, `unsourced_facts`, `explained_gaps`, "
       "`research_flag`, `parents`, `pedigree`, `marriage`, `media`, `notes`, `place_name`, "
       "`coordinates`, `country`, `region`, `uses_count`, `historical_names`, `title`, "
       "`category`, `author`, `url`, `repository`, `citation_count`, `status`, `question`, "
       "`conclusion`, `searches`, `linked_people`"},
  };
  for (const Row& row : rows) EXPECT_EQ(error_of(read_filter(value_of(row.snippet))), row.message) << row.snippet;
}

// What the writer drops must be exactly what the reader fills in, or a saved condition would come
// back changed.
TEST(StoreTree, ConditionWriterLeavesDefaultsOut) {
  TomlTable plain = write_filter(Filter{QueryField::Name, QueryOp::Has, "", "", false});
  EXPECT_EQ(toml_inline_value(TomlValue(plain)), R"({ field = "name", op = "has" })");
  // No member has its default here, so all five keys must be written. The leading space in " 1800"
  // checks that blanks survive the round trip.
  Filter full{QueryField::BirthDate, QueryOp::YearBetween, " 1800", "1850", true};
  TomlTable table = write_filter(full);
  // The keys stand in the order field, op, value, value2, negate. That is not the alphabetical
  // order by which the reader picks the error to report.
  EXPECT_EQ(toml_inline_value(TomlValue(table)),
            R"({ field = "birth_date", op = "year_between", value = " 1800", value2 = "1850", negate = true })");
  EXPECT_EQ(read_filter(TomlValue(table)).value(), full);
}

// Unlike a condition, a group has no required part, so an empty table and an empty array both give
// the default: conjunction all, not negated, no children.
TEST(StoreTree, GroupForms) {
  using C = Conjunction;
  struct Row {
    std::string_view snippet;
    FilterGroup expected;
  };
  // The last row mixes the forms at each level: a leaf as an array, then a group as an array whose
  // conjunction is the table `{ any = {} }`, holding a leaf written as a table. The outer group
  // names no conjunction and so reads as all.
  const Row rows[] = {
      {"{}", FilterGroup{}},
      {"[]", FilterGroup{}},
      {R"({ conjunction = "all", children = [] })", FilterGroup{}},
      // A key differing by case is dropped silently.
      {R"({ Conjunction = "any" })", FilterGroup{}},
      {R"(["any", true])", FilterGroup{C::Any, true, {}}},
      {R"({ conjunction = "any", children = [{ group = {} }] })",
       FilterGroup{C::Any, false, {group(C::All, false, {})}}},
      {R"({ children = [{ leaf = ["media", "has"] }, { group = [{ any = {} }, false, [{ leaf = { field = "sex", op = "equals", value = "F" } }]] }] })",
       FilterGroup{C::All,
                   false,
                   {leaf(QueryField::Media, QueryOp::Has),
                    group(C::Any, false, {leaf(QueryField::Sex, QueryOp::Equals, "F")})}}},
  };
  for (const Row& row : rows) {
    auto read = read_filter_group(value_of(row.snippet));
    ASSERT_TRUE(read) << row.snippet << ": " << read.error().message;
    EXPECT_EQ(*read, row.expected) << row.snippet;
  }
}

// Errors inside children come out with the same text as at the top and no path to the child: the
// leaf lacking op in the last row gives just "missing field `op`".
TEST(StoreTree, GroupRefusals) {
  struct Row {
    std::string_view snippet;
    std::string_view message;
  };
  // A child must be a table with exactly one key, leaf or group, so both `{}` and a table with two
  // keys are refused alike. A bare string is first checked as a name: "leaf" is known but lacks
  // its content, while "leafy" is an unknown variant. A short array is fine for a group, so only
  // one with more than 3 elements is refused for its length.
  const Row rows[] = {
      {"3", "invalid type: integer `3`, expected struct FilterGroup"},
      {R"({ negate = "yes" })", R"(invalid type: string "yes", expected a boolean)"},
      {R"(["any", true, [], 1])", "invalid length 4, expected 3 elements in sequence"},
      {R"({ children = { leaf = {} } })", "invalid type: map, expected a sequence"},
      {R"({ children = [{}] })", "invalid value: map, expected map with a single key"},
      {R"({ children = [{ leaf = ["name", "has"], group = {} }] })",
       "invalid value: map, expected map with a single key"},
      {R"({ children = ["group"] })", "invalid type: unit variant, expected newtype variant"},
      {R"({ children = ["leaf"] })", "invalid type: unit variant, expected newtype variant"},
      {R"({ children = ["leafy"] })", "unknown variant `leafy`, expected `leaf` or `group`"},
      {R"({ children = [{ Leaf = {} }] })", "unknown variant `Leaf`, expected `leaf` or `group`"},
      {R"({ children = [2] })", "invalid type: integer `2`, expected string or map"},
      {R"({ children = [{ group = 2 }] })", "invalid type: integer `2`, expected struct FilterGroup"},
      {R"({ children = [{ group = "any" }] })", R"(invalid type: string "any", expected struct FilterGroup)"},
      {R"({ conjunction = "both" })", "unknown variant `both`, expected `all` or `any`"},
      // children sorts before conjunction, conjunction before negate.
      {R"({ negate = 1, conjunction = "x", children = [3] })", "invalid type: integer `3`, expected string or map"},
      {R"({ negate = 1, conjunction = "x" })", "unknown variant `x`, expected `all` or `any`"},
      {R"({ children = [{ leaf = { field = "name" } }] })", "missing field `op`"},
  };
  for (const Row& row : rows) EXPECT_EQ(error_of(read_filter_group(value_of(row.snippet))), row.message) << row.snippet;
  // The list of children can also be read by itself, and gives the message that a table under
  // `children` gives above.
  EXPECT_EQ(error_of(read_filter_nodes(value_of("{}"))), "invalid type: map, expected a sequence");
}

// Each chain is written and then read, so the depth limit is met on reading; the writer puts out
// even the chain of 200.
TEST(StoreTree, NestingStopsAtSixtyFourGroups) {
  // 64 is the last size accepted and 65 the first refused; 63 and 200 lie further to either side.
  for (std::size_t groups : {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{200}}) {
    FilterGroup chain = nested_chain(groups);
    TomlTable written;
    write_filter_group(chain, written);
    auto read = read_filter_group(TomlValue(written));
    // The branch follows the constant, but the sizes above and the message below spell out 64, so
    // a new limit means changing all three.
    if (groups <= kMaxQueryGroupNesting) {
      ASSERT_TRUE(read) << groups << ": " << read.error().message;
      EXPECT_EQ(*read, chain) << groups;
    } else {
      EXPECT_EQ(error_of(read), "nesting deeper than 64 groups") << groups;
    }
  }
}

// The writer fills a table handed in by the caller, which is why each part starts from a fresh
// one.
TEST(StoreTree, GroupWriterLeavesDefaultsOutAndReadsBack) {
  using C = Conjunction;
  TomlTable empty;
  write_filter_group(FilterGroup{}, empty);
  EXPECT_TRUE(empty.empty());

  // The middle child is a group with default conjunction and negation that holds one group with
  // neither default and one that is wholly default, so omission is tested at each level
  // separately.
  FilterGroup tree{
      C::Any,
      true,
      {leaf(QueryField::Tag, QueryOp::Contains, "x"),
       group(C::All, false,
             {group(C::Any, true, {leaf(QueryField::Sex, QueryOp::Equals, "M")}), group(C::All, false, {})}),
       leaf(QueryField::Name, QueryOp::Lacks)}};
  TomlTable written;
  write_filter_group(tree, written);
  // A default group nested in another is still written, as `{ group = {} }`: its keys go, but the
  // entry stays, since dropping it would change the number of children.
  EXPECT_EQ(
      toml_inline_value(TomlValue(written)),
      R"({ conjunction = "any", negate = true, children = [{ leaf = { field = "tag", op = "contains", value = "x" } }, )"
      R"({ group = { children = [{ group = { conjunction = "any", negate = true, children = [{ leaf = { field = "sex", op = "equals", value = "M" } }] } }, )"
      R"({ group = {} }] } }, { leaf = { field = "name", op = "lacks" } }] })");
  EXPECT_EQ(read_filter_group(TomlValue(written)).value(), tree);

  // write_conjunction names `all` even though it is the default. Leaving it out, as for the empty
  // group above, is the work of write_filter_group.
  TomlTable all;
  write_conjunction(all, C::All);
  EXPECT_EQ(toml_inline_value(TomlValue(all)), R"({ conjunction = "all" })");
}

}  // namespace
}  // namespace corvane::store_tree_test
