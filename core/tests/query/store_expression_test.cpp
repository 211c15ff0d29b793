// The readable text of a filter tree and the operator phrases, in English
// and Polish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/locale.hpp"
#include "query/expression.hpp"
#include "query/store.hpp"
#include "store_test_support.hpp"

namespace corvane::store_expression_test {
namespace {

using query_store_testing::group;
using query_store_testing::leaf;
using query_store_testing::nested_chain;
using C = Conjunction;
using F = QueryField;
using O = QueryOp;

// Checks the lines that query_expression_lines makes of a filter tree and the phrases that
// query_op_label and query_op_phrase give for an operator. Most tree tests build a FilterGroup
// with leaf and group, flatten it through lines_of and compare the whole vector, so wording,
// joining word, depth and number of lines are held together. The expected strings are exact, so a
// change to the wording in a locale table, to the spacing or to the parentheses shows up here. The
// StoreExpression tests share one English setup, while the StoreOpPhrase tests choose their locale
// themselves.
struct Line {
  std::optional<Conjunction> connector;
  unsigned depth;
  std::string text;
  bool operator==(const Line&) const = default;
};

// gtest finds this by argument-dependent lookup when a comparison fails, so it has to stay in the
// namespace of Line. A line without a connector prints as "- 0 Surname contains Kowal", one joined
// by Any as "OR 1 Birth place has)".
std::ostream& operator<<(std::ostream& out, const Line& line) {
  out << (line.connector ? (*line.connector == C::All ? "AND" : "OR") : "-") << " " << line.depth << " " << line.text;
  return out;
}

// Starts as for a top-level tree, at depth 0 with no connector, so the first line is expected to
// carry nullopt.
std::vector<Line> lines_of(const FilterGroup& root) {
  std::vector<Line> out;
  for (const ExpressionLine& line : query_expression_lines(root, 0, std::nullopt))
    out.push_back(Line{line.connector, line.depth, line.text});
  return out;
}

class StoreExpression : public ::testing::Test {
  // gtest builds a new fixture object for each TEST_F, so the override is in place before the body
  // runs and lives as long as that one test.
  ThreadLocaleOverride english_{build_locale_table("en")};
};

// A group has no line of its own: "NOT (" goes before its first condition and ")" after its last.
// The first condition carries the connector that joins the group to the root, All, and only the
// second shows the group's own Any.
TEST_F(StoreExpression, ExampleTree) {
  FilterGroup root{C::All,
                   false,
                   {leaf(F::Surname, O::Contains, "Kowal"),
                    group(C::Any, true, {leaf(F::BirthDate, O::YearBefore, "1850"), leaf(F::BirthPlace, O::Has)}),
                    leaf(F::DeathDate, O::YearBetween, "1900", "1950")}};
  EXPECT_EQ(lines_of(root), (std::vector<Line>{
                                {std::nullopt, 0, "Surname contains Kowal"},
                                {C::All, 1, "NOT (Birth date year before 1850"},
                                {C::Any, 1, "Birth place has)"},
                                {C::All, 0, "Death date year between 1900\u20131950"},
                            }));
}

TEST_F(StoreExpression, OneCondition) {
  struct Row {
    Filter filter;
    std::string text;
  };
  // Negation takes three forms: a phrase of its own ("does not contain"), the opposite word
  // ("between" to "outside", "has" to "lacks"), or the prefix "not: ". The dash of a range appears
  // once the second value is not empty, even if it is one space, and then the text no longer
  // counts as blank. Operators with one value ignore the second, as the Tag row shows.
  const Row rows[] = {
      {{F::BirthDate, O::YearBefore, "1850", "", true}, "Birth date not: year before 1850"},
      {{F::DeathDate, O::YearAfter, "1900", "", true}, "Death date not: year after 1900"},
      {{F::Lifespan, O::AtLeast, "90", "", true}, "Lifespan not: at least 90"},
      {{F::Surname, O::Contains, "Kowal", "", true}, "Surname does not contain Kowal"},
      {{F::Sex, O::Equals, "F", "", true}, "Sex does not equal F"},
      {{F::BirthDate, O::YearBetween, "1800", "1850", true}, "Birth date year outside 1800\u20131850"},
      {{F::BirthDate, O::YearBetween, "1800", "", true}, "Birth date year outside 1800"},
      {{F::BirthDate, O::YearBetween, "1800", "", false}, "Birth date year between 1800"},
      {{F::BirthDate, O::YearBetween, "", "1850", false}, "Birth date year between \u20131850"},
      {{F::BirthDate, O::YearBetween, " ", " ", false}, "Birth date year between  \u2013 "},
      // Presence tests show no value, whatever is stored; negation swaps them.
      {{F::BirthPlace, O::Has, "Hamburg", "x", false}, "Birth place has"},
      {{F::BirthPlace, O::Has, "", "", true}, "Birth place lacks"},
      {{F::Media, O::Lacks, "", "", true}, "Photos has"},
      // A blank value shows nothing; spaces around text stay.
      {{F::Surname, O::Contains, "   ", "", false}, "Surname contains"},
      {{F::Surname, O::Contains, " Kowal ", "", false}, "Surname contains  Kowal "},
      {{F::Tag, O::Equals, "", "ignored", false}, "Tag equals"},
  };
  for (const Row& row : rows) {
    // As the only child of a plain root, the condition gets no connector, parentheses or extra
    // depth, so the line is the bare phrase.
    FilterGroup root{C::All, false, {FilterNode{row.filter}}};
    EXPECT_EQ(lines_of(root), (std::vector<Line>{{std::nullopt, 0, row.text}})) << row.text;
  }
}

TEST_F(StoreExpression, NestedGroups) {
  // A group of one condition gets both parentheses; an empty group is one
  // line one level deeper; a first child passes the connector on.
  FilterGroup root{C::Any,
                   false,
                   {group(C::All, false, {leaf(F::Surname, O::Contains, "Kowal")}), group(C::Any, true, {}),
                    group(C::All, false, {}),
                    group(C::All, false, {leaf(F::Name, O::Has), group(C::Any, false, {leaf(F::Tag, O::Lacks)})})}};
  // The last line closes two groups at once, hence "))". Its connector is All, from the group that
  // holds "Name has"; the innermost group's Any joins nothing, as it has one child.
  EXPECT_EQ(lines_of(root), (std::vector<Line>{
                                {std::nullopt, 1, "(Surname contains Kowal)"},
                                {C::Any, 1, "NOT (empty group)"},
                                {C::Any, 1, "(empty group)"},
                                {C::Any, 1, "(Name has"},
                                {C::All, 2, "(Tag lacks))"},
                            }));
  // The caller's depth and first connector.
  auto lines =
      query_expression_lines(FilterGroup{C::All, false, {leaf(F::Name, O::Has), leaf(F::Tag, O::Has)}}, 3, C::Any);
  ASSERT_EQ(lines.size(), 2u);
  // The caller's Any goes to the first line alone; the second takes the group's All. Both stay at
  // the caller's depth 3.
  EXPECT_EQ(lines[0], (ExpressionLine{"Name has", C::Any, 3}));
  EXPECT_EQ(lines[1], (ExpressionLine{"Tag has", C::All, 3}));
  // The root's own negation is not shown here, and no children give no line.
  EXPECT_TRUE(query_expression_lines(FilterGroup{C::Any, true, {}}, 0, std::nullopt).empty());
  EXPECT_EQ(lines_of(FilterGroup{C::All, true, {leaf(F::Name, O::Has)}}),
            (std::vector<Line>{{std::nullopt, 0, "Name has"}}));
}

// `text` inside `n` pairs of parentheses.
std::string wrapped(std::size_t n, std::string_view text) {
  // Round brackets matter here: with braces the compiler would choose the character-list
  // constructor and reject the narrowing of n.
  std::string out(n, '(');
  out += text;
  out.append(n, ')');
  return out;
}

TEST_F(StoreExpression, StopsAtTheNestingLimit) {
  // 64 groups, the root counted: every condition shown, 63 levels down.
  auto lines = query_expression_lines(nested_chain(64), 0, std::nullopt);
  ASSERT_EQ(lines.size(), 1u);
  // The root adds neither depth nor parentheses, so 64 groups give 63 of each.
  EXPECT_EQ(lines[0].depth, 63);
  EXPECT_EQ(lines[0].text, wrapped(63, "Name has"));
  // A 65th group is not walked: one line stands for it, as for an empty
  // group, and for all that lies below it.
  lines = query_expression_lines(nested_chain(300), 0, std::nullopt);
  ASSERT_EQ(lines.size(), 1u);
  // Groups 1 to 64 are walked and the 65th adds its own pair around the ellipsis, so the result is
  // the same 64 for any longer chain.
  EXPECT_EQ(lines[0].depth, 64);
  EXPECT_EQ(lines[0].text, wrapped(64, "\u2026"));
  // A caller's depth near the top of the byte does not wrap.
  lines = query_expression_lines(FilterGroup{C::All, false, {group(C::All, false, {leaf(F::Name, O::Has)})}}, 255,
                                 std::nullopt);
  ASSERT_EQ(lines.size(), 1u);
  // One level below 255 would be 256, which is 0 in a byte; the depth is expected to stay at 255.
  EXPECT_EQ(lines[0].depth, 255);
}

TEST(StoreOpPhrase, EveryOperatorPlainAndNegatedInEnglishAndPolish) {
  struct Row {
    QueryOp op;
    std::string_view en, en_negated, pl, pl_negated;
  };
  const Row rows[] = {
      {O::Has, "has", "lacks", "ma", "nie ma"},
      {O::Lacks, "lacks", "has", "nie ma", "ma"},
      {O::Contains, "contains", "does not contain", "zawiera", "nie zawiera"},
      {O::Equals, "equals", "does not equal", "równa się", "nie równa się"},
      {O::YearBefore, "year before", "not: year before", "rok przed", "nie: rok przed"},
      {O::YearAfter, "year after", "not: year after", "rok po", "nie: rok po"},
      {O::YearBetween, "year between", "year outside", "rok między", "rok poza"},
      {O::AtLeast, "at least", "not: at least", "co najmniej", "nie: co najmniej"},
      {O::AtMost, "at most", "not: at most", "co najwyżej", "nie: co najwyżej"},
  };
  for (const Row& row : rows) {
    {
      // Each override has its own block, so the English one has ended before the Polish one
      // begins.
      ThreadLocaleOverride english(build_locale_table("en"));
      EXPECT_EQ(query_op_label(row.op), row.en);
      EXPECT_EQ(query_op_phrase(row.op, false), row.en);
      EXPECT_EQ(query_op_phrase(row.op, true), row.en_negated);
    }
    {
      ThreadLocaleOverride polish(build_locale_table("pl"));
      EXPECT_EQ(query_op_phrase(row.op, false), row.pl);
      EXPECT_EQ(query_op_phrase(row.op, true), row.pl_negated);
    }
  }
  // Polish lines: the words come from the table, the punctuation is fixed.
  ThreadLocaleOverride polish(build_locale_table("pl"));
  auto lines = query_expression_lines(
      FilterGroup{C::All, false, {group(C::Any, true, {leaf(F::BirthDate, O::YearBetween, "1800", "1850", true)})}}, 0,
      std::nullopt);
  ASSERT_EQ(lines.size(), 1u);
  // The two negations stay apart: the group's becomes "NIE" and the condition's turns "między"
  // into "poza".
  EXPECT_EQ(lines[0].text, "NIE (Data urodzenia rok poza 1800\u20131850)");
}

TEST(StoreOpPhrase, MissingKeysShowAsKeys) {
  // With no entries in the table, the returned key reveals which one was looked up. A negated
  // AtMost goes through the generic pattern, while a negated Has borrows the phrase of Lacks.
  LocaleTable bare;
  bare.code = "xx";
  ThreadLocaleOverride none(bare);
  EXPECT_EQ(query_op_phrase(O::AtMost, true), "query.op_neg.generic");
  EXPECT_EQ(query_op_phrase(O::Has, true), "query.op.lacks");
}

}  // namespace
}  // namespace corvane::store_expression_test
