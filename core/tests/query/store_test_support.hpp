#pragma once
// Helpers of the saved-query store tests: parsed values from TOML snippets,
// the store's warnings from a log capture, small tree builders.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "logging.hpp"
#include "query/saved_query.hpp"
#include "toml_writer.hpp"

namespace corvane::query_store_testing {

inline constexpr std::string_view kStoreTarget = "corvane_core::query::store";

// The value of `v = <snippet>`, read as the store reads its file.
inline TomlValue value_of(std::string_view snippet) {
  auto doc = parse_toml_document("v = " + std::string(snippet) + "\n", TomlDateTimes::SourceText);
  EXPECT_TRUE(doc) << snippet << ": " << (doc ? "" : doc.error().message);
  if (!doc || !doc->find("v")) return TomlValue();
  return *doc->find("v");
}

// The store's messages, in order; each must be a warning.
inline std::vector<std::string> store_warnings(const log::Capture& capture) {
  std::vector<std::string> out;
  for (const auto& r : capture.records()) {
    if (r.target != kStoreTarget) continue;
    EXPECT_EQ(r.level, log::Level::Warn) << r.message;
    out.push_back(r.message);
  }
  return out;
}

inline FilterNode leaf(QueryField field, QueryOp op, std::string value = {}, std::string value2 = {},
                       bool negate = false) {
  return FilterNode{Filter{field, op, std::move(value), std::move(value2), negate}};
}

inline FilterNode group(Conjunction conjunction, bool negate, std::vector<FilterNode> children) {
  return FilterNode{FilterGroup{conjunction, negate, std::move(children)}};
}

// A chain of `groups` nested groups (the outermost counted) around one
// condition.
inline FilterGroup nested_chain(std::size_t groups) {
  FilterGroup inner;
  inner.children.push_back(leaf(QueryField::Name, QueryOp::Has));
  for (std::size_t n = 1; n < groups; ++n) {
    FilterGroup outer;
    outer.children.push_back(FilterNode{std::move(inner)});
    inner = std::move(outer);
  }
  return inner;
}

}  // namespace corvane::query_store_testing
