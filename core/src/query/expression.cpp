/*
 * Renders a filter tree as display lines in the current language. query_expression_lines starts a
 * recursive walk that appends to one shared vector: a condition becomes a line of its own, while a
 * nested group writes its lines first and then has its brackets patched into the first and last of
 * them. Operator wording is looked up by the operator's stored code.
 */
#include "query/expression.hpp"

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/csv.hpp"
#include "query/store.hpp"
#include "query/store_codes.hpp"
#include "text.hpp"

namespace corvane {

std::string query_op_label(QueryOp op) { return lookup_text(fmt::format("query.op.{}", query_op_code(op))); }

std::string query_op_phrase(QueryOp op, bool negate) {
  if (!negate) return query_op_label(op);
  switch (op) {
    case QueryOp::Has: return query_op_label(QueryOp::Lacks);
    case QueryOp::Lacks: return query_op_label(QueryOp::Has);
    case QueryOp::Contains:
    case QueryOp::Equals:
    case QueryOp::YearBetween: return lookup_text(fmt::format("query.op_neg.{}", query_op_code(op)));
    default: return lookup_text_with_args("query.op_neg.generic", {{"op", query_op_label(op)}});
  }
}

namespace {

std::string condition_text(const Filter& filter) {
  std::string text = query_field_label(filter.field);
  text += ' ';
  text += query_op_phrase(filter.op, filter.negate);
  // Presence tests take no operand, so a value still kept in the filter is not shown.
  if (filter.op == QueryOp::Has || filter.op == QueryOp::Lacks) return text;
  if (filter.op == QueryOp::YearBetween && !filter.value2.empty()) {
    // Both ends, even a blank first one: "year between –1850".
    text += ' ';
    text += filter.value;
    text += "\u2013";
    text += filter.value2;
  } else if (!text::is_blank(filter.value)) {
    text += ' ';
    text += filter.value;
  }
  return text;
}

void append_lines(std::vector<ExpressionLine>& out, const FilterGroup& group, std::uint8_t depth,
                  std::optional<Conjunction> first_connector) {
  for (std::size_t i = 0; i < group.children.size(); ++i) {
    // The first child's line also opens this group, so it carries the connector that joins the
    // whole group to what comes before.
    const std::optional<Conjunction> connector = i == 0 ? first_connector : group.conjunction;
    const FilterNode& node = group.children[i];
    if (const auto* filter = std::get_if<Filter>(&node.value)) {
      out.push_back(ExpressionLine{condition_text(*filter), connector, depth});
      continue;
    }
    const FilterGroup& nested = std::get<FilterGroup>(node.value);
    // Stops at 255 instead of wrapping back to 0.
    const std::uint8_t inner = depth < UINT8_MAX ? static_cast<std::uint8_t>(depth + 1) : depth;
    std::string prefix = nested.negate ? lookup_text("query.expr_not") + " (" : std::string("(");
    // Lines at depth d lie in the group of nesting d + 1 (the top-level
    // group's children are at depth 0); the nested group's would be at
    // nesting depth + 2.
    const bool too_deep = std::size_t{depth} + 2 > kMaxQueryGroupNesting;
    // An empty group has to end here: the walk below would add no line for it, and out[first]
    // would be out of range.
    if (nested.children.empty() || too_deep) {
      std::string body = too_deep && !nested.children.empty() ? "\u2026" : lookup_text("query.expr_empty_group");
      out.push_back(ExpressionLine{prefix + body + ")", connector, inner});
      continue;
    }
    const std::size_t first = out.size();
    append_lines(out, nested, inner, connector);
    // Inserting at the front lets brackets stack up: an inner group turns "A" into "(A", then the
    // outer one makes it "((A".
    out[first].text.insert(0, prefix);
    out.back().text += ')';
  }
}

}  // namespace

std::vector<ExpressionLine> query_expression_lines(const FilterGroup& group, std::uint8_t depth,
                                                   std::optional<Conjunction> first_connector) {
  std::vector<ExpressionLine> out;
  append_lines(out, group, depth, first_connector);
  return out;
}

}  // namespace corvane
