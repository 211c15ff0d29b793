#pragma once
// The readable text of a filter tree, in the current language: one line per
// condition and per empty nested group, each with the connector that joins
// it to the line above and its nesting depth; and the operator phrase of a
// condition, plain or negated.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "query/saved_query.hpp"

namespace corvane {

struct ExpressionLine {
  std::string text;
  std::optional<Conjunction> connector;  // none on the line that opens the expression
  std::uint8_t depth = 0;
  bool operator==(const ExpressionLine&) const = default;
};

// The operator's plain text ("query.op.<code>").
std::string query_op_label(QueryOp op);
// The phrase of a condition: the label, or when negated the label of the
// opposite presence test (has/lacks), the operator's own negated text
// (contains, equals, year_between) or the generic one around the label.
std::string query_op_phrase(QueryOp op, bool negate);

// The lines of the group's children, depth first, the first line carrying
// `first_connector`, the others the group's conjunction. The group's own
// negation is the caller's to show. A nested group that would lie deeper
// than kMaxQueryGroupNesting is shown as one line, "(…)", unwalked.
std::vector<ExpressionLine> query_expression_lines(const FilterGroup& group, std::uint8_t depth,
                                                   std::optional<Conjunction> first_connector);

}  // namespace corvane
